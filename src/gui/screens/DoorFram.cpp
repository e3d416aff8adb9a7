/*
 * Provides the doors page: a search band, a tree of door groups with their doors, a help view and
 * the context menus. Group nodes carry a TDoorGrp and door nodes a TDoor, and a door node is any
 * node with a parent. A search replaces the tree with a single "Found result:" group, and an empty
 * search reloads the full tree, so edtSearchChange rebuilds the tree after a change whatever the
 * search shows. Menu items forward to QActions, which run the group and door commands through
 * dialogs. Dropping a door on another group moves it there, and a double click opens the floating
 * door view.
 */
#include "screens/DoorFram.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/HelpView.h"
#include "app/InfoWindows.h"
#include "app/bll_TreeView.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "device/CommSyncFrm.h"
#include "device/DoorInfoFrm.h"
#include "model/bll_RegUser.h"
#include "model/bll_door.h"
#include "screens/CopyDoorFrm.h"
#include "screens/DoorGrpSetFrm.h"
#include "screens/EditDoorGroup.h"
#include "screens/PageFrame.h"
#include "screens/u_frmShowDoor.h"

namespace {

// Neither key is a stored group. Nodes carrying them hide the rename, edit and delete items and
// are refused as such; the search group is also refused as a drop target.
constexpr int kSearchGroupId = -1;
constexpr int kUngrouped = 0;

// Appends the child count, "Lobby(4)"; SelectNodeByName strips text from the first '(' to match
// the bare name.
QString Counted(const QString& text, int count) {
  return text + QString::asprintf("(%d)", count);
}

}  // namespace

