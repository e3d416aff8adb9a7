/*
 * Builds the door-authorisation frame and its pending list. Reload fills the door tree with every
 * door group and only the doors the user holds no authorisation for, then fills the control-group
 * box. btnAddClick turns each checked door into a pending row through TBeforehandList::AddPending,
 * which looks up any stored record so that the row becomes an update rather than an insert. The
 * list keeps a set of (user, door) pairs beside its rows, so each pair is added once;
 * RemoveSelectedRows and ClearRows keep that set in step with the rows. Nothing reaches the store
 * until the holder calls Store.
 */
#include "screens/RegistFram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

#include "app/bll_TreeView.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "model/bll_RegUser.h"
#include "model/bll_door.h"
#include "model/bll_limit.h"

namespace {

// Column indexes of the pending list. The TRegUser of each row is kept as user-role data of the
// group column.
enum { kUserColumn, kDoorColumn, kGroupColumn };
// Background of rows that update a stored authorisation rather than add a new one.
const QColor kUpdateColour(215, 240, 224);

}  // namespace

// ---- pending list ---------------------------------------------------------------------------

TBeforehandList::TBeforehandList(QWidget* parent) : QTreeWidget(parent) {
  setObjectName(QStringLiteral("lvBeforehand"));
  setRootIsDecorated(false);
  setColumnCount(3);
  setHeaderLabels({N_("User Name"), N_("Door Name"), N_("Control Parameter")});
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Extended selection lets btnDel remove several rows at once.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setUniformRowHeights(true);
}

bool TBeforehandList::IsPending(int userKey, int doorId) const {
  // The check reads the set, not the rows, so it needs no scan of the list.
  return pending.contains({userKey, doorId});
}

bool TBeforehandList::AddPending(TRegUserOperater& regs, int userKey, const QString& userName,
                                 int doorId, const QString& doorName, int controlGroupId,
                                 const QString& controlGroupName) {
  // A second add of the same user and door is refused whatever its control group, so the existing
  // row keeps its group. To change the group, remove the row and add it again.
  if (IsPending(userKey, doorId)) return false;
  TRegUser reg;
  reg.UKey = userKey;
  reg.DId = doorId;
  reg.CGrpId = controlGroupId;
  // Any result below 0 is clamped to 0. Store treats a RecordId below 1 as an insert, so a lookup
  // that returns -1 gives RecordId 0 and the row is added, not updated.
  reg.RecordId = std::max(regs.FindRegRecordId(reg), 0);
  auto* row = new QTreeWidgetItem({userName, doorName, controlGroupName});
  // The whole record rides on the row, so PendingRegs and RemoveSelectedRows read it back without
  // parsing the visible texts.
  row->setData(kGroupColumn, Qt::UserRole, QVariant::fromValue(reg));
  // Rows for an already stored authorisation are tinted in all three columns.
  if (reg.RecordId > 0) {
    for (int c = 0; c < 3; ++c) row->setBackground(c, kUpdateColour);
  }
  addTopLevelItem(row);
  // The pair is recorded only after the row is in the list, so the set and the rows match.
  pending.insert({userKey, doorId});
  return true;
}

std::vector<TRegUser> TBeforehandList::PendingRegs() const {
  std::vector<TRegUser> regs;
  // Rows are read in list order, which is the order Store writes them in.
  regs.reserve(topLevelItemCount());
  for (int i = 0; i < topLevelItemCount(); ++i)
    regs.push_back(topLevelItem(i)->data(kGroupColumn, Qt::UserRole).value<TRegUser>());
  return regs;
}

void TBeforehandList::RemoveSelectedRows() {
  // The loop walks the list that selectedItems returned, so deleting rows does not disturb it.
  // Deleting an item also takes it out of the tree.
  for (QTreeWidgetItem* row : selectedItems()) {
    const auto reg = row->data(kGroupColumn, Qt::UserRole).value<TRegUser>();
    // The key comes from the row's own record, which lets the same user and door be added again
    // later.
    pending.remove({reg.UKey, reg.DId});
    delete row;
  }
}

void TBeforehandList::ClearRows() {
  // Rows and set are cleared together, so no stale pair blocks a later add.
  clear();
  pending.clear();
}

void TBeforehandList::Store(TRegUserOperater& regs, const std::function<void()>& stored) const {
  for (const TRegUser& reg : PendingRegs()) {
    // A RecordId below 1 means no stored authorisation was found when the row was added, so the
    // row is inserted. Otherwise the stored authorisation is updated from the row's record.
    if (reg.RecordId < 1)
      regs.AddReg(reg);
    else
      regs.UpdateReg(reg);
    // The callback runs after each row is written. If AddReg or UpdateReg throws, the loop stops
    // and the later rows are not written.
    if (stored) stored();
  }
}

void LoadControlGroups(QComboBox* box) {
  try {
    box->clear();
    std::vector<TControlGroup> groups;
    TControlGroupOp().GetAll(groups);
    // The group id is the item data; btnAddClick reads it back through currentData.
    for (const TControlGroup& group : groups) box->addItem(group.CGroupName, group.CGrpId);
    if (box->count() > 0) box->setCurrentIndex(0);
  } catch (const std::exception&) {
    HintBox(_("Load control parameter error."));
  }
}

QToolButton* ArrowButton(Qt::ArrowType arrow, const char* name, const QString& accessibleName,
                         QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setArrowType(arrow);
  button->setAutoRaise(true);
  button->setAccessibleName(accessibleName);
  button->setMinimumSize(28, 28);
  return button;
}

