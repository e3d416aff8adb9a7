// The card issue dialog: hands waiting cards to users who have none, several at a time, and
// can fill the waiting list by reading the cards presented at one door's reader meanwhile.
// The card reading is TCardReadEngine; the dialog is its host and keeps painting while it runs.
#pragma once

#include <vector>

#include "device/CardRead.h"
#include "device/DeviceFrm.h"
#include "model/m_Door.h"

class QComboBox;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmIssueCard : public TfrmDeviceBase, public ICardReadSink {
  Q_OBJECT

 public:
  // Columns of the waiting list.
  enum { kCardNo = 0, kCreateTime = 1, kUserName = 2 };

  explicit TfrmIssueCard(QWidget* parent = nullptr);
  ~TfrmIssueCard() override;

  QLabel* Label1;
  QTreeWidget* tvUser;  // groups (image 0) with their card-less users (image 1)
  QToolButton* btnAdd;
  QToolButton* btnDel;
  QLabel* Label2;
  QTreeWidget* lvWaitingCard;
  QMenu* pmCard;
  QAction* pmmDelete;
  QLabel* Doors;
  QComboBox* cmbDoors;  // item i shows DoorList()[i]
  QPushButton* sbStart;
  QPushButton* sbStop;

  const std::vector<TDoor>& DoorList() const { return doors; }
  bool SortAscending() const { return sortAscending; }
  bool Issuing() const { return issuing; }
  // True once OK has stored assignments: the user page then reloads its tree.
  bool OkCompleted() const { return okCompleted; }

  void FormActivate();
  // Reads the waiting list anew in the current order. Assignments of rows still listed stay;
  // the users of rows gone go back into the tree.
  void LoadWaitingCards();
  // Makes the waiting list's first row of `card` the current one (the monitor opens the dialog
  // for a card just seen at a door).
  void SelectWaitingCard(const QString& card);

  // ICardReadSink: a card read at the door is on the waiting list now.
  void CardListed(const QString& card, const QDateTime& time) override;
  // IDeviceLoopHost: "S&top Issue", Esc or closing the dialog asked to stop.
  bool StopRequested() override;

 public slots:
  void btnAddClick();
  void btnDelClick();
  void pmmDeleteClick();
  void lvWaitingCardColumnClick(int column);
  void sbStartClick();
  void sbStopClick();
  void btnOKClick() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FormCreate();
  void LoadUserTree();
  void LoadDoors();
  void SetIssuing(bool on);
  // Puts the user back into the tree under its group; nothing when the group is not shown.
  void ReturnUserNode(QTreeWidgetItem* row);
  bool IsAssigned(const QTreeWidgetItem* row) const;
  void SelectRowAfter(QTreeWidgetItem* row);

  std::vector<TDoor> doors;
  bool sortAscending = false;
  bool stopRequested = false;
  bool issuing = false;
  bool activated = false;
  bool okCompleted = false;
};
