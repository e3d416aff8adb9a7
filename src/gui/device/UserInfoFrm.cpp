/*
 * Shows one user's record and door authorizations in a small card placed beside the main window,
 * with at most one card open at a time, tracked by currentCard. OpenFor replaces any earlier card,
 * ShowUser fills in the labels, and a program-initiated show runs FormShow to load the authority
 * rows. Check, Add and Delete each call Refresh first, which reloads the user and rows, keeps the
 * ticks by record id and closes the card when the user is gone. During Check, the card serves as
 * host of TAuthorityCheckEngine through Ask, Repaint, ProcessMessages and RowChecked.
 */
#include "device/UserInfoFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/InfoWindows.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_config.h"
#include "device/DeviceFrm.h"
#include "device/ListColumns.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "screens/AccessExplainFrm.h"
#include "screens/RegistFrm.h"

namespace {

// The QPointer becomes null when the card is deleted, and WA_DeleteOnClose deletes it on close.
// After that, Current returns null and the static calls do nothing.
QPointer<TfrmUserInfo> currentCard;

// The value labels show stored data, so they are selectable and kept out of translation.
QLabel* ValueLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  gw::KeepUntranslated(label);
  return label;
}

// Reads the TRegUser that FormShow stored in the kDoor cell of the row.
TRegUser RegOf(const QTreeWidgetItem* row) {
  return row->data(TfrmUserInfo::kDoor, Qt::UserRole).value<TRegUser>();
}

}  // namespace