TframDoor::TframDoor(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("framDoor"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);

  const TSearchBand band = MakeSearchBand(this);
  plM = band.plM;
  imgBand = band.imgBand;
  edtSearch = band.edtSearch;
  edtSearch->setMaximumWidth(350);
  edtSearch->setAccessibleName(N_("Search ..."));
  left->addWidget(plM);

  tvDoor = new QTreeWidget(this);
  tvDoor->setObjectName(QStringLiteral("tvDoor"));
  SetupPageTree(tvDoor);
  tvDoor->setAccessibleName(N_("Door"));
  // Drops are handled by the event filter on the viewport, not by the view's own move.
  tvDoor->setDragEnabled(true);
  tvDoor->setDragDropMode(QAbstractItemView::DragDrop);
  tvDoor->viewport()->setAcceptDrops(true);
  QStyle* style = QApplication::style();
  SetTreeImages(tvDoor, {style->standardIcon(QStyle::SP_DirClosedIcon),
                         style->standardIcon(QStyle::SP_DriveHDIcon),
                         style->standardIcon(QStyle::SP_DialogApplyButton)});
  left->addWidget(tvDoor, 1);
  row->addLayout(left, 1);

  wbDoor = new THelpView(this);
  wbDoor->setObjectName(QStringLiteral("wbDoor"));
  wbDoor->setFixedWidth(320);
  row->addWidget(wbDoor);

  // The actions hold the commands; the menu items below copy their captions and forward to them.
  actNewGroup = Action(N_("&Create New Group"), "actNewGroup");
  actEditGroup = Action(N_("&Edit Doors in Group"), "actEditGroup");
  actSetGroup = Action(N_("&Rename Door Group"), "actSetGroup");
  actDelGroup = Action(N_("&Delete Door Group"), "actDelGroup");
  actNewDoor = Action(N_("Create &New Door"), "actNewDoor");
  actSetDoor = Action(N_("&Modify Door Info."), "actSetDoor");
  actDelDoor = Action(N_("&Delete Door Info."), "actDelDoor");
  actCopyDoor = Action(N_("Co&py Door Info. to"), "actCopyDoor");
  actMoveDoor = Action(N_("&Move Door Info. to"), "actMoveDoor");

  popGroup = new QMenu(this);
  popGroup->setObjectName(QStringLiteral("popGroup"));
  RenameDoorGroup = popGroup->addAction(actSetGroup->text());
  EditDoorGroup = popGroup->addAction(actEditGroup->text());
  DeleteDoorGroup = popGroup->addAction(actDelGroup->text());
  Divide = popGroup->addSeparator();
  CreateNewGroup = popGroup->addAction(N_("&Create Door Group"));
  CreateNewDoor = popGroup->addAction(actNewDoor->text());
  popDoor = new QMenu(this);
  popDoor->setObjectName(QStringLiteral("popDoor"));
  AddNewDoor1 = popDoor->addAction(actNewDoor->text());
  EditDoorInfo1 = popDoor->addAction(actSetDoor->text());
  DeleteDoor1 = popDoor->addAction(actDelDoor->text());
  popDoor->addSeparator();
  CopyDoorto = popDoor->addMenu(N_("&Copy Door Info.To"));
  CopyDoorto->setObjectName(QStringLiteral("CopyDoorto"));
  MoveDoorInfo = popDoor->addMenu(N_("M&ove Door Info.To"));
  MoveDoorInfo->setObjectName(QStringLiteral("MoveDoorInfo"));
  // Entries and names pair by position, eight each. Triggering a menu item triggers its action, so
  // menu and action run the same command.
  const std::pair<QAction*, QAction*> items[] = {
      {RenameDoorGroup, actSetGroup}, {EditDoorGroup, actEditGroup}, {DeleteDoorGroup, actDelGroup},
      {CreateNewGroup, actNewGroup},  {CreateNewDoor, actNewDoor},   {AddNewDoor1, actNewDoor},
      {EditDoorInfo1, actSetDoor},    {DeleteDoor1, actDelDoor}};
  const char* names[] = {"RenameDoorGroup", "EditDoorGroup", "DeleteDoorGroup", "CreateNewGroup",
                         "CreateNewDoor",   "AddNewDoor1",   "EditDoorInfo1",   "DeleteDoor1"};
  for (size_t i = 0; i < std::size(items); ++i) {
    items[i].first->setObjectName(QLatin1String(names[i]));
    connect(items[i].first, &QAction::triggered, items[i].second, &QAction::trigger);
  }
  Divide->setObjectName(QStringLiteral("Divide"));

  connect(actNewGroup, &QAction::triggered, this, [this] { actNewGroupExecute(); });
  connect(actEditGroup, &QAction::triggered, this, [this] { actEditGroupExecute(); });
  connect(actSetGroup, &QAction::triggered, this, [this] { actSetGroupExecute(); });
  connect(actDelGroup, &QAction::triggered, this, [this] { actDelGroupExecute(); });
  connect(actNewDoor, &QAction::triggered, this, [this] { actNewDoorExecute(); });
  connect(actSetDoor, &QAction::triggered, this, [this] { actSetDoorExecute(); });
  connect(actDelDoor, &QAction::triggered, this, [this] { actDelDoorExecute(); });
  connect(popDoor, &QMenu::aboutToShow, this, [this] { popDoorPopup(); });
  connect(edtSearch, &QLineEdit::textChanged, this, [this] {
    // While the prompt is written or removed, writingPrompt keeps the text change from starting a
    // search.
    if (!writingPrompt) edtSearchChange();
  });
  edtSearch->installEventFilter(this);
  tvDoor->viewport()->installEventFilter(this);
  connect(tvDoor, &QTreeWidget::currentItemChanged, this, [this] { tvDoorChange(); });
  connect(tvDoor, &QTreeWidget::itemDoubleClicked, this, [this] { tvDoorDblClick(); });
  connect(tvDoor, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // MenuFor also makes the clicked node current, so the commands act on it.
    if (QMenu* menu = MenuFor(tvDoor->itemAt(at))) menu->popup(tvDoor->viewport()->mapToGlobal(at));
  });
  connect(wbDoor, &THelpView::DocumentComplete, this, [this] { wbDoorDocumentComplete(); });
}

QAction* TframDoor::Action(const QString& caption, const char* name) {
  auto* action = new QAction(caption, this);
  action->setObjectName(QLatin1String(name));
  return action;
}

// ---- the tree -----------------------------------------------------------------------------

bool TframDoor::IsDoorNode(const QTreeWidgetItem* node) {
  // Door nodes in the search result count too, since they sit under the "Found result:" node.
  return node && node->parent();
}

TDoor TframDoor::DoorOf(const QTreeWidgetItem* node) {
  return node ? node->data(0, NodeDataRole).value<TDoor>() : TDoor();
}

TDoorGrp TframDoor::GroupOf(const QTreeWidgetItem* node) {
  return node ? node->data(0, NodeDataRole).value<TDoorGrp>() : TDoorGrp();
}

