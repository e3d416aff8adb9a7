/*
 * Puts the shared widget helpers into effect: modal hint and yes/no boxes, a small text input
 * dialog, a character filter and validator for number edits, key-press hooks, buddies and
 * accessible names for form inputs, and check boxes on tree views with tick rules between groups
 * and children. Each event filter is created as a child of the widget it watches, so it lives and
 * dies with that widget. A tree gets its check boxes once, marked by a dynamic property, and rows
 * added later get theirs through the model's rowsInserted signal. TreeCheckNode applies the tick
 * rules to whatever node a caller hands it.
 */
#include "app/u_FunctionWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTreeWidget>
#include <utility>

#include "base/Translation.h"

// ---- message boxes ------------------------------------------------------------------------

std::unique_ptr<QMessageBox> MakeHintBox(const QString& text, bool yesNo) {
  // The box is parented to the active window, which may be null; the caller owns the box through
  // the returned pointer, and the box is destroyed when the pointer goes.
  auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
  box->setWindowTitle(_("Hint"));
  box->setText(text);
  if (yesNo) {
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(_("&Yes"));
    box->button(QMessageBox::No)->setText(_("&No"));
    // Enter answers Yes.
    box->setDefaultButton(QMessageBox::Yes);
  } else {
    box->setIcon(QMessageBox::Information);
    box->setStandardButtons(QMessageBox::Ok);
    box->button(QMessageBox::Ok)->setText(_("&OK"));
  }
  return box;
}

void TMessageBoxSink::ShowHint(const QString& text) {
  // The box is a temporary: exec blocks until the box is answered, and the box is deleted right
  // after.
  MakeHintBox(text, false)->exec();
}

bool TMessageBoxSink::AskYesNo(const QString& text) {
  // Any answer other than Yes gives false.
  return MakeHintBox(text, true)->exec() == QMessageBox::Yes;
}

// ---- input box ----------------------------------------------------------------------------

TInputTextDialog::TInputTextDialog(const QString& caption, const QString& prompt,
                                   const QString& defaultText, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      defaultText(defaultText) {
  setWindowTitle(caption);
  const QFontMetrics fm(font());
  // Average character width: the advance of the 52 letters divided by 52. Horizontal sizes below
  // are in quarters of it and vertical ones in eighths of the line height; e.g. with cx = 8 the
  // prompt is 164*8/4 = 328 pixels wide.
  const int cx =
      fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
      52;
  const int cy = fm.height();

  lblPrompt = new QLabel(prompt, this);
  lblPrompt->setWordWrap(true);
  const int promptWidth = 164 * cx / 4;
  lblPrompt->move(8 * cx / 4, 8 * cy / 8);
  lblPrompt->setFixedWidth(promptWidth);
  // The height fits the wrapped prompt at its fixed width, so the edit placed below starts after
  // the prompt's last line.
  lblPrompt->setFixedHeight(lblPrompt->heightForWidth(promptWidth));

  edtValue = new QLineEdit(defaultText, this);
  edtValue->setMaxLength(20);
  lblPrompt->setBuddy(edtValue);
  // QRect::bottom() is top + height - 1, hence the + 1 before the 5-pixel gap; the same holds for
  // the buttons and the dialog height below.
  edtValue->setGeometry(lblPrompt->x(), lblPrompt->geometry().bottom() + 1 + 5, promptWidth,
                        edtValue->sizeHint().height());
  // The default text starts selected, so typing replaces it.
  edtValue->selectAll();

  const int buttonTop = edtValue->geometry().bottom() + 1 + 15;
  btnOK = new QPushButton(_("&OK"), this);
  btnOK->setGeometry(38 * cx / 4, buttonTop, 50 * cx / 4, 14 * cy / 8);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(_("&Cancel"), this);
  btnCancel->setGeometry(92 * cx / 4, buttonTop, 50 * cx / 4, 14 * cy / 8);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // The dialog ends 13 pixels below the buttons and is 180 quarter-characters wide.
  setFixedSize(180 * cx / 4, btnOK->geometry().bottom() + 1 + 13);
  // The dialog is centred on the primary screen's available area when a screen exists.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

QString TInputTextDialog::Result() const {
  // Before exec, or after Cancel or closing the box, result() is not Accepted, so the default text
  // comes back.
  return result() == QDialog::Accepted ? edtValue->text() : defaultText;
}

QString InputText(const QString& caption, const QString& prompt, const QString& defaultText) {
  TInputTextDialog dialog(caption, prompt, defaultText, QApplication::activeWindow());
  dialog.exec();
  return dialog.Result();
}

// ---- number boxes -------------------------------------------------------------------------

void NumericKeyFilter(const QLineEdit* edit, QChar& key) {
  if (key == QChar(27) || key == QChar(8)) return;
  const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
  if (!digit && key != QLatin1Char('+')) {
    key = QChar();
    return;
  }
  // Digits are always kept; the rest of the function only decides on '+'. Without an edit there is
  // no text to check, so '+' is kept.
  if (key != QLatin1Char('+') || !edit) return;
  const bool selected = edit->hasSelectedText();
  const int selectionStart = selected ? edit->selectionStart() : edit->cursorPosition();
  const QString text = edit->text();
  const bool signed_ = text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('+'));
  // '+' is dropped unless it goes in at position 0 and, when nothing is selected, the text holds
  // no sign yet. E.g. with text "+12" and the cursor at 0 it is dropped; with the same text fully
  // selected it is kept, because it replaces the old sign.
  if (selectionStart > 0 || (signed_ && !selected)) key = QChar();
}

namespace {

class TNumericKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    // Shortcuts pass, so copy, paste and the like still reach the box.
    if (keyEvent->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const QString typed = keyEvent->text();
    // Keys that type nothing, or whose first character is not printable, are not filtered.
    if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
    const auto* edit = qobject_cast<const QLineEdit*>(watched);
    // Every character of the event is checked; a single rejected character swallows the whole
    // press.
    for (QChar key : typed) {
      NumericKeyFilter(edit, key);
      if (key.isNull()) return true;  // the box never sees it
    }
    return false;
  }
};

}  // namespace

