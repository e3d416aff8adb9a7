/*
 * Builds the login dialog and decides whether the start may go on: the typed password is compared
 * with the stored one, and only a match sets LoggedIn and accepts the dialog. The background
 * picture and a column of controls share one grid cell, so the controls lie over the picture.
 * Enter and Escape reach OK and Cancel through the password box's event filter as well as through
 * the dialog's own key handling. Each show centres the dialog and puts the focus in the box.
 */
#include "app/LoginFrm.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/Pictures.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Login.h"

TfrmLogin::TfrmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmLogin"));
  setWindowTitle(N_("Login"));

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // The picture goes into cell (0, 0) first and the controls widget into the same cell later, so
  // the controls are drawn over it.
  imgBackground = StretchedPicture(QStringLiteral("login_background.png"), this, "imgBackground");
  grid->addWidget(imgBackground, 0, 0);

  auto* controls = new QWidget(this);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(28, 0, 28, 16);
  column->setSpacing(14);
  lblProduct = new QLabel(N_("Gatewarden -KV60"), controls);
  lblProduct->setObjectName(QStringLiteral("lblProduct"));
  lblProduct->setFixedHeight(46);
  QFont productFont = lblProduct->font();
  productFont.setBold(true);
  productFont.setPointSizeF(productFont.pointSizeF() * 1.3);
  lblProduct->setFont(productFont);
  QPalette white = lblProduct->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  lblProduct->setPalette(white);
  auto* productRow = new QHBoxLayout;
  productRow->addSpacing(30);  // beside the icon of the band
  productRow->addWidget(lblProduct, 1);
  column->addLayout(productRow);
  auto* passwordRow = new QHBoxLayout;
  lblPassword = new QLabel(N_("Password "), controls);
  lblPassword->setObjectName(QStringLiteral("lblPassword"));
  passwordRow->addWidget(lblPassword);
  edtPassword = new QLineEdit(controls);
  edtPassword->setObjectName(QStringLiteral("edtPassword"));
  edtPassword->setEchoMode(QLineEdit::Password);
  lblPassword->setBuddy(edtPassword);
  passwordRow->addWidget(edtPassword, 1);
  column->addLayout(passwordRow);
  column->addStretch(1);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch(1);
  btnOK = new QPushButton(N_("&OK"), controls);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter elsewhere in the dialog presses OK through the default button; in the password box the
  // event filter takes Enter first.
  btnOK->setDefault(true);
  btnOK->setMinimumSize(75, 25);
  buttonRow->addWidget(btnOK);
  btnCancel = new QPushButton(N_("&Cancel"), controls);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setMinimumSize(75, 25);
  buttonRow->addWidget(btnCancel);
  column->addLayout(buttonRow);
  grid->addWidget(controls, 0, 0);

  connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmLogin::btnCancelClick);
  // Installed on the box so that its Enter and Escape are taken before the line edit handles them.
  edtPassword->installEventFilter(this);

  // Captions are translated before the size is fixed, so the size hint already holds the
  // translated texts; the dialog is at least 310 x 168 and grows when those texts need more.
  gw::TranslateForm(this);
  setFixedSize(qMax(310, minimumSizeHint().width()), qMax(168, minimumSizeHint().height()));
}

void TfrmLogin::btnOKClick() {
  try {
    // A new operator object is asked for the stored password at each click.
    TLoginOperater login;
    if (edtPassword->text() != login.GetPassword()) {
      // On a mismatch the dialog stays open, the focus goes back to the box and its text is
      // selected so that the next typing replaces it.
      HintBox(_("Password error."));
      edtPassword->setFocus();
      edtPassword->selectAll();
      return;
    }
    // Set before accept(), because the caller reads LoggedIn once the dialog has been answered;
    // Cancel leaves it false.
    LoggedIn = true;
    accept();
  } catch (const std::exception&) {
    // A database that cannot be read keeps the door shut; the operator may try again.
  }
}

void TfrmLogin::btnCancelClick() {
  reject();
}

// Enter and Escape in the password box act as OK and Cancel.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtPassword && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Returning true keeps the key from reaching the line edit.
      btnOKClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      btnCancelClick();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Escape that reaches the dialog itself goes through btnCancelClick, the same path as the Cancel
// button.
void TfrmLogin::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    btnCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmLogin::showEvent(QShowEvent* event) {
  // Centred on the available area of the primary screen; with no screen the dialog keeps its
  // position.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  edtPassword->setFocus();
  QDialog::showEvent(event);
}
