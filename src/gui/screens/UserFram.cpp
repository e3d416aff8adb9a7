/*
 * Shows the users page: a search band with toolbar buttons, a tree of user groups and their users,
 * a help view, and separate context menus for group and user nodes. LoadTree rebuilds the whole
 * tree in one of three modes: the expiring filter, a search result, or all stored groups plus
 * "Ungrouped Users". The menu and toolbar slots change the stored data, then either reload the
 * tree or patch the affected nodes and group counts. The search box keeps the "Search ..."
 * placeholder as real text, and a "Tag" of 1 on the tree marks its own writes so edtSearchChange
 * skips them. LastUserNode is the user node most recently made current, which the drag-and-drop
 * path treats as the dragged user.
 */
#include "screens/UserFram.h"

#include <QAction>
#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/HelpView.h"
#include "app/InfoWindows.h"
#include "app/bll_TreeView.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "device/IssueCardFrm.h"
#include "device/LineHolder.h"
#include "device/UserInfoFrm.h"
#include "model/AccessExplainer.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "screens/AuthorizationFrm.h"
#include "screens/CopyUserFrm.h"
#include "screens/EditUseGrpFrm.h"
#include "screens/PageFrame.h"
#include "screens/RegistFrm.h"
#include "screens/UserGrpSetFrm.h"
#include "screens/UserImportFrm.h"
#include "screens/UserSetFrm.h"

namespace {

// The id of the one top-level node that holds a search result or the expiring list; no stored
// group has it, and 0 stands for "Ungrouped Users".
constexpr int kSearchResultGroup = -1;

// What an expiring user's node shows after the name: the last valid day, and for an expired
// user the doors whose controllers may still hold the entry.
QString ExpiringNote(const TExpiringUser& entry) {
  // Doors whose StillHeld is false are left out. For example, an expired user still held by doors
  // A and B gets " - expired <day>, still on: A, B".
  if (!entry.Expired) return QStringLiteral(" - ") + _("until %1").arg(entry.User.UInvalidate);
  QStringList doors;
  for (const TExpiringUser::TDoorEntry& door : entry.Doors)
    if (door.StillHeld) doors << door.Reg.DName;
  return QStringLiteral(" - ") + _("expired %1, still on: %2")
                                     .arg(entry.User.UInvalidate, doors.join(QStringLiteral(", ")));
}

QToolButton* ToolbarButton(const QString& caption, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(caption);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  QPalette teal = button->palette();
  teal.setColor(QPalette::ButtonText, QColor(0, 128, 128));
  button->setPalette(teal);
  return button;
}

QAction* MenuItem(QMenu* menu, const QString& caption, const char* name) {
  QAction* item = menu->addAction(caption);
  item->setObjectName(QLatin1String(name));
  return item;
}

// User nodes are exactly the children; every top-level node is a group.
bool IsUserNode(const QTreeWidgetItem* node) {
  return node && node->parent();
}

// Climbs from a user node to its group. A null node gives 0, the same id as "Ungrouped Users".
int NodeGroupId(const QTreeWidgetItem* node) {
  if (!node) return 0;
  if (node->parent()) node = node->parent();
  return node->data(0, GroupIdRole).toInt();
}

// A group with a row of its own: neither "Ungrouped Users" nor the search result.
bool IsStoredGroupNode(const QTreeWidgetItem* node) {
  // A null node also yields id 0 and so counts as not stored; the parent check rejects user nodes.
  const int id = NodeGroupId(node);
  return node && !node->parent() && id != 0 && id != kSearchResultGroup;
}

// A group of 12 users named Staff reads "Staff(12)".
QString GroupCaption(const QString& name, int count) {
  return name + QStringLiteral("(") + QString::number(count) + QStringLiteral(")");
}

// The user tree: users are dragged between groups; the page decides what a drop does.
class TUserTree : public QTreeWidget {
 public:
  explicit TUserTree(TframUser* page) : QTreeWidget(page), page(page) {}