void InstallNumericKeyFilter(QLineEdit* edit) {
  if (!edit) return;
  // The filter is a child of the edit, so it is deleted together with it.
  edit->installEventFilter(new TNumericKeyFilter(edit));
  // Pasted or dropped text passes no key filter: the box takes it only when it is digits after
  // an optional leading "+", as typing allows.
  static const QRegularExpression numeric(QStringLiteral("\\+?[0-9]*"));
  edit->setValidator(new QRegularExpressionValidator(numeric, edit));
}

// ---- keys -------------------------------------------------------------------------------

namespace {

class TKeyPressHandler : public QObject {
 public:
  TKeyPressHandler(QWidget* widget, std::function<bool(const QKeyEvent&)> handle)
      : QObject(widget), handle(std::move(handle)) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Only key presses reach the handler, and only a true result stops the event; every other
    // event passes on.
    return event->type() == QEvent::KeyPress && handle(*static_cast<QKeyEvent*>(event));
  }

 private:
  std::function<bool(const QKeyEvent&)> handle;
};

}  // namespace

void OnKeyPress(QWidget* widget, std::function<bool(const QKeyEvent&)> handle) {
  // A null widget gets nothing; the handler object is owned by the widget.
  if (widget) widget->installEventFilter(new TKeyPressHandler(widget, std::move(handle)));
}

// ---- captions of inputs ------------------------------------------------------------------

void NameInputsByTheirLabels(QWidget* form) {
  if (!form) return;
  // First pass: in every form layout under the form, a row's label that has no buddy takes the
  // row's field widget.
  for (QFormLayout* rows : form->findChildren<QFormLayout*>()) {
    for (int row = 0; row < rows->rowCount(); ++row) {
      QLayoutItem* caption = rows->itemAt(row, QFormLayout::LabelRole);
      QLayoutItem* field = rows->itemAt(row, QFormLayout::FieldRole);
      auto* label = caption ? qobject_cast<QLabel*>(caption->widget()) : nullptr;
      if (label && !label->buddy() && field && field->widget()) label->setBuddy(field->widget());
    }
  }
  // The second pass runs over all labels, so buddies given in the first pass count too. The label
  // text loses its '&' markers, e.g. "&Users" names the list "Users". A list that already has an
  // accessible name keeps it.
  for (QLabel* label : form->findChildren<QLabel*>()) {
    auto* list = qobject_cast<QAbstractItemView*>(label->buddy());
    if (list && list->accessibleName().isEmpty())
      list->setAccessibleName(label->text().remove(QLatin1Char('&')).trimmed());
  }
}

