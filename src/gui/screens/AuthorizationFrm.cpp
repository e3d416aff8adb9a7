/*
 * Authorises many users for many doors in one pass. Ticked user nodes and ticked door nodes are
 * crossed into pending rows of the beforehand list, one row per user and door pair, each carrying
 * the chosen control group. OK stores all the pending rows inside one transaction, and the dialog
 * closes only when that succeeds. Both trees and the control group list are loaded once, in the
 * constructor. The progress bar in the button row shows only while Add or OK runs.
 */
#include "screens/AuthorizationFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>

#include "app/bll_TreeView.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "device/ListColumns.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "model/bll_door.h"
#include "screens/RegistFram.h"

namespace {

// Both trees use this: a hidden header, no root decoration, no in-place editing and uniform rows
// for fast filling.
QTreeWidget* CheckTree(const char* name, QWidget* parent) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(QLatin1String(name));
  tree->setHeaderHidden(true);
  tree->setIndentation(19);
  tree->setRootIsDecorated(false);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setUniformRowHeights(true);
  return tree;
}

QLabel* Caption(const QString& text, const char* name, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setBuddy(buddy);
  return label;
}

// The box has no text, only an accessible name. Clicking it ticks or unticks every node of its
// tree.
QCheckBox* AllBox(const char* name, const QString& accessibleName, QWidget* parent) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(QLatin1String(name));
  box->setAccessibleName(accessibleName);
  return box;
}

}  // namespace

TfrmAuthorization::TfrmAuthorization(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmAuthorization"));
  setWindowTitle(N_("User Authorization"));
  lblHint->setText(N_("User authorizaton  operation"));

  tvUser = CheckTree("tvUser", pnlInfo);
  Label1 = Caption(N_("User List"), "Label1", tvUser, pnlInfo);
  chkAllUser = AllBox("chkAllUser", QStringLiteral("All users"), pnlInfo);
  tvDoor = CheckTree("tvDoor", pnlInfo);
  Label3 = Caption(N_("Door List"), "Label3", tvDoor, pnlInfo);
  chkAllDoor = AllBox("chkAllDoor", QStringLiteral("All doors"), pnlInfo);
  cmbControl = new QComboBox(pnlInfo);
  cmbControl->setObjectName(QStringLiteral("cmbControl"));
  Label2 = Caption(N_("Control Parameter"), "Label2", cmbControl, pnlInfo);
  btnAdd = ArrowButton(Qt::RightArrow, "btnAdd", QStringLiteral("Add to the list"), pnlInfo);
  btnDel = ArrowButton(Qt::LeftArrow, "btnDel", QStringLiteral("Remove from the list"), pnlInfo);
  lvBeforehand = new TBeforehandList(pnlInfo);
  lvBeforehand->setColumnWidth(0, 80);
  lvBeforehand->setColumnWidth(1, 80);
  lvBeforehand->setColumnWidth(2, 96);
  Label4 = Caption(N_("Beforehand Operation List"), "Label4", lvBeforehand, pnlInfo);
  // The bar sits at the front of the button row and stretches there; it stays hidden until Add or
  // OK runs.
  pb_pro = new QProgressBar(Panel1);
  pb_pro->setObjectName(QStringLiteral("pb_pro"));
  pb_pro->setRange(0, 100);
  pb_pro->hide();
  ButtonRow()->insertWidget(0, pb_pro, 1);

  auto* grid = new QGridLayout(pnlInfo);
  // Puts the caption on the left and the "all" box on the right, above each tree.
  auto head = [&](QLabel* label, QCheckBox* box) {
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(box);
    return row;
  };
  grid->addLayout(head(Label1, chkAllUser), 0, 0);
  // Each tree spans rows 1 and 2, beside the arrow buttons and the pending list.
  grid->addWidget(tvUser, 1, 0, 2, 1);
  grid->addLayout(head(Label3, chkAllDoor), 0, 1);
  grid->addWidget(tvDoor, 1, 1, 2, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnDel);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 2, 2, 1);
  auto* groupRow = new QHBoxLayout;
  groupRow->addWidget(Label2);
  groupRow->addWidget(cmbControl, 1);
  grid->addLayout(groupRow, 0, 3);
  grid->addWidget(Label4, 1, 3);
  grid->addWidget(lvBeforehand, 2, 3);
  grid->setRowStretch(2, 1);
  // The user, door and pending columns share the width equally; the arrow column keeps its natural
  // size.
  for (int c : {0, 1, 3}) grid->setColumnStretch(c, 1);

  connect(btnAdd, &QToolButton::clicked, this, &TfrmAuthorization::btnAddClick);
  connect(btnDel, &QToolButton::clicked, this, &TfrmAuthorization::btnDelClick);
  connect(chkAllUser, &QCheckBox::clicked, this,
          [this](bool on) { SetAllNodesChecked(tvUser, on); });
  connect(chkAllDoor, &QCheckBox::clicked, this,
          [this](bool on) { SetAllNodesChecked(tvDoor, on); });

  FormCreate();
  FitColumnsToHeaders(lvBeforehand);
  SetClientSize(760, 480);
  LoadUserTree();
  EnableGroupCheckBoxes(tvUser);
  LoadDoorTree();
  EnableGroupCheckBoxes(tvDoor);
  LoadControlGroups(cmbControl);
}

