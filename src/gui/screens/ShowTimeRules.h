// The floating viewers of the time-rule page: one record's details each, opened by a double
// click in the page's tree. Value labels show data and are never translated.
#pragma once

#include <QPointer>
#include <array>
#include <optional>

#include "app/ShowBaseFrm.h"
#include "model/bll_limit.h"

class QGridLayout;
class QLabel;
class QTableWidget;
class QToolButton;
class TWeekStrip;
class TframLimit;

// What the four viewers share: a grid of captioned rows in the body.
class TfrmShowTimeRule : public TfrmShowBase {
  Q_OBJECT

 protected:
  explicit TfrmShowTimeRule(QWidget* parent);
  // A caption and a value label in the next row; the value label is returned.
  QLabel* AddRow(const QString& caption, const char* valueName);
  // A label of a value: shown as it is, never translated.
  QLabel* ValueLabel(const char* name);
  // The week plan's time segments, Monday first; none for a day whose segment is missing.
  static std::array<std::optional<TTimeZone>, 7> WeekOf(const TWeekScheme& plan);

  QGridLayout* rows;
};

class TfrmShowTimeZone : public TfrmShowTimeRule {
  Q_OBJECT

 public:
  explicit TfrmShowTimeZone(QWidget* parent = nullptr);
  void ShowRecord(const TTimeZone& zone);

  std::array<QLabel*, 5> lbl_seg;   // "HH:MM:SS - HH:MM:SS"
  std::array<QLabel*, 5> lbl_type;  // the door mode
};

class TfrmShowWeek : public TfrmShowTimeRule {
  Q_OBJECT

 public:
  explicit TfrmShowWeek(TframLimit* page, QWidget* parent = nullptr);
  // False when the plan cannot be shown.
  bool ShowRecord(const TWeekScheme& plan);

  // Monday first: lbl_mon .. lbl_sun, and their "Detail ..." links lbl_mon2 .. lbl_sun2
  // (the link's "Tag" is the day's time segment id).
  std::array<QLabel*, 7> lbl_day;
  std::array<QToolButton*, 7> lbl_day2;
  TWeekStrip* pbWeek;

 public slots:
  // Opens the time-segment editor for the segment of the link clicked.
  void lbl_sun2Click();

 private:
  QPointer<TframLimit> FPage;
};

class TfrmShowHoliday : public TfrmShowTimeRule {
  Q_OBJECT

 public:
  explicit TfrmShowHoliday(QWidget* parent = nullptr);
  void ShowRecord(const THoliday& holiday);

  QLabel* lbl_start;
  QLabel* lbl_to;
  QLabel* lbl_zone;
};

class TfrmShowControlGroup : public TfrmShowTimeRule {
  Q_OBJECT

 public:
  explicit TfrmShowControlGroup(QWidget* parent = nullptr);
  // False when the group's week plan is missing.
  bool ShowRecord(const TControlGroup& group);

  QLabel* lbl_week;
  QLabel* lblEnabled;
  QTableWidget* sg_plan;  // Start, To, Time Segment (and the holiday id, hidden)
  TWeekStrip* pbWeek;
};
