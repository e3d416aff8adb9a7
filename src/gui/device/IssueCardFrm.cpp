/*
 * Builds the card issue dialog and runs it: the left tree lists card-less users under their
 * groups, the right list holds the waiting cards, and the arrow buttons move a user onto the
 * selected waiting row and back. An assignment exists only in the row itself, as the TUserInfo
 * stored in the user-name column's data, and nothing reaches the database until OK. Start Issue
 * runs TCardReadEngine for the chosen door synchronously. Each card it lists reloads the waiting
 * list, and the reload keeps the assignments. The `issuing` flag blocks editing while reading.
 * `stopRequested` is how the stop button, Esc and closing the dialog tell the engine to end.
 */
#include "device/IssueCardFrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <map>

#include "app/FormTranslation.h"
#include "app/Pictures.h"
#include "app/bll_TreeView.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "device/ListColumns.h"
#include "device/UserInfoFrm.h"
#include "model/bll_Card.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "model/bll_door.h"
#include "model/m_CardInfo.h"
#include "model/m_UserInfo.h"

namespace {

// The buttons show only an arrow, so the caption is used as both the tooltip and the accessible
// name.
QToolButton* ArrowButton(Qt::ArrowType arrow, const char* name, const QString& caption,
                         QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setArrowType(arrow);
  button->setFixedSize(36, 30);
  button->setToolTip(caption);
  button->setAccessibleName(caption);
  return button;
}

// The picture in one colour: the user picture is white, drawn for the dark title bands.
QPixmap Tinted(const QPixmap& picture, const QColor& colour) {
  // SourceIn keeps the picture's alpha and replaces every visible pixel with `colour`, so the
  // white user picture becomes a teal shape of the same outline.
  QPixmap tinted = picture;
  QPainter painter(&tinted);
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(tinted.rect(), colour);
  return tinted;
}

// Top-level nodes are groups and only their children are users; a null node counts as no user.
bool IsUserNode(const QTreeWidgetItem* node) {
  return node && node->parent();
}

QTreeWidgetItem* FirstUserNode(QTreeWidget* tree) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (IsUserNode(*it)) return *it;
  return nullptr;
}

// The first user node after `node` in tree order, across groups.
QTreeWidgetItem* NextUserNode(QTreeWidgetItem* node) {
  // The iterator starts on `node` itself, so it is advanced once before testing. The result is
  // null when `node` is the last user in the tree.
  QTreeWidgetItemIterator it(node);
  for (++it; *it; ++it)
    if (IsUserNode(*it)) return *it;
  return nullptr;
}

// The whole TUserInfo goes into NodeDataRole so that btnAddClick can copy it unchanged into a
// waiting row; the text is "Name (UID)".
QTreeWidgetItem* AddUserChild(QTreeWidgetItem* group, const TUserInfo& user) {
  auto* node = new QTreeWidgetItem(group);
  node->setText(0, user.UName + QStringLiteral(" (") + user.UID + QStringLiteral(")"));
  node->setData(0, UserIdRole, user.UID);
  node->setData(0, NodeDataRole, QVariant::fromValue(user));
  SetNodeImages(node, 1, 1);
  return node;
}

// The card is kept in the card-number column's UserRole, and the assigned user in the user-name
// column's UserRole, where its presence marks the row as assigned.
TCardInfo CardOf(const QTreeWidgetItem* row) {
  return row->data(TfrmIssueCard::kCardNo, Qt::UserRole).value<TCardInfo>();
}

TUserInfo UserOf(const QTreeWidgetItem* row) {
  return row->data(TfrmIssueCard::kUserName, Qt::UserRole).value<TUserInfo>();
}

}  // namespace

