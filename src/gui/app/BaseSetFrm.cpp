/*
 * Builds the frame shared by the edit dialogs, top to bottom in one vertical layout: the top
 * picture band with the bold hint laid over it, pnlInfo taking all extra height, a thin line
 * picture, and a 67-pixel bottom band. In the bottom band the picture and the button row share one
 * grid cell, so the buttons sit on the picture. OK and Cancel go through virtual slots. Escape,
 * the title-bar close and the hidden bbtnCancel all end in btnCancelClick, so an override of it
 * governs every way of cancelling. showEvent centres the dialog on the primary screen.
 */
#include "app/BaseSetFrm.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/Pictures.h"
#include "app/u_FunctionWidgets.h"

TfrmBaseEdit::TfrmBaseEdit(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  imgTop = StretchedPicture(QStringLiteral("band_top.png"), this, "imgTop", 56);
  lblHint = new QLabel(imgTop);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->setAttribute(Qt::WA_TranslucentBackground);
  QFont hintFont = lblHint->font();
  hintFont.setBold(true);
  lblHint->setFont(hintFont);
  auto* hintRow = new QHBoxLayout(imgTop);
  hintRow->setContentsMargins(27, 0, 96, 0);
  hintRow->addWidget(lblHint);
  layout->addWidget(imgTop);

  pnlInfo = new QFrame(this);
  pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
  pnlInfo->setAutoFillBackground(true);
  QPalette info = pnlInfo->palette();
  // The panel is painted in the Base colour, the background colour of input fields, rather than
  // the usual window colour.
  info.setColor(QPalette::Window, info.color(QPalette::Base));
  pnlInfo->setPalette(info);
  layout->addWidget(pnlInfo, 1);

  imgLine = StretchedPicture(QStringLiteral("band_line.png"), this, "imgLine", 4);
  layout->addWidget(imgLine);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(67);
  auto* band = new QGridLayout(Panel1);
  band->setContentsMargins(0, 0, 0, 0);
  imgBottom = StretchedPicture(QStringLiteral("band_bottom.png"), Panel1, "imgBottom");
  // The picture and the button row both go into cell 0,0, so the buttons are drawn on top of the
  // picture.
  band->addWidget(imgBottom, 0, 0);
  auto* buttons = new QWidget(Panel1);
  buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(16, 0, 24, 0);
  buttonRow->setSpacing(21);
  // The stretch comes first, so OK and Cancel sit at the right end. A widget inserted at index 0
  // lands before the stretch, at the left edge.
  buttonRow->addStretch(1);
  btnOK = new QPushButton(N_("&OK"), buttons);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnOK->setMinimumSize(75, 25);
  buttonRow->addWidget(btnOK);
  btnCancel = new QPushButton(N_("&Cancel"), buttons);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setMinimumSize(75, 25);
  buttonRow->addWidget(btnCancel);
  band->addWidget(buttons, 0, 0);
  bbtnCancel = new QPushButton(N_("&Cancel"), Panel1);
  bbtnCancel->setObjectName(QStringLiteral("bbtnCancel"));
  // The negative x puts it outside Panel1, where it is never seen, and NoFocus keeps Tab from
  // reaching it.
  bbtnCancel->setGeometry(-112, 16, 75, 25);
  bbtnCancel->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(Panel1);

  // The lambdas call the virtual slots, so a descendant's override handles the click.
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  connect(bbtnCancel, &QPushButton::clicked, this, &TfrmBaseEdit::bbtnCancelClick);

  resize(514, 348);
}

// Descendants call this after all their controls exist, because TranslateForm reaches only the
// widgets present at the time of the call.
void TfrmBaseEdit::FormCreate() {
  NameInputsByTheirLabels(this);
  gw::TranslateForm(this);
}

void TfrmBaseEdit::btnOKClick() {}

void TfrmBaseEdit::btnCancelClick() {
  reject();
}

void TfrmBaseEdit::bbtnCancelClick() {
  btnCancelClick();
}

// Example: SetClientSize(460, 350) with a minimum size hint of 500 by 300 fixes the dialog at 500
// by 350.
void TfrmBaseEdit::SetClientSize(int width, int height) {
  const QSize needed = minimumSizeHint();
  setFixedSize(qMax(width, needed.width()), qMax(height, needed.height()));
}

void TfrmBaseEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    bbtnCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing the window by its title bar is Cancel, with whatever the dialog's Cancel does.
void TfrmBaseEdit::closeEvent(QCloseEvent* event) {
  // A close while hidden, for example after accept or reject, goes straight to QDialog without
  // running Cancel again.
  if (!isVisible()) {
    QDialog::closeEvent(event);
    return;
  }
  // The QPointer tells whether btnCancelClick destroyed the dialog. If the dialog still exists and
  // is still visible, the Cancel did not close it, so the close event is ignored.
  const QPointer<TfrmBaseEdit> alive(this);
  btnCancelClick();
  if (alive && isVisible())
    event->ignore();
  else
    event->accept();
}

void TfrmBaseEdit::showEvent(QShowEvent* event) {
  // Centres the whole frame, title bar included. Example: frame centre (300, 200), screen centre
  // (960, 520) and pos (290, 170) move the dialog to (950, 490).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - frameGeometry().center() + pos());
  QDialog::showEvent(event);
}