// ---- frame ----------------------------------------------------------------------------------

TframRegist::TframRegist(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("framRegist"));
  auto* grid = new QGridLayout(this);
  Label3 = new QLabel(N_("Door List"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  chkAllDoor = new QCheckBox(this);
  chkAllDoor->setObjectName(QStringLiteral("chkAllDoor"));
  // The check box has no caption of its own, so the accessible name says what it toggles.
  chkAllDoor->setAccessibleName(QStringLiteral("All doors"));
  tvDoor = new QTreeWidget(this);
  tvDoor->setObjectName(QStringLiteral("tvDoor"));
  tvDoor->setHeaderHidden(true);
  tvDoor->setIndentation(19);
  tvDoor->setRootIsDecorated(false);
  tvDoor->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Label3->setBuddy(tvDoor);
  Label2 = new QLabel(N_("Control Parameter"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  cmbControl = new QComboBox(this);
  cmbControl->setObjectName(QStringLiteral("cmbControl"));
  Label2->setBuddy(cmbControl);
  btnAdd = ArrowButton(Qt::RightArrow, "btnAdd", QStringLiteral("Add to the list"), this);
  btnDel = ArrowButton(Qt::LeftArrow, "btnDel", QStringLiteral("Remove from the list"), this);
  Label4 = new QLabel(N_("Beforehand Operation List"), this);
  Label4->setObjectName(QStringLiteral("Label4"));
  lvBeforehand = new TBeforehandList(this);
  // The user column is hidden and given width 0, because every row added by this frame is for the
  // same user.
  lvBeforehand->setColumnWidth(0, 0);
  lvBeforehand->setColumnHidden(0, true);
  lvBeforehand->setColumnWidth(1, 118);
  lvBeforehand->setColumnWidth(2, 130);
  Label4->setBuddy(lvBeforehand);

  // The grid has three columns: the door tree, the arrow buttons centred by stretches, and the
  // pending list. The tree spans both the list caption row and the list row.
  auto* doorHead = new QHBoxLayout;
  doorHead->addWidget(Label3);
  doorHead->addStretch();
  doorHead->addWidget(chkAllDoor);
  grid->addLayout(doorHead, 0, 0);
  grid->addWidget(tvDoor, 1, 0, 2, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnDel);
  buttons->addStretch();
  grid->addLayout(buttons, 1, 1, 2, 1);
  auto* groupRow = new QHBoxLayout;
  groupRow->addWidget(Label2);
  groupRow->addWidget(cmbControl, 1);
  grid->addLayout(groupRow, 0, 2);
  grid->addWidget(Label4, 1, 2);
  grid->addWidget(lvBeforehand, 2, 2);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(btnAdd, &QToolButton::clicked, this, &TframRegist::btnAddClick);
  connect(btnDel, &QToolButton::clicked, this, &TframRegist::btnDelClick);
  connect(chkAllDoor, &QCheckBox::clicked, this, &TframRegist::chkAllDoorClick);
}

void TframRegist::Reload() {
  LoadDoorTree();
  // This works on the freshly built nodes, so it must come after LoadDoorTree.
  EnableGroupCheckBoxes(tvDoor);
  LoadControlGroups(cmbControl);
}

void TframRegist::LoadDoorTree() {
  // Painting is off during the rebuild and turned back on after the try block, so the tree is
  // redrawn even after an error.
  tvDoor->setUpdatesEnabled(false);
  try {
    QSet<int> authorised;
    // Doors the user is already authorised for are collected first and skipped below, so the tree
    // offers only new doors.
    for (const TRegUser& reg : TRegUserOperater().GetUserRegs(UserKey)) authorised.insert(reg.DId);
    tvDoor->clear();
    TDoorOp doors;
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups()) {
      auto* groupNode = new QTreeWidgetItem(tvDoor, {group.DGrpName});
      groupNode->setData(0, GroupIdRole, group.DGrpId);
      for (const TDoor& door : doors.GetDoorsOfGroup(group.DGrpId)) {
        if (authorised.contains(door.Did)) continue;
        auto* node = new QTreeWidgetItem(groupNode, {door.DName});
        // Each door node carries its door id in NodeDataRole; btnAddClick reads it from there.
        node->setData(0, NodeDataRole, door.Did);
      }
      // A group whose doors are all authorised still appears, with no children.
      groupNode->setExpanded(true);
    }
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  tvDoor->setUpdatesEnabled(true);
}

void TframRegist::btnAddClick() {
  // Without a selected control group, nothing is added.
  if (cmbControl->currentIndex() < 0) return;
  try {
    TRegUserOperater regs;
    // Each node CheckedChildNodes returns becomes a row. Pairs already pending are skipped by
    // AddPending, so pressing Add twice adds nothing new.
    for (QTreeWidgetItem* door : CheckedChildNodes(tvDoor)) {
      lvBeforehand->AddPending(regs, UserKey, UserName, door->data(0, NodeDataRole).toInt(),
                               door->text(0), cmbControl->currentData().toInt(),
                               cmbControl->currentText());
    }
  } catch (const std::exception&) {
  }
}

void TframRegist::btnDelClick() {
  lvBeforehand->RemoveSelectedRows();
}

void TframRegist::chkAllDoorClick() {
  // Applies the check box's new state to the door tree's nodes.
  SetAllNodesChecked(tvDoor, chkAllDoor->isChecked());
}