TfrmIssueCard::TfrmIssueCard(QWidget* parent) : TfrmDeviceBase(parent) {
  setObjectName(QStringLiteral("frmIssueCard"));
  setWindowTitle(N_("Add "));
  lblHint->setText(N_("Issue user with the card"));

  auto* grid = new QGridLayout(pnlInfo);
  grid->setContentsMargins(16, 10, 16, 10);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(4);

  Label1 = new QLabel(N_("User list of no card"), pnlInfo);
  Label1->setObjectName(QStringLiteral("Label1"));
  grid->addWidget(Label1, 0, 0);
  tvUser = new QTreeWidget(pnlInfo);
  tvUser->setObjectName(QStringLiteral("tvUser"));
  tvUser->setHeaderHidden(true);
  tvUser->setRootIsDecorated(true);
  tvUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvUser->setIndentation(16);
  KeepSelectionVisible(tvUser);
  const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
  const QIcon userIcon(Tinted(Picture(QStringLiteral("show_user.png")), QColor(0, 128, 128)));
  SetTreeImages(tvUser, {groupIcon, userIcon, userIcon});
  Label1->setBuddy(tvUser);
  grid->addWidget(tvUser, 1, 0);

  auto* arrows = new QVBoxLayout;
  arrows->addStretch(1);
  btnAdd = ArrowButton(Qt::RightArrow, "btnAdd", N_("Give the card to the user"), pnlInfo);
  arrows->addWidget(btnAdd);
  btnDel = ArrowButton(Qt::LeftArrow, "btnDel", N_("Take the card back"), pnlInfo);
  arrows->addWidget(btnDel);
  arrows->addStretch(1);
  grid->addLayout(arrows, 1, 1);

  Label2 = new QLabel(N_("Waiting card list"), pnlInfo);
  Label2->setObjectName(QStringLiteral("Label2"));
  grid->addWidget(Label2, 0, 2);
  lvWaitingCard = new QTreeWidget(pnlInfo);
  lvWaitingCard->setObjectName(QStringLiteral("lvWaitingCard"));
  lvWaitingCard->setRootIsDecorated(false);
  lvWaitingCard->setItemsExpandable(false);
  lvWaitingCard->setUniformRowHeights(true);
  lvWaitingCard->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvWaitingCard->setSelectionMode(QAbstractItemView::SingleSelection);
  lvWaitingCard->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvWaitingCard->setAllColumnsShowFocus(true);
  lvWaitingCard->setHeaderLabels({N_("Card No"), N_("Create Time"), N_("User Name")});
  lvWaitingCard->header()->setSectionsClickable(true);
  lvWaitingCard->header()->setStretchLastSection(true);
  lvWaitingCard->setColumnWidth(kCardNo, 78);
  // Wide enough for a whole time stamp in the font in use.
  lvWaitingCard->setColumnWidth(kCreateTime,
                                qMax(130, lvWaitingCard->fontMetrics().horizontalAdvance(
                                              QStringLiteral("0000-00-00 00:00:00")) +
                                              16));
  lvWaitingCard->setContextMenuPolicy(Qt::CustomContextMenu);
  KeepSelectionVisible(lvWaitingCard);
  Label2->setBuddy(lvWaitingCard);
  grid->addWidget(lvWaitingCard, 1, 2);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(2, 3);

  pmCard = new QMenu(this);
  pmCard->setObjectName(QStringLiteral("pmCard"));
  pmmDelete = pmCard->addAction(N_("delete waiting card"));
  pmmDelete->setObjectName(QStringLiteral("pmmDelete"));

  // The door box and the two issue buttons stand in the bottom band, before OK and Cancel.
  Doors = new QLabel(N_("Doors"), Panel1);
  Doors->setObjectName(QStringLiteral("Doors"));
  cmbDoors = new QComboBox(Panel1);
  cmbDoors->setObjectName(QStringLiteral("cmbDoors"));
  cmbDoors->setMinimumWidth(150);
  Doors->setBuddy(cmbDoors);
  sbStart = new QPushButton(N_("&Start Issue"), Panel1);
  sbStart->setObjectName(QStringLiteral("sbStart"));
  sbStop = new QPushButton(N_("S&top Issue"), Panel1);
  sbStop->setObjectName(QStringLiteral("sbStop"));
  ButtonRow()->insertWidget(0, Doors);
  ButtonRow()->insertWidget(1, cmbDoors);
  ButtonRow()->insertWidget(2, sbStart);
  ButtonRow()->insertWidget(3, sbStop);
  ButtonRow()->setSpacing(10);

  setTabOrder(tvUser, btnAdd);
  setTabOrder(btnAdd, btnDel);
  setTabOrder(btnDel, lvWaitingCard);
  setTabOrder(lvWaitingCard, cmbDoors);
  setTabOrder(cmbDoors, sbStart);
  setTabOrder(sbStart, sbStop);
  setTabOrder(sbStop, btnOK);
  setTabOrder(btnOK, btnCancel);

  connect(btnAdd, &QToolButton::clicked, this, &TfrmIssueCard::btnAddClick);
  connect(btnDel, &QToolButton::clicked, this, &TfrmIssueCard::btnDelClick);
  connect(pmmDelete, &QAction::triggered, this, &TfrmIssueCard::pmmDeleteClick);
  // No menu while a reading runs, because the list is being reloaded under it.
  connect(lvWaitingCard, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    if (!issuing) pmCard->popup(lvWaitingCard->viewport()->mapToGlobal(at));
  });
  connect(lvWaitingCard->header(), &QHeaderView::sectionClicked, this,
          &TfrmIssueCard::lvWaitingCardColumnClick);
  connect(sbStart, &QPushButton::clicked, this, &TfrmIssueCard::sbStartClick);
  connect(sbStop, &QPushButton::clicked, this, &TfrmIssueCard::sbStopClick);
  // The filters turn Right, Left and Delete in these two views into the add, remove and delete
  // actions.
  tvUser->installEventFilter(this);
  lvWaitingCard->installEventFilter(this);

  FormCreate();
  SetClientSize(680, 440);
}

