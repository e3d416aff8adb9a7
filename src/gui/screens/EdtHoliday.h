// The holiday editor: a name, the first and last day, and the time segment of those days.
#pragma once

#include <optional>

#include "model/bll_limit.h"
#include "screens/EdtTimeRule.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;

class TfrmEdtHoliday : public TfrmEdtTimeRule {
  Q_OBJECT

 public:
  explicit TfrmEdtHoliday(QWidget* parent = nullptr);

  QLineEdit* edt_holiday;
  QDateEdit* dtp_bgn;
  QDateEdit* dtp_end;
  QComboBox* cmb_timezone;
  QCheckBox* cbx_repeat;  // hidden: holidays are not repeated

  void SetRecord(const THoliday& holiday) { FRecord = holiday; }
  void ClearRecord() override { FRecord.reset(); }

 public slots:
  // Create mode: both dates today; edit mode: the record's dates and time segment.
  void FormActivate();

 protected:
  TControlParamOp& Store() override { return FStore; }
  TMessages Messages() const override;
  bool HasRecord() const override { return FRecord.has_value(); }
  void NewRecord(int id) override;
  TControlParam& Record() override { return *FRecord; }
  int RecordId() const override { return FRecord->HolidayId; }
  bool CheckInput() override;
  bool FillRecord(const QString& name) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();

  THolidayOp FStore;
  std::optional<THoliday> FRecord;
  bool FActivated = false;
};