 protected:
  // Users of the search results stay where they are.
  void startDrag(Qt::DropActions actions) override {
    // CanDrag refuses group nodes and users listed under the search result.
    if (page->CanDrag(currentItem())) QTreeWidget::startDrag(actions);
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    // Only drags that start in this tree are accepted.
    if (event->source() == this)
      event->acceptProposedAction();
    else
      event->ignore();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    CollapseGroups(this);
    // Over an empty area the move is refused, so a drop needs a target node.
    if (event->source() == this && itemAt(event->position().toPoint()))
      event->acceptProposedAction();
    else
      event->ignore();
  }
  void dropEvent(QDropEvent* event) override {
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    event->setDropAction(Qt::IgnoreAction);  // the page moves the node itself
    // The event is accepted so the drag ends here; DropUserOn does the storing and the reload.
    event->accept();
    if (event->source() == this && target) page->DropUserOn(target);
  }

 private:
  TframUser* page;
};

}  // namespace

TUserInfo NodeUser(const QTreeWidgetItem* node) {
  // A group node holds a TUserGrp, so asking it for a TUserInfo gives a default one, as a null
  // node does.
  return node ? node->data(0, NodeDataRole).value<TUserInfo>() : TUserInfo();
}

TframUser::TframUser(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("framUser"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* left = new QVBoxLayout;
  left->setSpacing(0);

  // The band's first row receives the issue-card and authorize buttons; the expiring toggle gets a
  // second row.
  const TSearchBand band = MakeSearchBand(this);
  plM = band.plM;
  imgBand = band.imgBand;
  edtSearch = band.edtSearch;
  tlbbIssueCard = ToolbarButton(N_("IssueCard"), "tlbbIssueCard", plM);
  band.row->addWidget(tlbbIssueCard);
  tlbbAuthorization = ToolbarButton(N_("Authorize"), "tlbbAuthorization", plM);
  band.row->addWidget(tlbbAuthorization);
  tlbbExpiring = ToolbarButton(N_("Expiring"), "tlbbExpiring", plM);
  tlbbExpiring->setCheckable(true);
  // The first row has room for the search box and two buttons only.
  QHBoxLayout* expiring = AddSearchBandRow(band);
  expiring->addWidget(tlbbExpiring);
  spExpiringDays = new QSpinBox(plM);
  spExpiringDays->setObjectName(QStringLiteral("spExpiringDays"));
  // The window runs from 0 to 3650 days and starts at 30.
  spExpiringDays->setRange(0, 3650);
  spExpiringDays->setValue(30);
  spExpiringDays->setAccessibleName(N_("Expiring within days"));
  spExpiringDays->setToolTip(N_("Expiring within days"));
  expiring->addWidget(spExpiringDays);
  expiring->addStretch(1);
  left->addWidget(plM);

  tvUser = new TUserTree(this);
  tvUser->setAccessibleName(N_("User"));
  edtSearch->setAccessibleName(N_("Search ..."));
  tvUser->setObjectName(QStringLiteral("tvUser"));
  SetupPageTree(tvUser);
  tvUser->setProperty("Tag", 0);
  tvUser->setDragEnabled(true);
  tvUser->setAcceptDrops(true);
  tvUser->setDropIndicatorShown(true);
  tvUser->setDragDropMode(QAbstractItemView::DragDrop);
  tvUser->setDefaultDropAction(Qt::MoveAction);
  const QStyle* style = QApplication::style();
  SetTreeImages(tvUser,
                {style->standardIcon(QStyle::SP_DirIcon), style->standardIcon(QStyle::SP_FileIcon),
                 style->standardIcon(QStyle::SP_FileLinkIcon)});
  left->addWidget(tvUser, 1);
  row->addLayout(left, 1);

  wbUser = new THelpView(this);
  wbUser->setObjectName(QStringLiteral("wbUser"));
  wbUser->setFixedWidth(320);
  row->addWidget(wbUser);

  pmUserGrp = new QMenu(this);
  pmUserGrp->setObjectName(QStringLiteral("pmUserGrp"));
  pmmSetGroup = MenuItem(pmUserGrp, N_("&Rename User Group"), "pmmSetGroup");
  pmmSetUsers = MenuItem(pmUserGrp, N_("&Edit Users In Group"), "pmmSetUsers");
  pmmDelGroup = MenuItem(pmUserGrp, N_("&Delete User Group"), "pmmDelGroup");
  pmmDivide = pmUserGrp->addSeparator();
  pmmDivide->setObjectName(QStringLiteral("pmmDivide"));
  pmmAddGroup = MenuItem(pmUserGrp, N_("&Create New Group "), "pmmAddGroup");
  pmmAddUser = MenuItem(pmUserGrp, N_("Create &New User"), "pmmAddUser");
  pmUserGrp->addSeparator();
  pmmImportUsers = MenuItem(pmUserGrp, N_("&Import Users..."), "pmmImportUsers");
  pmmExportUsers = MenuItem(pmUserGrp, N_("E&xport Users..."), "pmmExportUsers");

  pmUser = new QMenu(this);
  pmUser->setObjectName(QStringLiteral("pmUser"));
  pmmNewUser = MenuItem(pmUser, N_("Create &New User"), "pmmNewUser");
  pmmSetUser = MenuItem(pmUser, N_("&Modify User Info."), "pmmSetUser");
  pmmDelUser = MenuItem(pmUser, N_("&Delete User Info."), "pmmDelUser");
  pmUser->addSeparator();
  pmmAuthorize = MenuItem(pmUser, N_("&Authorize"), "pmmAuthorize");
  pmUser->addSeparator();
  pmmDelCard = MenuItem(pmUser, N_("D&elete Card"), "pmmDelCard");
  pmmReclaimCard = MenuItem(pmUser, N_("&Reclaim Card"), "pmmReclaimCard");
  pmUser->addSeparator();
  pmmCopyUser = pmUser->addMenu(N_("&Copy User Info.To"));
  pmmCopyUser->setObjectName(QStringLiteral("pmmCopyUser"));
  pmmMoveUser = pmUser->addMenu(N_("M&ove User Info.To"));
  pmmMoveUser->setObjectName(QStringLiteral("pmmMoveUser"));

  connect(pmmSetGroup, &QAction::triggered, this, &TframUser::pmmSetGroupClick);
  connect(pmmSetUsers, &QAction::triggered, this, &TframUser::pmmSetUsersClick);
  connect(pmmDelGroup, &QAction::triggered, this, &TframUser::pmmDelGroupClick);
  connect(pmmAddGroup, &QAction::triggered, this, &TframUser::pmmAddGroupClick);
  connect(pmmAddUser, &QAction::triggered, this, &TframUser::pmmNewUserClick);
  connect(pmmImportUsers, &QAction::triggered, this, &TframUser::pmmImportUsersClick);
  connect(pmmExportUsers, &QAction::triggered, this, &TframUser::pmmExportUsersClick);
  connect(pmmNewUser, &QAction::triggered, this, &TframUser::pmmNewUserClick);
  connect(pmmSetUser, &QAction::triggered, this, &TframUser::pmmSetUserClick);
  connect(pmmDelUser, &QAction::triggered, this, &TframUser::pmmDelUserClick);
  connect(pmmAuthorize, &QAction::triggered, this, &TframUser::pmmAuthorizeClick);
  connect(pmmDelCard, &QAction::triggered, this, &TframUser::pmmDelCardClick);
  connect(pmmReclaimCard, &QAction::triggered, this, &TframUser::pmmReclaimCardClick);

  connect(tlbbIssueCard, &QToolButton::clicked, this, &TframUser::tlbbIssueCardClick);
  connect(tlbbAuthorization, &QToolButton::clicked, this, &TframUser::tlbbAuthorizationClick);
  connect(tlbbExpiring, &QToolButton::clicked, this, &TframUser::tlbbExpiringClick);
  // Changing the days reloads only while the expiring filter is on.
  connect(spExpiringDays, &QSpinBox::valueChanged, this, [this] {
    if (tlbbExpiring->isChecked()) LoadTree(edtSearch);
  });
  connect(edtSearch, &QLineEdit::textChanged, this, &TframUser::edtSearchChange);
  // Selecting a group leaves LastUserNode pointing at the last user chosen.
  connect(tvUser, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    if (IsUserNode(node)) LastUserNode = node;
  });
  connect(tvUser, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* node) { tvUserDblClick(node); });
  // The clicked node is made current first, so the menu's actions work on it; a click on empty
  // space opens no menu.
  connect(tvUser, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    QTreeWidgetItem* node = tvUser->itemAt(pos);
    if (!node) return;
    tvUser->setCurrentItem(node);
    const QPoint at = tvUser->viewport()->mapToGlobal(pos);
    if (IsUserNode(node)) {
      pmUserPopup();
      pmUser->popup(at);
    } else {
      PreparepmUserGrp();
      pmUserGrp->popup(at);
    }
  });
  // The filters put in and take out the placeholder and route F2 to F4 to the page's commands.
  edtSearch->installEventFilter(this);
  tvUser->installEventFilter(this);
}