TfrmIssueCard::~TfrmIssueCard() = default;

void TfrmIssueCard::FormCreate() {
  TfrmDeviceBase::FormCreate();
  FitColumnsToHeaders(lvWaitingCard);
  // Each load has its own try, so a failure in one still lets the others fill their parts of the
  // dialog.
  try {
    LoadUserTree();
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
  }
  sortAscending = false;
  try {
    LoadWaitingCards();
  } catch (const std::exception&) {
    HintBox(_("Load waiting card information error."));
  }
  try {
    LoadDoors();
  } catch (const std::exception&) {
    HintBox(_("Get door list error."));
  }
  // No reading runs yet, so only Start can be pressed.
  sbStop->setEnabled(false);
  try {
    LoadCurrentComPort();
  } catch (const std::exception&) {
    // On failure the port number falls back to 0, which is what done() later passes to ClosePort.
    CurrentComPort = 0;
    HintBox(_("Get current serial port error."));
  }
}

void TfrmIssueCard::LoadUserTree() {
  tvUser->clear();
  TUserOperater users;
  bool ungrouped = false;
  for (const TUserGrp& group : TUGroupOperater().GetCardlessUserGroups()) {
    // Group 0 is skipped here and appended after the loop, so the ungrouped users always form the
    // last node. That node is expanded, while the named groups stay collapsed.
    if (group.UGrpId == 0) {
      ungrouped = true;
      continue;
    }
    auto* node = new QTreeWidgetItem(tvUser, {group.UGrpName});
    node->setData(0, GroupIdRole, group.UGrpId);
    SetNodeImages(node, 0, 0);
    for (const TUserInfo& user : users.GetCardlessUsersOfGroup(group.UGrpId))
      AddUserChild(node, user);
  }
  if (ungrouped) {
    auto* node = new QTreeWidgetItem(tvUser, {UngroupedUserGroup().UGrpName});
    node->setData(0, GroupIdRole, 0);
    SetNodeImages(node, 0, 0);
    for (const TUserInfo& user : users.GetCardlessUsersOfGroup(0)) AddUserChild(node, user);
    node->setExpanded(true);
  }
}

