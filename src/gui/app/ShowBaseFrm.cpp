/*
 * Builds the frameless tool window that the information windows share: a panel framed by a
 * light-blue outline 1 px wide, whose grid stacks the title band and title row in row 0 and the
 * main picture and pnlBody in row 1, each pair in one cell so that the controls lie over the
 * pictures. It appears without taking activation. TakeFocus moves the keyboard into it; F6 and
 * closing give the keyboard back to the window it floats over; ShowLeavingFocus shows it and
 * leaves the focus where it was.
 */
#include "app/ShowBaseFrm.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "app/Pictures.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"

TfrmShowBase::TfrmShowBase(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
  QPalette sky = palette();
  // This colour shows only in the 1-pixel margin of the outer layout, around Panel1.
  sky.setColor(QPalette::Window, QColor(166, 202, 240));
  setPalette(sky);
  setAutoFillBackground(true);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(1, 1, 1, 1);
  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setAutoFillBackground(true);
  QPalette window = Panel1->palette();
  // Panel1 is filled with the palette's Base colour instead of the window colour.
  window.setColor(QPalette::Window, window.color(QPalette::Base));
  Panel1->setPalette(window);
  outer->addWidget(Panel1);

  auto* grid = new QGridLayout(Panel1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  imgHitTop = StretchedPicture(QStringLiteral("show_top.png"), Panel1, "imgHitTop", 28);
  grid->addWidget(imgHitTop, 0, 0);
  imgHitMain = StretchedPicture(QStringLiteral("show_main.png"), Panel1, "imgHitMain");
  grid->addWidget(imgHitMain, 1, 0);
  // Row 1 takes all extra height, while row 0 keeps the band's fixed 28 pixels.
  grid->setRowStretch(1, 1);

  auto* title = new QWidget(Panel1);
  auto* titleRow = new QHBoxLayout(title);
  titleRow->setContentsMargins(6, 0, 2, 0);
  titleRow->setSpacing(6);
  imgUser = new QLabel(title);
  imgUser->setObjectName(QStringLiteral("imgUser"));
  imgUser->setPixmap(Picture(QStringLiteral("show_user.png")));
  titleRow->addWidget(imgUser);
  lbl_title = new QLabel(title);
  lbl_title->setObjectName(QStringLiteral("lbl_title"));
  QFont titleFont = lbl_title->font();
  titleFont.setPixelSize(17);
  titleFont.setBold(true);
  lbl_title->setFont(titleFont);
  QPalette white = lbl_title->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  lbl_title->setPalette(white);
  titleRow->addWidget(lbl_title, 1);
  sbClose = new QToolButton(title);
  sbClose->setObjectName(QStringLiteral("sbClose"));
  sbClose->setAutoRaise(true);
  sbClose->setFixedSize(23, 23);
  sbClose->setIcon(QIcon(Picture(QStringLiteral("close.png"))));
  sbClose->setAccessibleName(N_("Close window"));  // reached by Tab; Esc closes too
  titleRow->addWidget(sbClose);
  grid->addWidget(title, 0, 0);

  pnlBody = new QWidget(Panel1);
  pnlBody->setObjectName(QStringLiteral("pnlBody"));
  grid->addWidget(pnlBody, 1, 0);

  connect(sbClose, &QToolButton::clicked, this, &TfrmShowBase::sbCloseClick);
  // Shown beside the page it belongs to, it leaves the keyboard there (F6 moves into it).
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(295, 398);
}

void TfrmShowBase::FormCreate() {
  // Called by descendants after they have filled pnlBody, so both the naming and the translation
  // see their controls.
  NameInputsByTheirLabels(this);
  gw::TranslateForm(this);
}

void TfrmShowBase::sbCloseClick() {
  // Closed from the keyboard, the window gives the keyboard back to the window it floats over.
  QWidget* back = isActiveWindow() && parentWidget() ? parentWidget()->window() : nullptr;
  close();
  if (back) back->activateWindow();
}

void TfrmShowBase::ShowLeavingFocus(QWidget* focusBack) {
  show();
  if (!focusBack) return;
  focusBack->window()->activateWindow();  // where showing activates a window all the same
  focusBack->setFocus();
}

void TfrmShowBase::TakeFocus() {
  activateWindow();
  raise();
  // The first input of the body, or else the close button.
  for (QWidget* w = pnlBody->nextInFocusChain(); w && w != pnlBody; w = w->nextInFocusChain()) {
    if (pnlBody->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
        (w->focusPolicy() & Qt::TabFocus)) {
      w->setFocus(Qt::TabFocusReason);
      return;
    }
  }
  // Reached when the body has no visible, enabled input that takes Tab focus.
  sbClose->setFocus(Qt::TabFocusReason);
}

void TfrmShowBase::keyPressEvent(QKeyEvent* event) {
  // Only an unmodified Escape or F6 is taken here; any other key goes to the base class.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    sbCloseClick();
    return;
  }
  // Without a parent, F6 is passed on like any other key.
  if (event->key() == Qt::Key_F6 && event->modifiers() == Qt::NoModifier && parentWidget()) {
    parentWidget()->window()->activateWindow();
    return;
  }
  QWidget::keyPressEvent(event);
}
