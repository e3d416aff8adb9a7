/*
 * Changes the system password: the old password must pass CheckPassword and the two new entries
 * must match before SetPassword stores the new one and the dialog is accepted. Any exception from
 * the login operations shows one error hint and leaves the dialog open.
 */
#include "app/SysPasswordFrm.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Login.h"

TfrmSysPassword::TfrmSysPassword(QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmSysPassword"));
  setWindowTitle(N_("System Password"));
  lblHint->setText(N_("System Password Setting"));

  auto* form = new QFormLayout(pnlInfo);
  form->setContentsMargins(40, 24, 40, 16);
  form->setVerticalSpacing(14);
  // Each call creates a masked label and edit, names them, adds them as one form row and hands
  // both back through the reference parameters.
  auto addEdit = [&](const QString& caption, const char* labelName, const char* editName,
                     QLabel*& label, QLineEdit*& edit) {
    label = new QLabel(caption, pnlInfo);
    label->setObjectName(QLatin1String(labelName));
    edit = new QLineEdit(pnlInfo);
    edit->setObjectName(QLatin1String(editName));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(180);
    form->addRow(label, edit);
  };
  addEdit(N_("Old Password"), "lblOldPwd", "edtOldPwd", lblOldPwd, edtOldPwd);
  addEdit(N_("New Password"), "lblNewPwd", "edtNewPwd", lblNewPwd, edtNewPwd);
  addEdit(N_("Confirm Password"), "lblConfirmPwd", "edtConfirmPwd", lblConfirmPwd, edtConfirmPwd);

  // FormCreate runs after the three rows exist, so it sees every control.
  FormCreate();
  SetClientSize(420, 280);
}

void TfrmSysPassword::btnOKClick() {
  // The base class's handling runs first, before any of the checks below.
  TfrmBaseEdit::btnOKClick();
  try {
    TLoginOperater login;
    if (!login.CheckPassword(edtOldPwd->text())) {
      HintBox(_("Old password is not correct."));
      // A failed check moves the focus to the box in question and leaves the dialog open.
      edtOldPwd->setFocus();
      return;
    }
    // Only the two new entries are compared, so two empty boxes pass.
    if (edtNewPwd->text() != edtConfirmPwd->text()) {
      HintBox(_("The new passord and the confirm password are different"));
      edtConfirmPwd->setFocus();
      return;
    }
    login.SetPassword(edtNewPwd->text());
    accept();
  } catch (const std::exception&) {
    HintBox(_("Setting password error."));
  }
}