void TfrmIssueCard::LoadWaitingCards() {
  // The assignments made so far, by waiting-card row, survive the reload.
  std::map<int, TUserInfo> assigned;
  std::vector<QTreeWidgetItem*> assignedRows;
  int selectedId = -1;
  for (int i = 0; i < lvWaitingCard->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvWaitingCard->topLevelItem(i);
    if (IsAssigned(row)) {
      assigned[CardOf(row).Id] = UserOf(row);
      assignedRows.push_back(row);
    }
  }
  if (QTreeWidgetItem* current = lvWaitingCard->currentItem()) selectedId = CardOf(current).Id;

  const std::vector<TCardInfo> cards = TCardOperater().GetWaitingCards(sortAscending);
  std::map<int, bool> listed;
  for (const TCardInfo& card : cards) listed[card.Id] = true;
  // The users of rows that are gone (their card went to someone else) go back into the tree.
  for (QTreeWidgetItem* row : assignedRows)
    if (!listed.count(CardOf(row).Id)) ReturnUserNode(row);

  lvWaitingCard->clear();
  QTreeWidgetItem* select = nullptr;
  for (const TCardInfo& card : cards) {
    auto* row = new QTreeWidgetItem(lvWaitingCard, {card.CardNo, card.IssueTime});
    row->setData(kCardNo, Qt::UserRole, QVariant::fromValue(card));
    const auto user = assigned.find(card.Id);
    if (user != assigned.end()) {
      row->setText(kUserName, user->second.UName + QStringLiteral(" (") + user->second.UID +
                                  QStringLiteral(")"));
      row->setData(kUserName, Qt::UserRole, QVariant::fromValue(user->second));
    }
    // The selection follows the card id across the reload. If that card is gone, and only once the
    // dialog has been activated, the first row is chosen.
    if (card.Id == selectedId) select = row;
  }
  if (!select && activated) select = lvWaitingCard->topLevelItem(0);
  if (select) lvWaitingCard->setCurrentItem(select);
}

// Compares the card-number column's text, and stops at the first match; with no match the
// selection is left as it was.
void TfrmIssueCard::SelectWaitingCard(const QString& card) {
  for (int i = 0; i < lvWaitingCard->topLevelItemCount(); ++i) {
    if (lvWaitingCard->topLevelItem(i)->text(kCardNo) == card) {
      lvWaitingCard->setCurrentItem(lvWaitingCard->topLevelItem(i));
      return;
    }
  }
}

// `doors` keeps the same order as the combo items, so sbStartClick can map the combo index
// straight to a door's DeviceId.
void TfrmIssueCard::LoadDoors() {
  doors = TDoorOp().GetDoors();
  cmbDoors->clear();
  for (const TDoor& door : doors)
    cmbDoors->addItem(door.DName + QStringLiteral("(") + QString::number(door.DeviceId) +
                      QStringLiteral(")"));
  if (!doors.empty()) cmbDoors->setCurrentIndex(0);
}

void TfrmIssueCard::FormActivate() {
  activated = true;
  int nodes = 0;
  // The first user is preselected only when the tree holds more than one node; FirstUserNode can
  // still return null when no user exists.
  for (QTreeWidgetItemIterator it(tvUser); *it; ++it) ++nodes;
  if (nodes > 1) {
    if (QTreeWidgetItem* first = FirstUserNode(tvUser)) tvUser->setCurrentItem(first);
  }
  if (lvWaitingCard->topLevelItemCount() > 0 && !lvWaitingCard->currentItem())
    lvWaitingCard->setCurrentItem(lvWaitingCard->topLevelItem(0));
}

void TfrmIssueCard::showEvent(QShowEvent* event) {
  TfrmDeviceBase::showEvent(event);
  // Only a show made by the program, not one from the window system, starts the wizard, and only
  // once.
  if (!event->spontaneous() && !activated) FormActivate();
}

bool TfrmIssueCard::IsAssigned(const QTreeWidgetItem* row) const {
  return row && row->data(kUserName, Qt::UserRole).isValid();
}

void TfrmIssueCard::SelectRowAfter(QTreeWidgetItem* row) {
  const int count = lvWaitingCard->topLevelItemCount();
  if (count == 0) return;
  // The selection wraps around: with 3 rows, the row at index 2 passes the selection to index
  // (2+1)%3 = 0.
  const int next = (lvWaitingCard->indexOfTopLevelItem(row) + 1) % count;
  row->setSelected(false);
  lvWaitingCard->setCurrentItem(lvWaitingCard->topLevelItem(next));
}

void TfrmIssueCard::btnAddClick() {
  if (issuing) return;
  QTreeWidgetItem* node = tvUser->currentItem();
  QTreeWidgetItem* row = lvWaitingCard->currentItem();
  // An assignment needs a user node, and a waiting row that is both selected and still free;
  // anything else does nothing.
  if (!IsUserNode(node) || !row || !row->isSelected() || IsAssigned(row)) return;
  row->setText(kUserName, node->text(0));
  row->setData(kUserName, Qt::UserRole, node->data(0, NodeDataRole));
  // The next user is found before the node is deleted, because the search starts from that node.
  // Deleting the node keeps one user from being put on two rows.
  QTreeWidgetItem* next = NextUserNode(node);
  delete node;
  if (!next) next = FirstUserNode(tvUser);
  if (next) tvUser->setCurrentItem(next);
  SelectRowAfter(row);
}

