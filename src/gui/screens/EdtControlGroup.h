// The control-group editor: a name, the week plan and, when holidays are enabled, up to 30
// holidays (saved as the group's own holiday plan).
#pragma once

#include <optional>

#include "model/bll_limit.h"
#include "screens/EdtTimeRule.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

class TfrmEdtControlGroup : public TfrmEdtTimeRule {
  Q_OBJECT

 public:
  explicit TfrmEdtControlGroup(QWidget* parent = nullptr);

  QLineEdit* edt_controlGroup;
  QComboBox* cmb_week;
  QCheckBox* cbx_holidayPlan;
  QListWidget* clb_holidays;

  void SetRecord(const TControlGroup& group) { FRecord = group; }
  void ClearRecord() override { FRecord.reset(); }
  // The holidays checked, from the top of the list, at most 30; the other places -1.
  THolidayIds CheckedHolidays() const;

 public slots:
  // Edit mode: selects the week plan and checks the holidays of the group's plan.
  void FormActivate();
  void cbx_holidayPlanClick();
  void clb_holidaysClickCheck();

 protected:
  TControlParamOp& Store() override { return FStore; }
  TMessages Messages() const override;
  bool HasRecord() const override { return FRecord.has_value(); }
  void NewRecord(int id) override;
  TControlParam& Record() override { return *FRecord; }
  int RecordId() const override { return FRecord->CGrpId; }
  bool FillRecord(const QString& name) override;
  bool WriteRecord(bool create) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  int CheckedCount() const;

  TControlGroupOp FStore;
  std::optional<TControlGroup> FRecord;
  THolidayIds FHolidays = NoHolidays();
  bool FActivated = false;
};