// ---- tree -----------------------------------------------------------------------------------

void TframUser::LoadTree(QLineEdit* search) {
  // Painting is turned off for the rebuild, and the previous state comes back at the end even
  // after a caught error. LastUserNode is cleared because clear() deletes the node it pointed to.
  const bool updates = tvUser->updatesEnabled();
  tvUser->setUpdatesEnabled(false);
  tvUser->clear();
  LastUserNode = nullptr;
  const QString text = search ? search->text().trimmed() : QString();
  try {
    std::vector<std::pair<TUserGrp, std::vector<TUserInfo>>> groups;
    QHash<int, QString> expiring;  // user key -> what the node adds
    TUserOperater users;
    // The expiring filter wins over any search text; the placeholder counts as an empty search.
    if (tlbbExpiring->isChecked()) {
      groups.emplace_back(
          TUserGrp{kSearchResultGroup, _("Expiring within %1 days:").arg(spExpiringDays->value())},
          std::vector<TUserInfo>());
      for (const TExpiringUser& entry : ExpiringUsers(spExpiringDays->value())) {
        groups.back().second.push_back(entry.User);
        expiring.insert(entry.User.UKey, ExpiringNote(entry));
      }
    } else if (!text.isEmpty() && text != _("Search ...")) {
      groups.emplace_back(TUserGrp{kSearchResultGroup, _("Found result:")},
                          users.SearchUsers(text));
    } else {
      // One read of all users, shared out to their groups, instead of a query per group.
      for (const TUserGrp& group : TUGroupOperater().GetGroups())
        groups.emplace_back(group, std::vector<TUserInfo>());
      // "Ungrouped Users" is added last, so it shows below the stored groups.
      groups.emplace_back(UngroupedUserGroup(), std::vector<TUserInfo>());
      QHash<int, std::vector<TUserInfo>*> byGroup;
      // The pointers stay valid because groups gets no new elements after this point. A user whose
      // group id matches no entry is not shown.
      for (auto& [group, members] : groups) byGroup.insert(group.UGrpId, &members);
      for (TUserInfo& user : users.GetUsers()) {
        if (auto* members = byGroup.value(user.UGrpId)) members->push_back(std::move(user));
      }
    }
    // Icons are fetched once from the tree's image list and shared by every node.
    const QIcon groupIcon = NodeIcon(tvUser, 0, 0);
    const QIcon userIcon = NodeIcon(tvUser, 1, 2);
    QList<QTreeWidgetItem*> top;
    for (const auto& [group, members] : groups) {
      auto* groupNode =
          new QTreeWidgetItem({GroupCaption(group.UGrpName, static_cast<int>(members.size()))});
      groupNode->setData(0, GroupIdRole, group.UGrpId);
      groupNode->setData(0, NodeDataRole, QVariant::fromValue(group));
      groupNode->setIcon(0, groupIcon);
      QList<QTreeWidgetItem*> children;
      children.reserve(static_cast<int>(members.size()));
      for (const TUserInfo& user : members) {
        auto* node = new QTreeWidgetItem({user.UName + QStringLiteral(" (") + user.UID +
                                          QStringLiteral(")") + expiring.value(user.UKey)});
        if (expiring.contains(user.UKey)) node->setToolTip(0, node->text(0));  // cut when narrow
        node->setData(0, UserIdRole, user.UID);
        node->setData(0, NodeDataRole, QVariant::fromValue(user));
        node->setData(0, ImageIndexRole, 1);
        node->setData(0, SelectedImageIndexRole, 2);
        node->setIcon(0, userIcon);
        children << node;
      }
      groupNode->addChildren(children);
      top << groupNode;
    }
    tvUser->addTopLevelItems(top);
    // ExpandAll is set to true by callers only around one load and reset to false afterwards.
    for (QTreeWidgetItem* groupNode : top) groupNode->setExpanded(ExpandAll);
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
  }
  tvUser->setUpdatesEnabled(updates);
}