void TfrmIssueCard::ReturnUserNode(QTreeWidgetItem* row) {
  const TUserInfo user = UserOf(row);
  if (QTreeWidgetItem* group = FindGroupNode(tvUser, user.UGrpId)) AddUserChild(group, user);
}

void TfrmIssueCard::btnDelClick() {
  if (issuing) return;
  QTreeWidgetItem* row = lvWaitingCard->currentItem();
  // Only an assigned, selected row can be emptied; its user goes back into the tree and the row
  // becomes free again.
  if (!row || !row->isSelected() || !IsAssigned(row)) return;
  ReturnUserNode(row);
  row->setText(kUserName, QString());
  row->setData(kUserName, Qt::UserRole, QVariant());
  SelectRowAfter(row);
}

void TfrmIssueCard::pmmDeleteClick() {
  if (issuing) return;
  setEnabled(false);
  try {
    QTreeWidgetItem* row = lvWaitingCard->currentItem();
    // Unlike an assignment, this deletion goes to the database at once. The dialog is disabled
    // while the question and the write run.
    if (row && row->isSelected() && HintYesNo(_("Are you sure delete?"))) {
      TCardOperater().DeleteWaitingCard(CardOf(row).Id);
      // An assigned row's user would otherwise vanish from both views, so the user is put back
      // into the tree before the row is deleted.
      if (IsAssigned(row)) ReturnUserNode(row);
      delete row;
      repaint();
    }
  } catch (const std::exception&) {
    HintBox(_("Delete waiting card information error."));
  }
  setEnabled(true);
}

void TfrmIssueCard::lvWaitingCardColumnClick(int column) {
  // Only the Create Time header sorts. Each click flips the order and reloads from the database,
  // and LoadWaitingCards keeps the assignments.
  if (column != kCreateTime) return;
  sortAscending = !sortAscending;
  try {
    LoadWaitingCards();
  } catch (const std::exception&) {
    HintBox(_("Load waiting card information error."));
  }
}

bool TfrmIssueCard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Right is taken only on a user node, so on a group it still expands the node as usual.
    if (watched == tvUser && key == Qt::Key_Right && IsUserNode(tvUser->currentItem())) {
      btnAddClick();
      return true;
    }
    if (watched == lvWaitingCard && key == Qt::Key_Left) {
      btnDelClick();
      return true;
    }
    if (watched == lvWaitingCard && key == Qt::Key_Delete) {
      pmmDeleteClick();
      return true;
    }
    // While issuing, this filter is installed on the whole application, so Esc pressed in any
    // widget of this modal dialog becomes a stop request.
    if (issuing && key == Qt::Key_Escape && QApplication::activeModalWidget() == this) {
      stopRequested = true;  // a stop request, not the dialog's cancel
      return true;
    }
  }
  return TfrmDeviceBase::eventFilter(watched, event);
}

void TfrmIssueCard::SetIssuing(bool on) {
  issuing = on;
  sbStop->setEnabled(on);
  sbStart->setEnabled(!on);
  btnAdd->setEnabled(!on);
  btnDel->setEnabled(!on);
  btnOK->setEnabled(!on);
  btnCancel->setEnabled(!on);
  cmbDoors->setEnabled(!on);
  // While reading, only Stop stays usable; Cancel and OK are off, so the dialog cannot be closed
  // by its buttons.
  if (on) {
    qApp->installEventFilter(this);  // Esc anywhere in the dialog stops
    sbStop->setFocus();
  } else {
    qApp->removeEventFilter(this);
    sbStart->setFocus();
  }
}

