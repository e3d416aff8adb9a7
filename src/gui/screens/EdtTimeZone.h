// The time-segment editor: a name and five consecutive slots of the day, each with its door
// mode. Changing an end time moves the next slot's begin with it, and later ends that would
// fall before it, so the slots always cover the day without gaps.
#pragma once

#include <array>
#include <optional>

#include "model/bll_limit.h"
#include "screens/EdtTimeRule.h"

class QComboBox;
class QLineEdit;
class QTimeEdit;

class TfrmEdtTimeZone : public TfrmEdtTimeRule {
  Q_OBJECT

 public:
  explicit TfrmEdtTimeZone(QWidget* parent = nullptr);

  QLineEdit* edt_timezone;
  // [0] is slot 1: dtpbgn1, dtpend1, cmb_of1.
  std::array<QTimeEdit*, 5> dtpbgn;
  std::array<QTimeEdit*, 5> dtpend;
  std::array<QComboBox*, 5> cmb_of;

  // The record to edit (edit mode).
  void SetRecord(const TTimeZone& zone) { FRecord = zone; }
  void ClearRecord() override { FRecord.reset(); }
  // Shows the record's ten times (23:59:59 for a text that is no time) and five modes.
  void LoadTimes(const TTimeZone& zone);

 public slots:
  void dtpend1Change() { EndChanged(0); }
  void dtpend2Change() { EndChanged(1); }
  void dtpend3Change() { EndChanged(2); }
  void dtpend4Change() { EndChanged(3); }

 protected:
  TControlParamOp& Store() override { return FStore; }
  TMessages Messages() const override;
  bool HasRecord() const override { return FRecord.has_value(); }
  void NewRecord(int id) override;
  TControlParam& Record() override { return *FRecord; }
  int RecordId() const override { return FRecord->ZoneId; }
  bool FillRecord(const QString& name) override;

 private:
  void FormCreate();
  // The end of slot `slot` (0..3) changed: keep it no earlier than the previous end, push a
  // next end that is earlier up to it, and let the next slot begin there.
  void EndChanged(int slot);

  TTimeZoneOp FStore;
  std::optional<TTimeZone> FRecord;
};
