/*
 * Builds the one-field dialog that asks for a new function text. OK with a text that is blank
 * after trimming keeps the dialog open. Any close other than an accepted OK empties the edit.
 */
#include "screens/InputFrm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/Translation.h"
#include "base/u_Function.h"

TfrmInput::TfrmInput(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmInput"));
  setWindowTitle(N_("User Defined"));
  lblHint->setText(N_("User Defined"));
  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(30, 24, 30, 16);
  InputEdit = new QLineEdit(pnlInfo);
  InputEdit->setObjectName(QStringLiteral("InputEdit"));
  InputEdit->setMaxLength(30);
  InputEdit->setMinimumWidth(220);
  lblDescription = new QLabel(N_("Description:"), pnlInfo);
  form->addRow(lblDescription, InputEdit);
  FormCreate();
  SetClientSize(400, 200);
}

void TfrmInput::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  if (InputEdit->text().trimmed().isEmpty()) {
    HintBox(_("Description should not be empty!"));
    InputEdit->setFocus();
    return;
  }
  // The flag is set only here, so done() keeps the text only after this point.
  accepted = true;
  accept();
}

// done() runs on every close, including the window's close button and Escape.
void TfrmInput::done(int result) {
  if (!accepted) InputEdit->clear();
  TfrmBaseEdit::done(result);
}