void TfrmIssueCard::sbStartClick() {
  if (issuing) return;
  const int chosen = cmbDoors->currentIndex();
  // This also covers an empty door list, where currentIndex is -1.
  if (chosen < 0 || chosen >= static_cast<int>(doors.size())) {
    HintBox(_("Issue card error."));
    return;
  }
  SetIssuing(true);
  // Run returns only when the reading ends. Clearing the flag before and after keeps a stale
  // request from ending the next reading at once.
  stopRequested = false;
  TCardReadEngine(*this, *this).Run(doors[chosen].DeviceId);
  stopRequested = false;
  SetIssuing(false);
}

void TfrmIssueCard::sbStopClick() {
  if (!issuing) return;
  // The button disables itself at once, so repeated clicks add nothing until the engine sees the
  // request.
  sbStop->setEnabled(false);
  stopRequested = true;
}

bool TfrmIssueCard::StopRequested() {
  // Read and clear: each request is answered once.
  const bool stop = stopRequested;
  stopRequested = false;
  return stop;
}

void TfrmIssueCard::CardListed(const QString&, const QDateTime&) {
  LoadWaitingCards();
  // repaint paints the reloaded list right away, while the reading loop is still running.
  lvWaitingCard->repaint();
}

void TfrmIssueCard::btnOKClick() {
  // The base handler runs first, and nothing is stored while a reading is still running.
  TfrmDeviceBase::btnOKClick();
  if (issuing) return;
  bool someExist = false;
  bool someUserChanged = false;
  try {
    TCardOperater cards;
    TUserOperater users;
    TRegUserOperater regs;
    // `i` advances only for rows that stay. A stored row is deleted, so the next row moves into
    // index i. Example: rows [A assigned, B free]: A is stored and deleted, B is now at 0 and is
    // skipped, and the loop ends.
    for (int i = 0; i < lvWaitingCard->topLevelItemCount();) {
      QTreeWidgetItem* row = lvWaitingCard->topLevelItem(i);
      if (!IsAssigned(row)) {
        ++i;
        continue;
      }
      const TCardInfo card = CardOf(row);
      // A card that another user has taken meanwhile is marked "Exist" and left in the list.
      if (cards.CardUsedByOther(card.CardNo, -1)) {
        row->setText(kCreateTime, _("Exist"));
        someExist = true;
        ++i;
        continue;
      }
      const TUserInfo user = UserOf(row);
      {
        // The card and the removal of the user's card-less entries: both or neither.
        TTransactionGuard transaction;
        // The list is as it was when loaded: a user given a card or deleted since keeps what is
        // stored (overwriting a card would leave its entries on the controllers unrevoked).
        TUserInfo stored;
        // Only reads have happened on this path, so leaving the block without Commit writes
        // nothing for this row.
        if (!users.LoadUser(user.UKey, stored) || !stored.UCard.isEmpty()) {
          row->setText(kCreateTime, _("User changed"));
          someUserChanged = true;
          ++i;
          continue;
        }
        regs.QueueCardlessDeletes(user.UKey);
        users.SetUserCard(user.UKey, card.CardNo);
        cards.DeleteWaitingCard(card.Id);
        transaction.Commit();
      }
      // The change is announced only after the commit, so nothing is announced for a rolled-back
      // row.
      TfrmUserInfo::UserChanged(user.UKey);
      okCompleted = true;
      delete row;  // stored: a second OK must not store it again
    }
  } catch (const std::exception&) {
    // Rows stored before the error were already deleted from the list, so pressing OK again does
    // not store them twice.
    HintBox(_("Issue card error."));
    return;
  }
  // Marked rows stay in view so that the operator sees which cards went elsewhere and which
  // users changed.
  QStringList said;
  if (someExist)
    said << _("Cards marked \"Exist\" are held by other users now; the other cards were stored.");
  if (someUserChanged)
    said << _(
        "Rows marked \"User changed\" were not stored: their user got a card or was "
        "deleted meanwhile.");
  // The dialog closes only when every assignment was stored; otherwise it stays open on the marked
  // rows.
  if (said.isEmpty())
    accept();
  else
    HintBox(said.join(QLatin1Char('\n')));
}

void TfrmIssueCard::done(int result) {
  // The dialog stays open until the reading loop has seen the request; only then can a later close
  // go ahead.
  if (issuing) {  // the reading ends first; closing asks it to stop
    stopRequested = true;
    return;
  }
  // The serial port is closed before the dialog finishes.
  ClosePort(CurrentComPort);
  TfrmDeviceBase::done(result);
}