QTreeWidgetItem* TframDoor::AddGroupNode(const TDoorGrp& group) {
  auto* node = new QTreeWidgetItem(tvDoor);
  node->setText(0, group.DGrpName);
  node->setData(0, NodeDataRole, QVariant::fromValue(group));
  node->setData(0, GroupIdRole, group.DGrpId);
  // Only door nodes can be dragged.
  node->setFlags(node->flags() & ~Qt::ItemIsDragEnabled);
  SetNodeImages(node, 0, 0);
  return node;
}

QTreeWidgetItem* TframDoor::AddDoorNode(QTreeWidgetItem* parent, const TDoor& door, bool bySerial) {
  auto* node = new QTreeWidgetItem(parent);
  // Search results show the serial and the tree shows the device number: "Gate (3)" for device 3.
  node->setText(0, door.DName + QStringLiteral(" (") +
                       (bySerial ? door.SNR : QString::number(door.DeviceId)) +
                       QStringLiteral(")"));
  node->setData(0, NodeDataRole, QVariant::fromValue(door));
  SetNodeImages(node, 1, 2);
  return node;
}

void TframDoor::LoadDoorTree() {
  tvDoor->setUpdatesEnabled(false);
  tvDoor->clear();
  // The old nodes are destroyed by clear, so the remembered door node is dropped as well.
  lastDoorNode = nullptr;
  try {
    TDoorOp doors;
    for (const TDoorGrp& group : TDoorGroupOp().GetGroups()) {
      QTreeWidgetItem* node = AddGroupNode(group);
      const std::vector<TDoor> members = doors.GetDoorsOfGroup(group.DGrpId);
      for (const TDoor& door : members) AddDoorNode(node, door, false);
      // The caption gets the count only after the doors are added, for example "Lobby(4)".
      node->setText(0, Counted(group.DGrpName, static_cast<int>(members.size())));
      node->setExpanded(false);
    }
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
  tvDoor->setUpdatesEnabled(true);
}

void TframDoor::edtSearchChange() {
  const QString text = edtSearch->text().trimmed();
  // An empty text or the prompt itself means no search, and the full tree is shown.
  if (text.isEmpty() || text == _("Search ...")) {
    LoadDoorTree();
    return;
  }
  if (edtSearch->text() != text) {
    // The trimmed text is written back without a second textChanged, so the search runs once.
    const QSignalBlocker quiet(edtSearch);
    edtSearch->setText(text);
  }
  tvDoor->clear();
  lastDoorNode = nullptr;
  try {
    // The result node carries the search key, so its menu hides the stored-group items and drops
    // on it are refused.
    QTreeWidgetItem* found = AddGroupNode(TDoorGrp{kSearchGroupId, _("Found result:")});
    const std::vector<TDoor> hits = TDoorOp().FindDoors(text);
    for (const TDoor& door : hits) AddDoorNode(found, door, true);
    found->setText(0, Counted(_("Found result:"), static_cast<int>(hits.size())));
    found->setExpanded(true);
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

// Taking the prompt away or putting it back changes no search: the tree stays as it is.
void TframDoor::edtsearchEnter() {
  // Only the prompt is removed; text typed earlier stays.
  if (edtSearch->text() != _("Search ...")) return;
  writingPrompt = true;
  edtSearch->clear();
  writingPrompt = false;
}

void TframDoor::edtsearchExit() {
  if (!edtSearch->text().trimmed().isEmpty()) return;
  writingPrompt = true;
  edtSearch->setText(_("Search ..."));
  writingPrompt = false;
}

// Each group comes first, followed by its doors; deeper levels are not read.
QList<QTreeWidgetItem*> TframDoor::AllNodes() const {
  QList<QTreeWidgetItem*> nodes;
  for (int i = 0; i < tvDoor->topLevelItemCount(); ++i) {
    QTreeWidgetItem* group = tvDoor->topLevelItem(i);
    nodes << group;
    for (int j = 0; j < group->childCount(); ++j) nodes << group->child(j);
  }
  return nodes;
}

// The first node in AllNodes order whose bare caption matches wins, group or door; its group is
// expanded so it can be seen.
void TframDoor::SelectNodeByName(const QString& name) {
  const QString wanted = name.trimmed();
  for (QTreeWidgetItem* node : AllNodes()) {
    const QString text = node->text(0);
    const int open = text.indexOf(QLatin1Char('('));
    if ((open < 0 ? text : text.left(open)).trimmed() == wanted) {
      if (node->parent()) node->parent()->setExpanded(true);
      tvDoor->setCurrentItem(node);
      tvDoor->scrollToItem(node);
      return;
    }
  }
}

void TframDoor::tvDoorChange() {
  QTreeWidgetItem* node = tvDoor->currentItem();
  // Group nodes leave the last door and group as they were.
  if (!IsDoorNode(node)) return;
  lastGroupId = GroupOf(node->parent()).DGrpId;
  lastDoorNode = node;
}

QMenu* TframDoor::MenuFor(QTreeWidgetItem* node) {
  if (!node) return nullptr;
  tvDoor->setCurrentItem(node);
  if (IsDoorNode(node)) return popDoor;
  const int id = GroupOf(node).DGrpId;
  // The search result and ungrouped nodes hide rename, edit, delete and the divider; creating a
  // group or door stays offered.
  const bool stored = id != kSearchGroupId && id != kUngrouped;
  for (QAction* item : {RenameDoorGroup, EditDoorGroup, DeleteDoorGroup, Divide})
    item->setVisible(stored);
  return popGroup;
}

void TframDoor::popDoorPopup() {
  // The submenus are rebuilt on each opening, so they list the groups as stored now. Each action
  // carries its group key.
  CopyDoorto->clear();
  MoveDoorInfo->clear();
  std::vector<TDoorGrp> groups;
  try {
    groups = TDoorGroupOp().GetGroups();
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
    return;
  }
  int index = 0;
  for (const TDoorGrp& group : groups) {
    QAction* copy = CopyDoorto->addAction(group.DGrpName);
    copy->setObjectName(QStringLiteral("NCopytoGroup%1").arg(index));
    copy->setData(group.DGrpId);
    connect(copy, &QAction::triggered, this, [this, copy] { actCopyDoorExecute(copy); });
    QAction* move = MoveDoorInfo->addAction(group.DGrpName);
    move->setObjectName(QStringLiteral("NMovetoGroup%1").arg(index));
    move->setData(group.DGrpId);
    connect(move, &QAction::triggered, this, [this, move] { actMoveDoorExecute(move); });
    ++index;
  }
}

// ---- drag and drop ------------------------------------------------------------------------

bool TframDoor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtSearch) {
    if (event->type() == QEvent::FocusIn) edtsearchEnter();
    if (event->type() == QEvent::FocusOut) edtsearchExit();
    return QFrame::eventFilter(watched, event);
  }
  if (watched == tvDoor->viewport()) {
    // Drags are accepted only from this tree and always consumed, so the view's own drag handling
    // never runs.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (tvDoorDragOver(drag->source())) {
        drag->setDropAction(Qt::MoveAction);
        drag->accept();
      } else {
        drag->ignore();
      }
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      // The tree is rearranged here, not by the view.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      // Only drops coming from this tree act, and the dragged node is the tree's current item.
      if (drop->source() == tvDoor)
        tvDoorDragDrop(tvDoor->currentItem(), tvDoor->itemAt(drop->position().toPoint()));
      return true;
    }
  }
  return QFrame::eventFilter(watched, event);
}

