// The door page: a tree of door groups and doors with a search box, and the page's help view.
// Group nodes carry a TDoorGrp (NodeDataRole; their id also in GroupIdRole), door nodes a
// TDoor. From the tree's menus the operator manages groups, starts the door wizard, deletes,
// copies and moves doors, and opens the floating door view.
#pragma once

#include <QFrame>
#include <QPointer>

#include "model/m_Door.h"
#include "model/m_DoorGrp.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TframDoor;
class TfrmShowDoor;
class THelpView;

class TframDoor : public QFrame {
  Q_OBJECT

 public:
  explicit TframDoor(QWidget* parent = nullptr);

  QFrame* plM;
  QLabel* imgBand;
  QLineEdit* edtSearch;
  QTreeWidget* tvDoor;
  THelpView* wbDoor;

  QMenu* popGroup;
  QAction* RenameDoorGroup;
  QAction* EditDoorGroup;
  QAction* DeleteDoorGroup;
  QAction* Divide;
  QAction* CreateNewGroup;
  QAction* CreateNewDoor;
  QMenu* popDoor;
  QAction* AddNewDoor1;
  QAction* EditDoorInfo1;
  QAction* DeleteDoor1;
  QMenu* CopyDoorto;
  QMenu* MoveDoorInfo;

  QAction* actNewGroup;
  QAction* actEditGroup;
  QAction* actSetGroup;
  QAction* actDelGroup;
  QAction* actNewDoor;
  QAction* actSetDoor;
  QAction* actDelDoor;
  QAction* actCopyDoor;
  QAction* actMoveDoor;

  // Rebuilds the normal view: every group with its doors and their count.
  void LoadDoorTree();
  // The page's refresh: the search view when the box holds a search, else the normal view.
  void edtSearchChange();
  // Selects the first node whose text before its first "(" is `name` (both trimmed).
  void SelectNodeByName(const QString& name);

  // Selects the node and readies the menu it gets: popDoor for a door, popGroup for a group
  // (rename, edit, delete only for a stored group); null for no node.
  QMenu* MenuFor(QTreeWidgetItem* node);
  // The floating door view, while it is open.
  TfrmShowDoor* ShowDoorWindow() const;

  // The record a node carries.
  static bool IsDoorNode(const QTreeWidgetItem* node);
  static TDoor DoorOf(const QTreeWidgetItem* node);
  static TDoorGrp GroupOf(const QTreeWidgetItem* node);

 public slots:
  void edtsearchEnter();
  void edtsearchExit();
  void tvDoorChange();
  void tvDoorDblClick();
  void popDoorPopup();
  // True when a drag from this tree may drop here; collapses the groups.
  bool tvDoorDragOver(QObject* source);
  // Moves the dragged door node to the group of `target`.
  void tvDoorDragDrop(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
  void wbDoorDocumentComplete();

  void actNewGroupExecute();
  void actEditGroupExecute();
  void actSetGroupExecute();
  void actDelGroupExecute();
  void actNewDoorExecute();
  void actSetDoorExecute();
  void actDelDoorExecute();
  // From an item of the copy / move submenus (its data is the target group id).
  void actCopyDoorExecute(QAction* item);
  void actMoveDoorExecute(QAction* item);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* Action(const QString& caption, const char* name);
  QTreeWidgetItem* AddGroupNode(const TDoorGrp& group);
  QTreeWidgetItem* AddDoorNode(QTreeWidgetItem* parent, const TDoor& door, bool bySerial);
  // Every node in tree order (a group, then its doors).
  QList<QTreeWidgetItem*> AllNodes() const;
  // The group of the selected top-level node; false when it is none ("Please select a door
  // group." when `complain`) or the built-in ungrouped or search node.
  bool SelectedStoredGroup(TDoorGrp& group, bool complain) const;
  // True when no removal waits for the door's controller (any waiting were sent meanwhile).
  bool RemovalsSentBeforeDeleting(const TDoor& door);

  int lastGroupId = -1;
  QTreeWidgetItem* lastDoorNode = nullptr;
  QPointer<TfrmShowDoor> showDoor;
  bool writingPrompt = false;  // the page itself writes the search box's prompt
};