// Turning the filter off goes through ReloadTree, which loads all groups and puts the placeholder
// back.
void TframUser::tlbbExpiringClick() {
  if (tlbbExpiring->isChecked()) {
    ExpandAll = true;
    LoadTree(edtSearch);
    ExpandAll = false;
  } else {
    ReloadTree();
  }
}

void TframUser::WriteSearchSuppressed(const QString& text) {
  // Tag 1 makes edtSearchChange skip the textChanged this setText may emit. The flag is cleared
  // again right after, so at most this one change is skipped.
  tvUser->setProperty("Tag", 1);
  edtSearch->setText(text);
  tvUser->setProperty("Tag", 0);
}

void TframUser::ReloadTree() {
  // The box is emptied first so that LoadTree loads every group, and only then is the placeholder
  // written back.
  WriteSearchSuppressed(QString());
  LoadTree(edtSearch);
  WriteSearchSuppressed(_("Search ..."));
  edtSearch->setCursorPosition(0);
}

// A real search is kept and loaded again; otherwise every group is loaded expanded and the
// placeholder is restored.
void TframUser::RefreshTree() {
  const QString text = edtSearch->text().trimmed();
  if (!text.isEmpty() && text != _("Search ...")) {
    LoadTree(edtSearch);
    return;
  }
  ExpandAll = true;
  LoadTree(edtSearch);
  ExpandAll = false;
  WriteSearchSuppressed(_("Search ..."));
}

