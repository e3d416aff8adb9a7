/*
 * Dialog that stores door groups in one of two modes, chosen by an int kept in the OK button's
 * "Tag" property. Create takes a fresh id from the store for each group and, after saving, can
 * stay open for the next one. Rename keeps the given id and closes after one save. Either way the
 * trimmed name is checked against other groups' names and validated before writing, and the last
 * saved name drives the door page refresh on close.
 */
#include "screens/DoorGrpSetFrm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_door.h"
#include "screens/DoorFram.h"

namespace {

// Values of the OK button's "Tag" property; btnOKClick reads it at click time, so the last
// CreateMode or RenameMode call decides the mode.
constexpr int kCreate = 0;
constexpr int kRename = 1;

}  // namespace

TfrmDoorGrpSet::TfrmDoorGrpSet(TframDoor* page, QWidget* parent)
    : TfrmBaseEdit(parent), page(page) {
  setObjectName(QStringLiteral("frmDoorGrpSet"));
  setWindowTitle(N_("Door Group "));
  lblHint->setText(N_("Door Group "));
  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 30, 40, 16);
  edtDGrpName = new QLineEdit(pnlInfo);
  edtDGrpName->setObjectName(QStringLiteral("edtDGrpName"));
  edtDGrpName->setMaxLength(20);
  edtDGrpName->setMinimumWidth(200);
  lblDGrpName = new QLabel(N_("Door Group Name"), pnlInfo);
  form->addRow(lblDGrpName, edtDGrpName);
  btnOK->setProperty("Tag", kCreate);
  FormCreate();
  SetClientSize(420, 200);
}

void TfrmDoorGrpSet::CreateMode() {
  btnOK->setProperty("Tag", kCreate);
}

void TfrmDoorGrpSet::RenameMode(int id, const QString& name) {
  btnOK->setProperty("Tag", kRename);
  groupId = id;
  edtDGrpName->setText(name);
}

void TfrmDoorGrpSet::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  const bool create = btnOK->property("Tag").toInt() == kCreate;
  try {
    TDoorGroupOp store;
    if (create) groupId = store.NextGroupId();
    const TDoorGrp group{groupId, edtDGrpName->text().trimmed()};
    // The current id is passed so that a renamed group keeping its own name is not counted as a
    // duplicate.
    if (store.GroupNameExists(group.DGrpName, group.DGrpId)) {
      HintBox(_("Current door group name has already existed."));
      return;
    }
    if (!IsValidDoorGroup(group)) {
      HintBox(_("Setting is invalid, please check and try again."));
      return;
    }
    if (!create) {
      store.RenameGroup(group);
      savedName = group.DGrpName;
      accept();
      return;
    }
    store.AddGroup(group);
    savedName = group.DGrpName;
    // Yes keeps the dialog open with a new id and an empty box, while savedName still holds the
    // group just stored.
    if (HintYesNo(_("Save completed, continue to adding?"))) {
      groupId = store.NextGroupId();
      edtDGrpName->clear();
      edtDGrpName->setFocus();
    } else {
      accept();
    }
  } catch (const std::exception&) {
    HintBox(_("operation failed."));
  }
}

void TfrmDoorGrpSet::done(int result) {
  // done runs for accept and reject alike, so cancelling after saves still refreshes the page;
  // saving "Lobby" and then "Yard" and then cancelling selects "Yard".
  if (!savedName.isEmpty() && page) {
    page->edtSearchChange();
    page->SelectNodeByName(savedName);
  }
  TfrmBaseEdit::done(result);
}