bool TframDoor::tvDoorDragOver(QObject* source) {
  if (source != tvDoor) return false;
  // Every group is collapsed while dragging, so the pointer lands on group nodes.
  CollapseGroups(tvDoor);
  return true;
}

void TframDoor::tvDoorDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
  // Only a door node can move, and only onto another node.
  if (!IsDoorNode(dragged) || !target || target == dragged) return;
  // Dropping on a door means that door's group, and the moved node is inserted before it.
  QTreeWidgetItem* group = IsDoorNode(target) ? target->parent() : target;
  const int targetId = GroupOf(group).DGrpId;
  const TDoor door = DoorOf(dragged);
  // The search group (-1) is refused. Dropping into the door's own group does nothing.
  if (targetId < 0 || targetId == door.DGrpId) return;
  try {
    TDoorOp().SetDoorGroup(door.Did, targetId);
  } catch (const std::exception&) {
    HintBox(_("Save operation error."));
    return;
  }
  dragged->setData(0, NodeDataRole, QVariant::fromValue(door));
  QTreeWidgetItem* from = dragged->parent();
  // The node is moved in place rather than rebuilding the tree; the group captions keep their old
  // counts.
  from->takeChild(from->indexOfChild(dragged));
  if (IsDoorNode(target))
    group->insertChild(group->indexOfChild(target), dragged);
  else
    group->addChild(dragged);
  SetNodeImages(dragged, 1, 2);
  tvDoor->setCurrentItem(dragged);
}

