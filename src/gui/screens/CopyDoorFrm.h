// "Copy Door": a new door made from an existing one in a chosen group, with its own name,
// serial number and device number, and with the source door's authorisations.
#pragma once

#include "app/BaseSetFrm.h"
#include "model/m_Door.h"

class QLabel;
class QLineEdit;
class QSpinBox;

class TfrmCopyDoor : public TfrmBaseEdit {
  Q_OBJECT

 public:
  TfrmCopyDoor(const TDoor& source, int targetGroupId, QWidget* parent = nullptr);

  QLabel* lblName;
  QLineEdit* edt_dName;  // at most 20 characters
  QLabel* lblSnr;
  QLineEdit* edt_snr;  // at most 9 characters
  QLabel* lblDeviceId;
  QSpinBox* sp_id;  // 1..255

  // The name of the door made, once the dialog ended with OK.
  QString CopiedName() const { return copiedName; }

 public slots:
  void btnOKClick() override;

 private:
  TDoor source;
  int targetGroupId;
  QString copiedName;
};
