// The week-plan editor: a name and the time segment of each day. The lists are numbered as
// the week is shown (cmb_day0 Sunday .. cmb_day6 Saturday); the plan stores Monday first
// (Wk[0] Monday .. Wk[6] Sunday).
#pragma once

#include <array>
#include <optional>

#include "model/bll_limit.h"
#include "screens/EdtTimeRule.h"

class QComboBox;
class QLineEdit;

class TfrmEdtWeek : public TfrmEdtTimeRule {
  Q_OBJECT

 public:
  explicit TfrmEdtWeek(QWidget* parent = nullptr);

  QLineEdit* edt_week;
  std::array<QComboBox*, 7> cmb_day;  // [0] Sunday, [1] Monday .. [6] Saturday

  void SetRecord(const TWeekScheme& plan) { FRecord = plan; }
  void ClearRecord() override { FRecord.reset(); }
  // The list of the day Wk[day] (0 Monday .. 6 Sunday).
  QComboBox* DayList(int day) const { return cmb_day[(day + 1) % 7]; }

 public slots:
  // Edit mode: selects each day's time segment.
  void FormActivate();

 protected:
  TControlParamOp& Store() override { return FStore; }
  TMessages Messages() const override;
  bool HasRecord() const override { return FRecord.has_value(); }
  void NewRecord(int id) override;
  TControlParam& Record() override { return *FRecord; }
  int RecordId() const override { return FRecord->WkSchemeId; }
  bool FillRecord(const QString& name) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();

  TWeekSchemeOp FStore;
  std::optional<TWeekScheme> FRecord;
  bool FActivated = false;
};