void TframUser::SelectNodeByText(const QString& text) {
  ::SelectNodeByText(tvUser, text);
}

void TframUser::edtSearchChange() {
  // A write made through WriteSearchSuppressed is skipped, and the flag is cleared.
  if (tvUser->property("Tag").toInt() == 1) {
    tvUser->setProperty("Tag", 0);
    return;
  }
  tlbbExpiring->setChecked(false);  // a search of the operator's own ends the filter
  // Groups of a non-empty search open expanded, while an emptied box loads them collapsed.
  ExpandAll = !edtSearch->text().trimmed().isEmpty();
  LoadTree(edtSearch);
  ExpandAll = false;
}

// The current node when it is top-level, otherwise null.
QTreeWidgetItem* TframUser::SelectedGroupNode() const {
  QTreeWidgetItem* node = tvUser->currentItem();
  return node && !node->parent() ? node : nullptr;
}

QTreeWidgetItem* TframUser::SelectedUserNode() const {
  QTreeWidgetItem* node = tvUser->currentItem();
  return IsUserNode(node) ? node : nullptr;
}

// The placeholder is cleared on focus in and put back on focus out when the box is blank. Events
// then go on to the base filter, so the widgets still receive them.
bool TframUser::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtSearch) {
    if (event->type() == QEvent::FocusIn && edtSearch->text() == _("Search ..."))
      WriteSearchSuppressed(QString());
    else if (event->type() == QEvent::FocusOut && edtSearch->text().trimmed().isEmpty())
      WriteSearchSuppressed(_("Search ..."));
    else if (event->type() == QEvent::KeyRelease)
      HandleFunctionKey(static_cast<QKeyEvent*>(event)->key());
  } else if (watched == tvUser && event->type() == QEvent::KeyPress) {
    HandleFunctionKey(static_cast<QKeyEvent*>(event)->key());
  }
  return QFrame::eventFilter(watched, event);
}

// F2 renames a group, F3 issues a card and F4 opens authorization. The search box reacts to key
// release and the tree to key press.
void TframUser::HandleFunctionKey(int key) {
  if (key == Qt::Key_F2)
    pmmSetGroupClick();
  else if (key == Qt::Key_F3)
    tlbbIssueCardClick();
  else if (key == Qt::Key_F4)
    tlbbAuthorizationClick();
}