// The ungrouped group is appended after the stored groups, so it is listed last. Group nodes keep
// their group key under GroupIdRole. User nodes read "Name (UID)" and carry the whole TUserInfo.
void TfrmAuthorization::LoadUserTree() {
  tvUser->setUpdatesEnabled(false);
  try {
    tvUser->clear();
    std::vector<TUserGrp> groups = TUGroupOperater().GetGroups();
    groups.push_back(UngroupedUserGroup());
    TUserOperater users;
    for (const TUserGrp& group : groups) {
      auto* groupNode = new QTreeWidgetItem(tvUser, {group.UGrpName});
      groupNode->setData(0, GroupIdRole, group.UGrpId);
      for (const TUserInfo& user : users.GetUsersOfGroup(group.UGrpId)) {
        auto* node = new QTreeWidgetItem(
            groupNode, {user.UName + QStringLiteral(" (") + user.UID + QStringLiteral(")")});
        node->setData(0, NodeDataRole, QVariant::fromValue(user));
      }
    }
  } catch (const std::exception&) {
    // The nodes added before the failure stay, and updates are enabled again below.
    HintBox(_("Load user information error."));
  }
  tvUser->setUpdatesEnabled(true);
}

// Unlike the user tree, door nodes carry only the door key, and group nodes carry no data.
void TfrmAuthorization::LoadDoorTree() {
  tvDoor->setUpdatesEnabled(false);
  try {
    tvDoor->clear();
    TDoorOp doors;
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups()) {
      auto* groupNode = new QTreeWidgetItem(tvDoor, {group.DGrpName});
      for (const TDoor& door : doors.GetDoorsOfGroup(group.DGrpId)) {
        auto* node = new QTreeWidgetItem(groupNode, {door.DName});
        node->setData(0, NodeDataRole, door.Did);
      }
    }
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  tvDoor->setUpdatesEnabled(true);
}

// Nothing happens until a control group is chosen.
void TfrmAuthorization::btnAddClick() {
  if (cmbControl->currentIndex() < 0) return;
  const QList<QTreeWidgetItem*> users = CheckedChildNodes(tvUser);
  const QList<QTreeWidgetItem*> doors = CheckedChildNodes(tvDoor);
  // There is one step per pair: 3 users and 4 doors give a range of 0..12. With nothing ticked,
  // the range is 0..0.
  pb_pro->setRange(0, static_cast<int>(users.size() * doors.size()));
  pb_pro->setValue(0);
  pb_pro->show();
  lvBeforehand->setUpdatesEnabled(false);
  try {
    TRegUserOperater regs;
    TTransactionGuard reading;  // one read transaction instead of one per lookup
    for (QTreeWidgetItem* userNode : users) {
      const auto user = userNode->data(0, NodeDataRole).value<TUserInfo>();
      for (QTreeWidgetItem* door : doors) {
        pb_pro->setValue(pb_pro->value() + 1);
        // Each pair goes through AddPending with the same operator, user key and name, door key
        // and text, and control group key and text.
        lvBeforehand->AddPending(regs, user.UKey, user.UName, door->data(0, NodeDataRole).toInt(),
                                 door->text(0), cmbControl->currentData().toInt(),
                                 cmbControl->currentText());
      }
    }
    // On an exception Commit is skipped, the rows added so far stay in the list, and the bar is
    // hidden below.
    reading.Commit();
  } catch (const std::exception&) {
  }
  lvBeforehand->setUpdatesEnabled(true);
  pb_pro->hide();
}

void TfrmAuthorization::btnDelClick() {
  lvBeforehand->RemoveSelectedRows();
}

// The base handler runs first.
void TfrmAuthorization::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // For 5 pending rows the range is 0..4. It is clamped at 0, so an empty list gives 0..0.
  pb_pro->setRange(0, std::max(lvBeforehand->topLevelItemCount() - 1, 0));
  pb_pro->setValue(0);
  pb_pro->show();
  try {
    TRegUserOperater regs;
    TTransactionGuard transaction;
    // Each call of the callback by Store moves the bar on by one.
    lvBeforehand->Store(regs, [this] { pb_pro->setValue(pb_pro->value() + 1); });
    transaction.Commit();
  } catch (const std::exception&) {
    // On failure the cursor and the bar are restored, the transaction is left without Commit, and
    // the dialog stays open for another try.
    QApplication::restoreOverrideCursor();
    pb_pro->hide();
    HintBox(_("Save user authorizaton operation error."));
    return;
  }
  QApplication::restoreOverrideCursor();
  pb_pro->hide();
  accept();
}