TfrmUserInfo::TfrmUserInfo(QWidget* parent) : TfrmShowBase(parent) {
  setObjectName(QStringLiteral("frmUserInfo"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(N_("User Information"));
  lbl_title->setText(N_("User Information"));
  SpeedButton1 = sbClose;
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));

  auto* body = new QVBoxLayout(pnlBody);
  body->setContentsMargins(10, 8, 10, 8);
  body->setSpacing(4);
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(3);
  int line = 0;
  // Each call places a caption and value pair on grid row `line` and then advances it. The nine
  // calls fill rows 0 to 8, which leaves row 9 for Remark.
  auto addLine = [&](QLabel*& caption, const char* captionName, const QString& text, QLabel*& value,
                     const char* valueName) {
    caption = new QLabel(text, pnlBody);
    caption->setObjectName(QLatin1String(captionName));
    value = ValueLabel(valueName, pnlBody);
    caption->setBuddy(value);
    grid->addWidget(caption, line, 0);
    grid->addWidget(value, line, 1);
    ++line;
  };
  addLine(Label2, "Label2", N_("Serial Port"), lblSerialPort, "lblSerialPort");
  QFont bold = lblSerialPort->font();
  bold.setBold(true);
  lblSerialPort->setFont(bold);
  addLine(lblUID, "lblUID", N_("User ID"), lblTxtUID, "lblTxtUID");
  addLine(lblUName, "lblUName", N_("UserName"), lblTxtUName, "lblTxtUName");
  addLine(lblUCard, "lblUCard", N_("Card No"), lblTxtUCard, "lblTxtUCard");
  addLine(lblUSex, "lblUSex", N_("Sex"), lblTxtUsex, "lblTxtUsex");
  addLine(lblUInvalidate, "lblUInvalidate", N_("Useful Life"), lblTxtInvalidate,
          "lblTxtInvalidate");
  addLine(lblUTel, "lblUTel", N_("Telephone"), lblTxtUTel, "lblTxtUTel");
  // These captions start empty. ShowUser sets them from the configuration each time a user is
  // shown.
  addLine(lblUserDefine1, "lblUserDefine1", QString(), lblTxtUserDefine1, "lblTxtUserDefine1");
  addLine(lblUserDefine2, "lblUserDefine2", QString(), lblTxtUserDefine2, "lblTxtUserDefine2");
  // The free-field captions are the operator's own texts.
  gw::KeepUntranslated(lblUserDefine1);
  gw::KeepUntranslated(lblUserDefine2);
  lblURemark = new QLabel(N_("Remark"), pnlBody);
  lblURemark->setObjectName(QStringLiteral("lblURemark"));
  grid->addWidget(lblURemark, line, 0, Qt::AlignTop);
  Memo1 = new QPlainTextEdit(pnlBody);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFixedHeight(44);
  lblURemark->setBuddy(Memo1);
  grid->addWidget(Memo1, line, 1);
  grid->setColumnStretch(1, 1);
  body->addLayout(grid);

  User = new QLabel(N_("Authority  Information"), pnlBody);
  User->setObjectName(QStringLiteral("User"));
  User->setFont(bold);
  body->addWidget(User);
  lvAuthority = new QTreeWidget(pnlBody);
  lvAuthority->setObjectName(QStringLiteral("lvAuthority"));
  lvAuthority->setRootIsDecorated(false);
  lvAuthority->setItemsExpandable(false);
  lvAuthority->setUniformRowHeights(true);
  lvAuthority->setFrameShape(QFrame::NoFrame);
  lvAuthority->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvAuthority->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvAuthority->setHeaderLabels({N_("Door Authority"), N_("Status"), N_("Agrees")});
  lvAuthority->setColumnWidth(kDoor, 133);
  lvAuthority->setColumnWidth(kStatus, 70);
  lvAuthority->header()->setStretchLastSection(true);
  QPalette blue = lvAuthority->palette();
  blue.setColor(QPalette::Base, QColor(193, 217, 229));
  lvAuthority->setPalette(blue);
  KeepSelectionVisible(lvAuthority);
  User->setBuddy(lvAuthority);
  body->addWidget(lvAuthority, 1);

  chkAllAuth = new QCheckBox(N_("Select All"), pnlBody);
  chkAllAuth->setObjectName(QStringLiteral("chkAllAuth"));
  body->addWidget(chkAllAuth);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  buttons->addStretch(1);
  sbCheck = new QPushButton(N_("Check"), pnlBody);
  sbCheck->setObjectName(QStringLiteral("sbCheck"));
  btnWhy = new QPushButton(N_("Why?"), pnlBody);
  btnWhy->setObjectName(QStringLiteral("btnWhy"));
  btnAdd = new QPushButton(N_("Add"), pnlBody);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnDelete = new QPushButton(N_("Delete"), pnlBody);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  for (QPushButton* button : {sbCheck, btnWhy, btnAdd, btnDelete}) {
    button->setMinimumWidth(64);
    buttons->addWidget(button);
  }
  body->addLayout(buttons);

  setTabOrder(Memo1, lvAuthority);
  setTabOrder(lvAuthority, chkAllAuth);
  setTabOrder(chkAllAuth, sbCheck);
  setTabOrder(sbCheck, btnWhy);
  setTabOrder(btnWhy, btnAdd);
  setTabOrder(btnAdd, btnDelete);

  connect(chkAllAuth, &QCheckBox::clicked, this, &TfrmUserInfo::chkAllAuthClick);
  connect(sbCheck, &QPushButton::clicked, this, &TfrmUserInfo::sbCheckClick);
  connect(btnWhy, &QPushButton::clicked, this, &TfrmUserInfo::btnWhyClick);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmUserInfo::btnAddClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmUserInfo::btnDeleteClick);

  // FormCreate fits the authority columns before the size is fixed at 326 by 494.
  FormCreate();
  setFixedSize(326, 494);
}

TfrmUserInfo::~TfrmUserInfo() = default;

// The base FormCreate runs first, so FitColumnsToHeaders measures the headers as the base class
// leaves them.
void TfrmUserInfo::FormCreate() {
  TfrmShowBase::FormCreate();
  FitColumnsToHeaders(lvAuthority);
  ShowSerialPortSetting(lblSerialPort);
}

TfrmUserInfo* TfrmUserInfo::Current() {
  return currentCard;
}

void TfrmUserInfo::CloseCurrent() {
  if (currentCard) currentCard->close();
}

// Only the open card that shows this user key reloads. A silent Refresh closes it without a
// message if the user has been deleted.
void TfrmUserInfo::UserChanged(int userKey) {
  if (currentCard && currentCard->userKey.toInt() == userKey) currentCard->Refresh(false);
}