// ---- floating door view, help view --------------------------------------------------------

TfrmShowDoor* TframDoor::ShowDoorWindow() const {
  return showDoor;
}

void TframDoor::tvDoorDblClick() {
  // Double-clicking a door closes the other information windows but keeps the door view.
  // Double-clicking a group closes them all and the door view too.
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (TInfoWindows* infoWindows = TInfoWindows::Instance())
    infoWindows->Close(node && IsDoorNode(node) ? showDoor.data() : nullptr);
  if (!node) return;
  if (!IsDoorNode(node)) {
    if (showDoor) showDoor->close();
    return;
  }
  TWaitCursor busy;
  try {
    // The view is created once and registered with the information windows; later double clicks
    // reuse it.
    if (!showDoor) {
      showDoor = new TfrmShowDoor(window());
      if (TInfoWindows* infoWindows = TInfoWindows::Instance())
        infoWindows->Set(TInfoWindows::TKind::ShowDoor, showDoor);
    }
    showDoor->ShowDoor(DoorOf(node));
    // Beside the main window: left of it, or right of it when there is no room on the left.
    const QRect frame = window()->frameGeometry();
    int left = frame.left() - showDoor->width();
    // With the main window at left 100 and a view 300 wide, -200 is off screen, so the view goes
    // right of the frame instead.
    if (left < 0) left = frame.right() + 1;
    showDoor->move(left, frame.top() + 30);
    // The view is shown while the focus stays on the tree.
    showDoor->ShowLeavingFocus(tvDoor);
  } catch (const std::exception&) {
    HintBox(_("Load door information error."));
  }
}

