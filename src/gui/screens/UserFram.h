// The user page: a tree of user groups and users with a search box, two toolbar buttons and
// the "Expiring" filter (users whose validity ends within the chosen days, and expired users
// whose entries may still be on a controller first),
// the page's help view, and the context menus of groups and users. The tree's dynamic property
// "Tag" is 1 while the program itself writes the search box, so that the box's change handler
// leaves that change alone.
#pragma once

#include <QFrame>

#include "model/m_UserInfo.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class THelpView;

class TframUser : public QFrame {
  Q_OBJECT

 public:
  explicit TframUser(QWidget* parent = nullptr);

  QFrame* plM;
  QLabel* imgBand;
  QLineEdit* edtSearch;
  QToolButton* tlbbIssueCard;
  QToolButton* tlbbAuthorization;
  QToolButton* tlbbExpiring;  // checkable: the tree shows the expiring users only
  QSpinBox* spExpiringDays;
  QTreeWidget* tvUser;
  THelpView* wbUser;

  QMenu* pmUserGrp;
  QAction* pmmSetGroup;
  QAction* pmmSetUsers;
  QAction* pmmDelGroup;
  QAction* pmmDivide;
  QAction* pmmAddGroup;
  QAction* pmmAddUser;
  QAction* pmmImportUsers;
  QAction* pmmExportUsers;

  QMenu* pmUser;
  QAction* pmmNewUser;
  QAction* pmmSetUser;
  QAction* pmmDelUser;
  QAction* pmmAuthorize;
  QAction* pmmDelCard;
  QAction* pmmReclaimCard;
  QMenu* pmmCopyUser;
  QMenu* pmmMoveUser;

  // The last user node that became selected: the node a drag moves.
  QTreeWidgetItem* LastUserNode = nullptr;
  // Makes LoadTree expand the group nodes.
  bool ExpandAll = false;

  // Fills the tree: the expiring users while "Expiring" is down, else filtered when the search
  // box holds a search.
  void LoadTree(QLineEdit* search);
  // The full tree, all groups collapsed, the search box showing "Search ...".
  void ReloadTree();
  // The current search again, or the full tree with every group expanded.
  void RefreshTree();
  void SelectNodeByText(const QString& text);

  // The selected node as a group node (nullptr when a user node or nothing is selected).
  QTreeWidgetItem* SelectedGroupNode() const;
  QTreeWidgetItem* SelectedUserNode() const;
  // Prepares the group menu for the selected group node (items of stored groups only).
  void PreparepmUserGrp();
  // Rebuilds the copy and move submenus: each group, then "Ungrouped Users".
  void pmUserPopup();
  // Only users can be dragged, and not out of the search results.
  bool CanDrag(const QTreeWidgetItem* node) const;
  // Moves the user of LastUserNode into the group of `target` (a group or user node).
  void DropUserOn(QTreeWidgetItem* target);

 public slots:
  void edtSearchChange();
  void tlbbExpiringClick();
  void pmmAddGroupClick();
  void pmmSetGroupClick();
  void pmmSetUsersClick();
  void pmmDelGroupClick();
  // "Import users": the import dialog; the tree shows what it stored.
  void pmmImportUsersClick();
  void pmmExportUsersClick();
  void pmmNewUserClick();
  void pmmSetUserClick();
  void pmmDelUserClick();
  void pmmAuthorizeClick();
  void pmmDelCardClick();
  void pmmReclaimCardClick();
  void CopyToGroupClick(int groupId);
  void MoveToGroupClick(int groupId);
  // Card issuing (F3), the user card window (double click): hooks of the card windows.
  void tlbbIssueCardClick();
  void tvUserDblClick(QTreeWidgetItem* node);
  void tlbbAuthorizationClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TakeCardAway(bool reclaim);
  // The node's user as stored now (the tree's copy may be older); false, after saying so and
  // reloading the tree, when the user is gone or cannot be read.
  bool StoredUserOf(const QTreeWidgetItem* node, TUserInfo& user);
  void WriteSearchSuppressed(const QString& text);
  void HandleFunctionKey(int key);
};

// The record a user node carries.
TUserInfo NodeUser(const QTreeWidgetItem* node);