// The order matters. The other info windows are closed, and any earlier card is deleted at once so
// only one exists. The new card is then registered, filled in, placed and shown, and focus returns
// to `focusBack` so typing continues there. An error shows a hint and returns null.
TfrmUserInfo* TfrmUserInfo::OpenFor(const TUserInfo& user, QWidget* focusBack) {
  TWaitCursor wait;
  try {
    TInfoWindows* infoWindows = TInfoWindows::Instance();
    QWidget* main = infoWindows ? infoWindows->Host() : nullptr;
    if (infoWindows) infoWindows->Close();
    if (currentCard) delete currentCard.data();
    auto* card = new TfrmUserInfo(main);
    currentCard = card;
    if (infoWindows) infoWindows->Set(TInfoWindows::TKind::UserInfo, card);
    card->ShowUser(user);
    if (main) card->PlaceBeside(main);
    card->show();
    if (focusBack) {
      focusBack->activateWindow();
      focusBack->setFocus();
    }
    return card;
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
    return nullptr;
  }
}

void TfrmUserInfo::ShowUser(const TUserInfo& user) {
  shownUser = user;
  userKey = QString::number(user.UKey);
  // Kept for the authority check, which receives this as the user's valid-until value.
  validUntil = user.UInvalidate;
  lblTxtUID->setText(user.UID);
  lblTxtUName->setText(user.UName);
  lblTxtUCard->setText(user.UCard);
  // Only "0" and "1" set the sex label.
  if (user.USex == QLatin1String("0")) lblTxtUsex->setText(_("Male"));
  if (user.USex == QLatin1String("1")) lblTxtUsex->setText(_("Female"));
  lblTxtInvalidate->setText(user.UInvalidate);
  lblTxtUTel->setText(user.UTel);
  lblTxtUserDefine1->setText(user.UserDefine1);
  lblTxtUserDefine2->setText(user.UserDefine2);
  Memo1->clear();
  Memo1->appendPlainText(user.URemark);
  TConfigOp config;
  lblUserDefine1->setText(config.GetUserDefine1Caption());
  lblUserDefine2->setText(config.GetUserDefine2Caption());
}

// The card goes to the left of the main window if it fits on screen, and to its right otherwise.
// For example, with the main window at x=100 and the card 326 wide, left is -226, so the card
// moves to 100 plus the main window's width. It sits 30 px below the main window's top.
void TfrmUserInfo::PlaceBeside(const QWidget* mainWindow) {
  const QRect main = mainWindow->frameGeometry();
  int left = main.left() - width();
  if (left < 0) left = main.left() + main.width();
  move(left, main.top() + 30);
}

// Only a show made by the program reloads the authorities. Spontaneous shows from the window
// system keep the list and its ticks.
void TfrmUserInfo::showEvent(QShowEvent* event) {
  TfrmShowBase::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

// Rebuilds the list from scratch, with every row unticked and its Status and Agrees cells empty.
// On a load error the rows read so far remain.
void TfrmUserInfo::FormShow() {
  lvAuthority->clear();
  try {
    for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(userKey.toInt())) {
      auto* row = new QTreeWidgetItem(lvAuthority);
      const QString door = reg.DName + QStringLiteral(" [") + reg.CGroupName + QStringLiteral("]");
      row->setText(kDoor, door);
      row->setToolTip(kDoor, door);  // the card's narrow column cuts long names
      row->setCheckState(kDoor, Qt::Unchecked);
      row->setData(kDoor, Qt::UserRole, QVariant::fromValue(reg));
    }
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
  }
}

// Returns false, leaving the card unchanged, on a load error. If the user is missing, it also
// closes the card, with a message only when `tell` is set. Otherwise it reloads the labels and
// rows and re-ticks rows whose record id was ticked before, since FormShow clears all ticks.
bool TfrmUserInfo::Refresh(bool tell) {
  TUserInfo user;
  try {
    if (!TUserOperater().LoadUser(userKey.toInt(), user)) {
      if (tell) HintBox(_("This user no longer exists."));
      close();
      return false;
    }
  } catch (const std::exception&) {
    HintBox(_("Load user information error."));
    return false;
  }
  QSet<int> ticked;
  for (const TCheckRow& row : Rows())
    if (row.Ticked) ticked.insert(row.Reg.RecordId);
  ShowUser(user);
  FormShow();
  for (int i = 0; i < lvAuthority->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvAuthority->topLevelItem(i);
    if (ticked.contains(RegOf(row).RecordId)) row->setCheckState(kDoor, Qt::Checked);
  }
  return true;
}