void TframDoor::wbDoorDocumentComplete() {
  // Scroll bars are turned off once the help page has loaded.
  wbDoor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  wbDoor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// ---- groups -------------------------------------------------------------------------------

void TframDoor::actNewGroupExecute() {
  TfrmDoorGrpSet dialog(this, window());
  dialog.CreateMode();
  dialog.exec();
}

// Complains, when asked to, only when no group node is current. The ungrouped and search groups
// fail silently, though `group` is still filled.
bool TframDoor::SelectedStoredGroup(TDoorGrp& group, bool complain) const {
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (!node || node->parent()) {
    if (complain) HintBox(_("Please select a door group."));
    return false;
  }
  group = GroupOf(node);
  return group.DGrpId != kUngrouped && group.DGrpId != kSearchGroupId;
}

void TframDoor::actSetGroupExecute() {
  TDoorGrp group;
  if (!SelectedStoredGroup(group, true)) return;
  TfrmDoorGrpSet dialog(this, window());
  dialog.RenameMode(group.DGrpId, group.DGrpName);
  dialog.exec();
}

void TframDoor::actEditGroupExecute() {
  TDoorGrp group;
  // Editing a group's doors fails silently when the selection is not a stored group.
  if (!SelectedStoredGroup(group, false)) return;
  TfrmEditDoorGroup dialog(group, this, window());
  dialog.exec();
}

void TframDoor::actDelGroupExecute() {
  TDoorGrp group;
  if (!SelectedStoredGroup(group, true)) return;
  try {
    TDoorGroupOp store;
    // A group that still has doors is never deleted; the operator must move them first.
    if (store.GroupHasDoors(group.DGrpId)) {
      HintBox(_("This group can not be deleted, because has door(s) already."));
      return;
    }
    if (!HintYesNo(_("Are you sure to delete current door group?"))) return;
    store.DeleteGroup(group.DGrpId);
    LoadDoorTree();
  } catch (const std::exception&) {
    HintBox(_("Delete operation failed."));
  }
}

// ---- doors --------------------------------------------------------------------------------

void TframDoor::actNewDoorExecute() {
  QTreeWidgetItem* node = tvDoor->currentItem();
  int groupId = kUngrouped;
  // A door node gives its own group. A group node gives its key clamped to 0, so the search group
  // becomes ungrouped. With nothing current, the door is ungrouped.
  if (IsDoorNode(node))
    groupId = DoorOf(node).DGrpId;
  else if (node)
    groupId = qMax(GroupOf(node).DGrpId, kUngrouped);
  TfrmDoorInfo wizard(this, window());
  wizard.CreateMode(groupId);
  wizard.exec();
}

void TframDoor::actSetDoorExecute() {
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (!IsDoorNode(node)) {
    HintBox(_("Please choose a door to modify."));
    return;
  }
  // The tree's copy may be older than the row: the wizard edits the door as stored.
  std::optional<TDoor> door;
  try {
    door = TDoorOp().LoadDoor(DoorOf(node).Did);
  } catch (const std::exception&) {
  }
  if (!door) {  // deleted meanwhile, or unreadable
    LoadDoorTree();
    HintBox(_("Please choose a door to modify."));
    return;
  }
  TfrmDoorInfo wizard(this, window());
  wizard.EditMode(*door);
  wizard.exec();
}

void TframDoor::actDelDoorExecute() {
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (!IsDoorNode(node)) {
    HintBox(_("Please choose a door to delete."));
    return;
  }
  const TDoor door = DoorOf(node);
  // The node's position is taken before the tree is rebuilt, so a nearby node can be selected
  // afterwards.
  const int position = static_cast<int>(AllNodes().indexOf(node));
  try {
    TDoorOp store;
    // The checks run in order: no authorisations, then the removals sent, then confirmation.
    if (store.DoorHasAuthorizations(door.Did)) {
      HintBox(_("Could not delete a door with someone authorized."));
      return;
    }
    if (!RemovalsSentBeforeDeleting(door)) return;
    if (!HintYesNo(_("Are you sure to delete current door?"))) return;
    TTransactionGuard transaction;  // the door and its authorisations go together
    TRegUserOperater().DeleteDoorRegs(door.Did);
    store.DeleteDoor(door.Did);
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(_("Delete operation failed."));
    return;
  }
  edtSearchChange();
  const QList<QTreeWidgetItem*> nodes = AllNodes();
  if (nodes.isEmpty()) return;
  // With the deleted node at position 5 and 5 nodes left, index min(5, 4) = 4, the last node, is
  // chosen.
  QTreeWidgetItem* next = nodes[qMin(position, static_cast<int>(nodes.size()) - 1)];
  if (next->parent()) next->parent()->setExpanded(true);
  tvDoor->setCurrentItem(next);
}

// Removals queued for the door's controller reach it only while a door has its device number:
// they are sent first, in the Synchronize window offered here with this door ticked.
bool TframDoor::RemovalsSentBeforeDeleting(const TDoor& door) {
  // The waiting removals are counted by the door's device number.
  const int waiting = TRegUserOperater().WaitingDeleteCount(door.DeviceId);
  if (waiting == 0) return true;
  if (!HintYesNo(_("%1 removals are still waiting to be sent to this door's controller. "
                   "Synchronize the door first: then it can be deleted. Synchronize it now?")
                     .arg(waiting)))
    return false;
  {
    TfrmCommSync sync(window());
    sync.TickOnly(door.Did);
    sync.exec();
  }
  // Counted again after the Synchronize window closes. Deletion goes ahead only when nothing is
  // left waiting.
  return TRegUserOperater().WaitingDeleteCount(door.DeviceId) == 0;
}

void TframDoor::actCopyDoorExecute(QAction* item) {
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (!item || !IsDoorNode(node)) return;
  // The target group comes from the chosen submenu action's data.
  TfrmCopyDoor dialog(DoorOf(node), item->data().toInt(), window());
  if (dialog.exec() != QDialog::Accepted) return;
  edtSearchChange();
  // After the rebuild the new door is found by the name the copy dialog stored.
  SelectNodeByName(dialog.CopiedName());
}

void TframDoor::actMoveDoorExecute(QAction* item) {
  QTreeWidgetItem* node = tvDoor->currentItem();
  if (!item || !IsDoorNode(node)) return;
  const TDoor door = DoorOf(node);
  const int target = item->data().toInt();
  // Moving to the door's own group changes nothing.
  if (target == door.DGrpId) return;
  try {
    TDoorOp().SetDoorGroup(door.Did, target);
  } catch (const std::exception&) {
    HintBox(_("Save operation error."));
    return;
  }
  edtSearchChange();
  SelectNodeByName(door.DName);
}
