/*
 * Builds the "User Authorize" dialog around one TframRegist and saves its pending rows. The
 * constructor gives the frame the user's key and name before Reload, and OK writes all rows inside
 * one transaction.
 */
#include "screens/RegistFrm.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

#include "app/FormTranslation.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "model/bll_RegUser.h"
#include "screens/RegistFram.h"

TfrmRegist::TfrmRegist(const TUserInfo& user, QWidget* parent) : TfrmBaseEdit(parent) {
  setObjectName(QStringLiteral("frmRegist"));
  setWindowTitle(N_("User Authorize"));
  auto* layout = new QVBoxLayout(pnlInfo);
  layout->setContentsMargins(8, 8, 8, 8);
  framRegist1 = new TframRegist(pnlInfo);
  framRegist1->setObjectName(QStringLiteral("framRegist1"));
  framRegist1->Label3->setText(N_("No Authorization Door List"));
  layout->addWidget(framRegist1);
  FormCreate();
  gw::KeepUntranslated(lblHint);
  // The hint is the name followed by the UID in brackets. For example, name "Guard" with UID "17"
  // shows as "Guard(17)".
  lblHint->setText(user.UName + QStringLiteral("(") + user.UID + QStringLiteral(")"));
  SetClientSize(620, 420);
  // UserKey and UserName must be set before Reload, which uses UserKey to leave out doors already
  // authorised.
  framRegist1->UserKey = user.UKey;
  framRegist1->UserName = user.UName;
  framRegist1->Reload();
}

void TfrmRegist::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TRegUserOperater regs;
    // Commit is reached only if Store returns without an exception. Otherwise the guard goes out
    // of scope uncommitted.
    TTransactionGuard transaction;
    framRegist1->lvBeforehand->Store(regs);
    transaction.Commit();
    // The cursor is restored on both paths, before the dialog closes or the hint appears.
    QApplication::restoreOverrideCursor();
    accept();
  } catch (const std::exception&) {
    QApplication::restoreOverrideCursor();
    // After an error the dialog stays open with its rows, so OK can be pressed again.
    HintBox(_("Save user authorizaton operation error."));
  }
}