// `clicked` fires only on the user's click, so the whole list follows the box's new state.
void TfrmUserInfo::chkAllAuthClick() {
  const Qt::CheckState state = chkAllAuth->isChecked() ? Qt::Checked : Qt::Unchecked;
  for (int i = 0; i < lvAuthority->topLevelItemCount(); ++i)
    lvAuthority->topLevelItem(i)->setCheckState(kDoor, state);
}

// The rows come out in list order, which is the index RowChecked later receives for each row.
std::vector<TCheckRow> TfrmUserInfo::Rows() const {
  std::vector<TCheckRow> rows;
  for (int i = 0; i < lvAuthority->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = lvAuthority->topLevelItem(i);
    rows.push_back({RegOf(row), row->checkState(kDoor) == Qt::Checked});
  }
  return rows;
}

void TfrmUserInfo::ProcessMessages() {
  // Only the list repaints: the card must not close or start a second check meanwhile.
  lvAuthority->repaint();
}

bool TfrmUserInfo::Ask(const QString& question) {
  return HintYesNo(question);
}

void TfrmUserInfo::Repaint() {
  lvAuthority->repaint();
}

// A row index without an item is ignored. The repaint shows each answer as the check goes, since
// ProcessMessages runs no event loop.
void TfrmUserInfo::RowChecked(int row, const TCheckAnswer& answer) {
  if (QTreeWidgetItem* item = lvAuthority->topLevelItem(row)) {
    item->setText(kStatus, answer.Status);
    item->setText(kAgrees, AgreementText(answer.Agreement));
    item->setToolTip(kAgrees, AgreementText(answer.Agreement));
  }
  lvAuthority->repaint();
}

void TfrmUserInfo::sbCheckClick() {
  // A deleted user closes the card here, and the check then does not run.
  if (!Refresh(true)) return;
  TWaitCursor wait;
  // The card is no device window that closes the port when it closes: a port the check opened
  // is closed after it, or every scheduled run would find it taken until the program ends.
  const bool wasOpen = IsPortOpen(CurrentComPort);
  // validUntil comes from the user just reloaded by Refresh.
  TAuthorityCheckEngine(*this, *this).Run(Rows(), validUntil);
  if (!wasOpen) ClosePort(CurrentComPort);
}

// Without a current row, the first row is explained. With an empty list, door id 0 is passed.
void TfrmUserInfo::btnWhyClick() {
  const QTreeWidgetItem* row = lvAuthority->currentItem();
  if (!row) row = lvAuthority->topLevelItem(0);
  TfrmAccessExplain::ShowFor(shownUser, row ? RegOf(row).DId : 0, Now(), this);
}

// The registration dialog gets only the key, name and ID, read from the labels Refresh just
// updated. The list reloads only when the dialog is accepted, which drops any ticks.
void TfrmUserInfo::btnAddClick() {
  if (!Refresh(true)) return;
  TUserInfo user;
  user.UKey = userKey.toInt();
  user.UName = lblTxtUName->text();
  user.UID = lblTxtUID->text();
  TfrmRegist dialog(user, this);
  if (dialog.exec() == QDialog::Accepted) FormShow();
}

// Only ticked authorizations are removed. With none ticked, nothing happens, and the list reloads
// only when the removal reports success.
void TfrmUserInfo::btnDeleteClick() {
  if (!Refresh(true)) return;
  std::vector<TRegUser> ticked;
  for (const TCheckRow& row : Rows())
    if (row.Ticked) ticked.push_back(row.Reg);
  if (ticked.empty()) return;
  if (TRegUserOperater().RemoveAuthorization(ticked)) FormShow();
}