// ---- menus ----------------------------------------------------------------------------------

void TframUser::PreparepmUserGrp() {
  const bool stored = IsStoredGroupNode(SelectedGroupNode());
  // The built-in groups and the search result hide the group edits and their separator.
  for (QAction* item : {pmmSetGroup, pmmDelGroup, pmmSetUsers, pmmDivide}) item->setVisible(stored);
}

void TframUser::pmmImportUsersClick() {
  TfrmUserImport dialog(window());
  // The tree is refreshed only when the import dialog ends with OK.
  if (dialog.exec() == QDialog::Accepted) RefreshTree();
}

void TframUser::pmmExportUsersClick() {
  ExportAllUsers(window());
}

void TframUser::pmUserPopup() {
  // The submenus are rebuilt at every popup from the stored groups plus "Ungrouped Users", and
  // each action captures its group id. A failed read leaves whatever was added before it.
  pmmCopyUser->clear();
  pmmMoveUser->clear();
  try {
    std::vector<TUserGrp> groups = TUGroupOperater().GetGroups();
    groups.push_back(UngroupedUserGroup());
    for (size_t i = 0; i < groups.size(); ++i) {
      const int id = groups[i].UGrpId;
      QAction* copy = pmmCopyUser->addAction(groups[i].UGrpName);
      copy->setObjectName(QStringLiteral("pmmCopyToGrp") + QString::number(i));
      copy->setData(id);
      connect(copy, &QAction::triggered, this, [this, id] { CopyToGroupClick(id); });
      QAction* move = pmmMoveUser->addAction(groups[i].UGrpName);
      move->setObjectName(QStringLiteral("pmmMoveToGrp") + QString::number(i));
      move->setData(id);
      connect(move, &QAction::triggered, this, [this, id] { MoveToGroupClick(id); });
    }
  } catch (const std::exception&) {
  }
}

// ---- groups ---------------------------------------------------------------------------------

void TframUser::pmmAddGroupClick() {
  TfrmUserGrpSet dialog(this, this);
  dialog.lblHint->setText(_("Add user group information"));
  dialog.SetMode(0);
  if (dialog.exec() != QDialog::Accepted && dialog.Added) ReloadTree();
}

void TframUser::pmmSetGroupClick() {
  QTreeWidgetItem* node = SelectedGroupNode();
  if (!node) {
    HintBox(_("Please select user group node."));
    return;
  }
  // Reached only for a group with a stored row; the dialog receives its id and current name.
  if (!IsStoredGroupNode(node)) return;  // the built-in groups have no name to change
  const auto group = node->data(0, NodeDataRole).value<TUserGrp>();
  TfrmUserGrpSet dialog(this, this);
  dialog.lblHint->setText(_("Modify user group information"));
  dialog.SetMode(1);
  dialog.GroupId = group.UGrpId;
  dialog.edtUGrpName->setText(group.UGrpName);
  dialog.exec();
}

void TframUser::pmmSetUsersClick() {
  QTreeWidgetItem* node = SelectedGroupNode();
  // Nothing happens without a group node or for "Ungrouped Users".
  if (!node || NodeGroupId(node) == 0) return;
  TfrmEditUseGrp dialog(node->data(0, NodeDataRole).value<TUserGrp>(), this, this);
  dialog.exec();
}

void TframUser::pmmDelGroupClick() {
  QTreeWidgetItem* node = SelectedGroupNode();
  if (!node) {
    HintBox(_("Please select user group node."));
    return;
  }
  try {
    TUGroupOperater groups;
    const int id = NodeGroupId(node);
    // A group that still has users is refused before the confirmation is asked.
    if (groups.GroupHasUsers(id)) {
      HintBox(_("This group can not be deleted, because has users already."));
      return;
    }
    if (!HintYesNo(_("Are you sure delete current user group?"))) return;
    groups.DeleteGroup(id);
    ReloadTree();
  } catch (const std::exception&) {
    HintBox(_("The delete operation error."));
  }
}

