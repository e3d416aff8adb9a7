// "Why?": the access explainer's answer for one person at one of the doors at a chosen moment,
// with the chain of rules behind it, the week picture of the door's control group for the week
// of that moment (holidays marked) and the group's holidays of the following 30 days. Opened
// from the user card and from refused rows of the record report.
#pragma once

#include <QDateTime>
#include <optional>

#include "app/BaseSetFrm.h"
#include "model/AccessExplainer.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class TWeekStrip;

// The moment picker of the access windows: the caption "&Moment" (`caption`) and an edit of
// date and time in the fixed format, named lblAt and dtpAt.
QDateTimeEdit* MomentEdit(const QDateTime& at, QWidget* parent, QLabel*& caption);

class TfrmAccessExplain : public TfrmBaseEdit {
  Q_OBJECT

 public:
  // The person `user` at the door `doorId` (0: the first door of the person) at `at`. The
  // door list holds the person's doors, and `doorId` when it is none of them.
  TfrmAccessExplain(const TUserInfo& user, int doorId, const QDateTime& at,
                    QWidget* parent = nullptr);
  // Shows the dialog modally; "Load user information error." when reading fails.
  static void ShowFor(const TUserInfo& user, int doorId, const QDateTime& at, QWidget* parent);

  QLabel* lblDoor;
  QComboBox* cmbDoor;  // door key as item data
  QLabel* lblAt;
  QDateTimeEdit* dtpAt;
  QLabel* lblAnswer;
  QPlainTextEdit* memAnswer;
  QLabel* lblWeek;
  TWeekStrip* pbWeek;
  QLabel* lblHolidays;
  QListWidget* lvHolidays;

  // The answer shown, and the days of the week picture (Monday first).
  const TAccessAnswer& Answer() const { return answer; }
  const std::array<TDayRule, 7>& Week() const { return week; }
  QDate WeekMonday() const;

 public slots:
  // Answers again for the chosen door and moment.
  void Reload();
  void btnOKClick() override;

 private:
  void LoadDoors(int doorId);
  void ShowWeek();

  TUserInfo user;
  TAccessExplainer explainer;
  TAccessAnswer answer;
  std::array<TDayRule, 7> week{};
};
