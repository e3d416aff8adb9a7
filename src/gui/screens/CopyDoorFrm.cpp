/*
 * Collects a name, a serial number and a device number for a copy of `source` in the target group.
 * OK builds a door from the source's key and version plus these fields. It validates the door,
 * asks the door store to copy it, and keeps the name so the caller can select the new node.
 */
#include "screens/CopyDoorFrm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_door.h"

TfrmCopyDoor::TfrmCopyDoor(const TDoor& source, int targetGroupId, QWidget* parent)
    : TfrmBaseEdit(parent), source(source), targetGroupId(targetGroupId) {
  setObjectName(QStringLiteral("frmCopyDoor"));
  setWindowTitle(N_("Copy Door"));
  lblHint->setText(N_("Copy Door"));
  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 20, 40, 12);
  form->setVerticalSpacing(12);
  edt_dName = new QLineEdit(pnlInfo);
  edt_dName->setObjectName(QStringLiteral("edt_dName"));
  // These limits bound the typed name and serial; IsValidDoor still judges the whole door on OK.
  edt_dName->setMaxLength(20);
  edt_dName->setMinimumWidth(200);
  lblName = new QLabel(N_("Door Name"), pnlInfo);
  form->addRow(lblName, edt_dName);
  edt_snr = new QLineEdit(pnlInfo);
  edt_snr->setObjectName(QStringLiteral("edt_snr"));
  edt_snr->setMaxLength(9);
  lblSnr = new QLabel(N_("Serial(SNR)"), pnlInfo);
  form->addRow(lblSnr, edt_snr);
  sp_id = new QSpinBox(pnlInfo);
  sp_id->setObjectName(QStringLiteral("sp_id"));
  sp_id->setRange(1, 255);
  sp_id->setValue(1);
  lblDeviceId = new QLabel(N_("Device Number"), pnlInfo);
  form->addRow(lblDeviceId, sp_id);
  FormCreate();
  SetClientSize(420, 260);
}

void TfrmCopyDoor::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  // The trimmed serial is written back, so the edit shows exactly what is validated and stored.
  edt_snr->setText(edt_snr->text().trimmed());
  TDoor door;  // the nine options start at 0
  // The door keeps the source's key and version; only the name, serial, group and device number
  // come from this dialog.
  door.Did = source.Did;
  door.DName = edt_dName->text().trimmed();
  door.SNR = edt_snr->text();
  door.Version = source.Version;
  door.DGrpId = targetGroupId;
  door.DeviceId = sp_id->value();
  if (!IsValidDoor(door)) {
    HintBox(_("Setting is invalid, please check and try again."));
    return;
  }
  try {
    const QString result = TDoorOp().CopyDoor(door);
    // Any result other than "00" is shown as the message and the dialog stays open.
    if (result != QLatin1String("00")) {
      HintBox(result);
      return;
    }
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
    return;
  }
  // Set only after a successful copy, so CopiedName stays empty when the dialog is cancelled.
  copiedName = door.DName;
  accept();
}