// ---- users ----------------------------------------------------------------------------------

void TframUser::pmmNewUserClick() {
  TfrmUserSet dialog(this, this);
  // A search result belongs to no group shown: propose "Ungrouped Users" then.
  int group = NodeGroupId(tvUser->currentItem());
  if (group == kSearchResultGroup) group = 0;
  dialog.OpenForAdd(group);
  dialog.exec();
}

// Reads the user again by its key. When the user is gone or the read fails, a hint is shown and
// the tree is reloaded, which deletes the node, so callers must stop when false is returned.
bool TframUser::StoredUserOf(const QTreeWidgetItem* node, TUserInfo& user) {
  try {
    if (TUserOperater().LoadUser(NodeUser(node).UKey, user)) return true;
    HintBox(_("This user no longer exists."));
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
  }
  ReloadTree();
  return false;
}

void TframUser::pmmSetUserClick() {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) {
    HintBox(_("Please select user node."));
    return;
  }
  // The dialog edits, and compares its changes with, the user as stored.
  TUserInfo user;
  if (!StoredUserOf(node, user)) return;
  TfrmUserSet dialog(this, this);
  dialog.OpenForModify(user);
  dialog.exec();
}

void TframUser::pmmDelUserClick() {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) {
    HintBox(_("Please select user node."));
    return;
  }
  // Copied out because the node is deleted further down.
  const TUserInfo user = NodeUser(node);
  try {
    TUserOperater users;
    if (users.UserHasCard(user.UKey)) {
      HintBox(_("Could not delete a user with card."));
      return;
    }
    if (!HintYesNo(_("Are you sure delete current user?"))) return;
    TRegUserOperater regs;
    // Commit runs only when queueing the revocations, deleting the user and removing its
    // registrations have all succeeded.
    TTransactionGuard transaction;
    // The controllers still hold the user's entries: they go at the next synchronisation.
    regs.QueueUserEntries(user.UKey, TRevocationReason::UserDeleted);
    users.DeleteUser(user.UKey);
    if (users.UserHasAuthorizations(user.UKey)) regs.DeleteUserRegs(user.UKey);
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(_("The delete operation error."));
    return;
  }
  TfrmUserInfo::UserChanged(user.UKey);  // its card closes
  // Only the node is removed, without a reload. LastUserNode may have pointed at it, and the
  // parent becomes current before the counts are updated.
  QTreeWidgetItem* group = node->parent();
  delete node;
  LastUserNode = nullptr;
  tvUser->setCurrentItem(group);
  UpdateGroupCount(tvUser);
}

void TframUser::pmmAuthorizeClick() {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) {
    HintBox(_("Please select user node."));
    return;
  }
  TUserInfo user;
  if (!StoredUserOf(node, user)) return;
  TfrmRegist dialog(user, this);
  if (dialog.exec() == QDialog::Accepted) TfrmUserInfo::UserChanged(user.UKey);
}

// Shared by delete and reclaim. The card is checked on the stored user, not on the node's copy,
// and a blank card ends with a hint.
void TframUser::TakeCardAway(bool reclaim) {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) return;
  TUserInfo user;
  if (!StoredUserOf(node, user)) return;
  if (user.UCard.trimmed().isEmpty()) {
    HintBox(_("No card exist."));
    return;
  }
  if (!HintYesNo(reclaim ? _("Are you sure reclaim card?") : _("Are you sure delete card?")))
    return;
  try {
    TUserOperater users;
    TRegUserOperater regs;
    TTransactionGuard transaction;
    regs.QueueCardDeletes(
        user.UKey, reclaim ? TRevocationReason::CardReclaimed : TRevocationReason::CardDeleted);
    if (reclaim)
      users.ReclaimUserCard(user.UKey);
    else
      users.ClearUserCard(user.UKey);
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(reclaim ? _("The reclaim operation error.") : _("The delete operation error."));
    return;
  }
  user.UCard.clear();
  // The node gets the stored user with its card cleared, so the next menu action sees no card.
  node->setData(0, NodeDataRole, QVariant::fromValue(user));
  TfrmUserInfo::UserChanged(user.UKey);
}

