/*
 * Dialog that renames one door group and sets its members from a checkable list of all doors. The
 * list is filled once, on the first non-spontaneous show, and each door's InGroup records whether
 * it belonged to the group at that moment. On OK, only doors whose tick differs from that recorded
 * state are written, in one transaction together with any rename. Row i of the list must stay in
 * step with doors[i], since the tick of row i is applied to doors[i]. After a successful save the
 * door page is refreshed and the group is reselected by its new name.
 */
#include "screens/EditDoorGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_door.h"
#include "screens/DoorFram.h"

TfrmEditDoorGroup::TfrmEditDoorGroup(const TDoorGrp& group, TframDoor* page, QWidget* parent)
    : TfrmBaseEdit(parent), page(page), group(group) {
  setObjectName(QStringLiteral("frmEditDoorGroup"));
  setWindowTitle(N_("Edit Door Group"));
  lblHint->setText(N_("Edit Door Group"));
  auto* grid = new QGridLayout(pnlInfo);
  grid->setContentsMargins(24, 12, 24, 12);
  edt_doorgroupname = new QLineEdit(pnlInfo);
  edt_doorgroupname->setObjectName(QStringLiteral("edt_doorgroupname"));
  edt_doorgroupname->setMaxLength(20);
  lblGroup = new QLabel(N_("Current door group:"), pnlInfo);
  lblGroup->setBuddy(edt_doorgroupname);
  grid->addWidget(lblGroup, 0, 0);
  grid->addWidget(edt_doorgroupname, 0, 1);
  clb_doors = new QListWidget(pnlInfo);
  clb_doors->setObjectName(QStringLiteral("clb_doors"));
  clb_doors->setAccessibleName(N_("Edit Door Group"));
  // Two columns: the entries run down and wrap into the next column.
  clb_doors->setFlow(QListView::TopToBottom);
  clb_doors->setWrapping(true);
  clb_doors->setResizeMode(QListView::Adjust);
  clb_doors->setGridSize(QSize(200, 22));
  grid->addWidget(clb_doors, 1, 0, 1, 2);
  FormCreate();
  SetClientSize(460, 360);
}

void TfrmEditDoorGroup::showEvent(QShowEvent* event) {
  TfrmBaseEdit::showEvent(event);
  // The activated flag means a later show does not reload the list and discard the operator's
  // ticks.
  if (!event->spontaneous() && !activated) {
    activated = true;
    FormActivate();
  }
}

void TfrmEditDoorGroup::FormActivate() {
  edt_doorgroupname->setText(group.DGrpName);
  clb_doors->clear();
  try {
    TDoorOp store;
    doors = store.GetDoors();
    // With no doors the list stays empty, and OK can then write only a rename.
    if (doors.empty()) return;
    std::vector<TDoor> members = store.GetDoorsOfGroup(group.DGrpId);
    for (TDoor& door : doors) {
      bool member = false;
      // Membership is decided by Did alone; members with Did 3 and 7 tick exactly the doors whose
      // Did is 3 or 7.
      for (const TDoor& m : members) member = member || m.Did == door.Did;
      door.InGroup = member ? 1 : 0;
      auto* item = new QListWidgetItem(door.DName, clb_doors);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(member ? Qt::Checked : Qt::Unchecked);
    }
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

void TfrmEditDoorGroup::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  const QString name = edt_doorgroupname->text().trimmed();
  edt_doorgroupname->setText(name);
  try {
    TTransactionGuard transaction;  // the name and the members together
    TDoorGroupOp groups;
    if (name != group.DGrpName) {
      if (groups.GroupNameExists(name, group.DGrpId)) {
        HintBox(_("Current door group name has already existed."));
        return;
      }
      TDoorGrp renamed{group.DGrpId, name};
      if (!IsValidDoorGroup(renamed)) {
        HintBox(_("Setting is invalid, please check and try again."));
        return;
      }
      groups.RenameGroup(renamed);
    }
    TDoorOp store;
    // Bounded by both counts, so a list and a vector of different lengths never index past either
    // one.
    for (int i = 0; i < clb_doors->count() && i < static_cast<int>(doors.size()); ++i) {
      const TDoor& door = doors[static_cast<size_t>(i)];
      const bool ticked = clb_doors->item(i)->checkState() == Qt::Checked;
      if (ticked && door.InGroup == 0) {
        store.SetDoorGroup(door.Did, group.DGrpId);
      } else if (!ticked && door.InGroup == 1) {
        store.SetDoorGroup(door.Did, 0);
      }
    }
    // Reached only after every write; a duplicate or invalid name returns before any member change
    // has been made.
    transaction.Commit();
    // Updated only after the commit, so the reselection below uses the stored name.
    group.DGrpName = name;
  } catch (const std::exception&) {
    HintBox(_("operation failed."));
    return;
  }
  accept();
  if (page) {
    page->edtSearchChange();
    page->SelectNodeByName(group.DGrpName);
  }
}
