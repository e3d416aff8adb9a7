#include "screens/PageFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTreeWidget>

#include "app/Pictures.h"
#include "app/ShowBaseFrm.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"

QColor PageColour() {
  return QColor(193, 217, 229);
}

void PaintPageColour(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, PageColour());
  palette.setColor(QPalette::Base, PageColour());
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

namespace {

// The keys of a page's tree, so that every command of the page is reached from the keyboard:
// the Menu key and Shift+F10 open the context menu of the current node, as a right click on it
// does; Enter acts as a double click on it (the user card, the door view, the time-rule
// viewers); F6 moves into the floating information window that is open.
bool PageTreeKey(QTreeWidget* tree, const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  QTreeWidgetItem* node = tree->currentItem();
  if ((key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
      (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
    if (node) {
      tree->scrollToItem(node);
      emit tree->customContextMenuRequested(tree->visualItemRect(node).center());
    }
    return true;
  }
  if ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
    if (node) emit tree->itemDoubleClicked(node, 0);
    return true;
  }
  if (key.key() == Qt::Key_F6 && modifiers == Qt::NoModifier) {
    for (TfrmShowBase* info : tree->window()->findChildren<TfrmShowBase*>())
      if (info->isVisible()) info->TakeFocus();
    return true;
  }
  return false;
}

}  // namespace

void SetupPageTree(QTreeWidget* tree) {
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  tree->setFrameShape(QFrame::NoFrame);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setAllColumnsShowFocus(true);
  tree->setMouseTracking(true);  // hot tracking
  tree->setIndentation(23);
  tree->setIconSize(QSize(20, 20));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);  // right click selects, the page pops up
  OnKeyPress(tree, [tree](const QKeyEvent& key) { return PageTreeKey(tree, key); });
  QPalette palette = tree->palette();
  palette.setColor(QPalette::Base, PageColour());
  tree->setPalette(palette);
  KeepSelectionVisible(tree);
}

TSearchBand MakeSearchBand(QWidget* parent) {
  TSearchBand band;
  band.plM = new QFrame(parent);
  band.plM->setObjectName(QStringLiteral("plM"));
  band.plM->setFixedHeight(35);
  auto* grid = new QGridLayout(band.plM);
  grid->setContentsMargins(0, 0, 0, 0);
  band.imgBand = StretchedPicture(QStringLiteral("band_bottom.png"), band.plM, "imgBand");
  grid->addWidget(band.imgBand, 0, 0);
  auto* tools = new QWidget(band.plM);
  band.rows = new QVBoxLayout(tools);
  band.rows->setContentsMargins(0, 0, 0, 0);
  band.rows->setSpacing(0);
  // Long captions in some language must not widen the page and push its help view aside.
  band.rows->setSizeConstraint(QLayout::SetNoConstraint);
  band.row = new QHBoxLayout;
  band.row->setContentsMargins(4, 4, 4, 4);
  band.row->setSpacing(2);
  band.rows->addLayout(band.row);
  tools->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  band.edtSearch = new QLineEdit(_("Search ..."), tools);
  band.edtSearch->setObjectName(QStringLiteral("edtSearch"));
  band.edtSearch->setFrame(false);
  band.edtSearch->setMinimumWidth(68);
  band.row->addWidget(band.edtSearch, 1);
  grid->addWidget(tools, 0, 0);
  return band;
}

QHBoxLayout* AddSearchBandRow(const TSearchBand& band) {
  constexpr int kRowHeight = 27;
  auto* row = new QHBoxLayout;
  row->setContentsMargins(4, 0, 4, 4);
  row->setSpacing(2);
  band.rows->addLayout(row);
  band.plM->setFixedHeight(band.plM->height() + kRowHeight);
  return row;
}