void TframUser::pmmDelCardClick() {
  TakeCardAway(false);
}

void TframUser::pmmReclaimCardClick() {
  TakeCardAway(true);
}

void TframUser::CopyToGroupClick(int groupId) {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) return;
  try {
    // Only the fields listed below are carried into the copy; every other field keeps its default.
    const TUserInfo source = NodeUser(node);
    TUserInfo copy;
    copy.UKey = source.UKey;
    copy.UGrpId = source.UGrpId;
    copy.UID = source.UID;
    copy.UName = source.UName;
    copy.UFName = source.UFName;
    copy.ULName = source.ULName;
    copy.UCard = source.UCard;
    copy.UPSW = source.UPSW;
    copy.USex = source.USex;
    copy.UInvalidate = source.UInvalidate;
    copy.UTel = source.UTel;
    copy.URemark = source.URemark;
    TfrmCopyUser dialog(copy, groupId, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The node is added for the dialog's SourceUser, and the counts change only when AddUserNode
    // reports a node added.
    if (AddUserNode(tvUser, groupId, dialog.SourceUser)) UpdateGroupCount(tvUser);
  } catch (const std::exception&) {
  }
}

void TframUser::MoveToGroupClick(int groupId) {
  QTreeWidgetItem* node = SelectedUserNode();
  if (!node) return;
  try {
    const TUserInfo listed = NodeUser(node);
    // Moving to the user's own group does nothing.
    if (listed.UGrpId == groupId) return;
    TUserOperater users;
    users.SetUserGroup(listed.UKey, groupId);
    // Read back after the change, so the new node shows the stored data.
    TUserInfo user;
    if (!users.LoadUser(listed.UKey, user)) {  // deleted meanwhile
      ReloadTree();
      return;
    }
    QTreeWidgetItem* oldGroup = node->parent();
    // The old node goes first and the counts are updated, then the user is added to the target
    // group and the counts are updated again.
    delete node;
    LastUserNode = nullptr;
    tvUser->setCurrentItem(oldGroup);
    UpdateGroupCount(tvUser);
    if (AddUserNode(tvUser, groupId, user)) UpdateGroupCount(tvUser);
  } catch (const std::exception&) {
  }
}

bool TframUser::CanDrag(const QTreeWidgetItem* node) const {
  return IsUserNode(node) && NodeGroupId(node) != kSearchResultGroup;
}

void TframUser::DropUserOn(QTreeWidgetItem* target) {
  // The dragged user is LastUserNode, not the drop target; the target only supplies the group.
  if (!tvUser->currentItem() || !target || !LastUserNode) return;
  const TUserInfo user = NodeUser(LastUserNode);
  try {
    const int groupId = NodeGroupId(target);
    // A drop on the search result stores nothing, and errors are ignored, but the tree is reloaded
    // in every case and the user is found again by UID.
    if (groupId != kSearchResultGroup) TUserOperater().SetUserGroup(user.UKey, groupId);
  } catch (const std::exception&) {
  }
  ReloadTree();
  SelectNodeByText(user.UID);
}

// ---- toolbar and card windows ---------------------------------------------------------------

// Card issuing opens here (then ReloadTree when it ends with OK).
void TframUser::tlbbIssueCardClick() {
  if (!ClaimLine()) return;  // the monitor keeps the line
  TfrmIssueCard dialog(this);
  dialog.exec();
  // Reloads only when the dialog reports completion with OK.
  if (dialog.OkCompleted()) ReloadTree();
}

// The user card window of a user node opens here; any other node closes an open one.
void TframUser::tvUserDblClick(QTreeWidgetItem* node) {
  // Any open info windows are closed first; then a user node opens its card, and any other node
  // closes the open card.
  if (TInfoWindows* infoWindows = TInfoWindows::Instance()) infoWindows->Close();
  if (IsUserNode(node))
    TfrmUserInfo::OpenFor(NodeUser(node), tvUser);
  else
    TfrmUserInfo::CloseCurrent();
}

void TframUser::tlbbAuthorizationClick() {
  // The authorization dialog runs modally on the page.
  TfrmAuthorization dialog(this);
  dialog.exec();
}