// ---- tree check boxes ---------------------------------------------------------------------

namespace {

void GiveCheckBoxes(QTreeWidgetItem* node) {
  // A node that already has a check state keeps it; only a node without one becomes checkable and
  // unticked.
  if (node->data(0, Qt::CheckStateRole).isNull()) {
    node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
    node->setCheckState(0, Qt::Unchecked);
  }
  for (int i = 0; i < node->childCount(); ++i) GiveCheckBoxes(node->child(i));
}

}  // namespace

void EnableTreeCheckBoxes(QTreeWidget* tree) {
  // The property marks trees already done, so a second call does not connect the signal again.
  if (!tree || tree->property("_gw_check_boxes").toBool()) return;
  tree->setProperty("_gw_check_boxes", true);
  for (int i = 0; i < tree->topLevelItemCount(); ++i) GiveCheckBoxes(tree->topLevelItem(i));
  // Rows added later get boxes as they are inserted; an invalid parent index stands for top-level
  // rows. The bound on childCount keeps the loop inside the children the item really has.
  QObject::connect(tree->model(), &QAbstractItemModel::rowsInserted, tree,
                   [tree](const QModelIndex& parent, int first, int last) {
                     QTreeWidgetItem* owner =
                         parent.isValid() ? tree->itemFromIndex(parent) : tree->invisibleRootItem();
                     for (int i = first; owner && i <= last && i < owner->childCount(); ++i)
                       GiveCheckBoxes(owner->child(i));
                   });
}

bool IsNodeChecked(const QTreeWidgetItem* node) {
  return node && node->checkState(0) == Qt::Checked;
}

void SetNodeChecked(QTreeWidgetItem* node, bool checked) {
  if (!node) return;
  // The node is made checkable first, so setting the state works even on a node that was never
  // given a box.
  node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
  node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TreeCheckNode(QTreeWidgetItem* node) {
  if (!node) return;
  QTreeWidgetItem* parent = node->parent();
  if (!parent) {
    // A top-level node's state is copied to each direct child; deeper nodes are left alone.
    const bool checked = IsNodeChecked(node);
    for (int i = 0; i < node->childCount(); ++i) SetNodeChecked(node->child(i), checked);
    return;
  }
  if (parent->parent()) return;  // deeper nodes carry no rule
  if (!IsNodeChecked(node)) {
    SetNodeChecked(parent, false);
    return;
  }
  // A ticked child ticks the parent first, and then any unticked sibling reverts it, so the parent
  // ends ticked only when every child is. E.g. with child A ticked and child B unticked, ticking A
  // leaves the parent unticked.
  SetNodeChecked(parent, true);
  for (int i = 0; i < parent->childCount(); ++i) {
    if (!IsNodeChecked(parent->child(i))) {
      SetNodeChecked(parent, false);
      break;
    }
  }
}

void TreeCheckClick(QTreeWidget* tree, int x, int y) {
  // itemAt takes viewport coordinates; when no node is there it gives null, which TreeCheckNode
  // ignores.
  if (tree) TreeCheckNode(tree->itemAt(x, y));
}

TWaitCursor::TWaitCursor() {
  // Override cursors stack, so each nested wait cursor undoes only its own cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

TWaitCursor::~TWaitCursor() {
  QApplication::restoreOverrideCursor();
}

// ---- lists --------------------------------------------------------------------------------

void KeepSelectionVisible(QAbstractItemView* view) {
  QPalette palette = view->palette();
  // The inactive highlight takes the active colours, so the selection looks the same with or
  // without focus.
  palette.setColor(QPalette::Inactive, QPalette::Highlight,
                   palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(palette);
}
