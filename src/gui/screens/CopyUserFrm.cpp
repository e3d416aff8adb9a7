/*
 * Edits the copy of a user: first and last name, an optional card from the waiting list, and
 * whether all information is copied. OK checks the name and the card, stores the copy through the
 * user store in the target group, and then takes the card off the waiting list. Failures keep the
 * dialog open with a hint.
 */
#include "screens/CopyUserFrm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_Card.h"
#include "model/bll_User.h"
#include "screens/SelCardFrm.h"

// Flat tool buttons that show only their text until hovered.
QToolButton* CardButton(const QString& text, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setText(text);
  button->setAutoRaise(true);
  return button;
}

TfrmCopyUser::TfrmCopyUser(const TUserInfo& source, int targetGroupId, QWidget* parent)
    : TfrmBaseEdit(parent), SourceUser(source), TargetGroupId(targetGroupId) {
  setObjectName(QStringLiteral("frmCopyUser"));
  setWindowTitle(N_("Copy User"));
  lblHint->setText(N_("Copy User"));
  auto* grid = new QGridLayout(pnlInfo);
  grid->setContentsMargins(40, 20, 40, 12);
  auto addRow = [&](int row, const QString& caption, const char* labelName, const char* editName,
                    QLabel*& label, QLineEdit*& edit, int length) {
    label = new QLabel(caption, pnlInfo);
    label->setObjectName(QLatin1String(labelName));
    edit = new QLineEdit(pnlInfo);
    edit->setObjectName(QLatin1String(editName));
    edit->setMaxLength(length);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
  };
  addRow(0, N_("First Name"), "lblUName", "edtUFName", lblUName, edtUFName, 20);
  addRow(1, N_("Last Name"), "Label1", "edtULName", Label1, edtULName, 20);
  addRow(2, N_("Card Number"), "lblUCard", "edtUCard", lblUCard, edtUCard, 10);
  // The card is never typed; it comes from the chooser or is cleared. The numeric key filter is
  // installed on it as well.
  edtUCard->setReadOnly(true);
  InstallNumericKeyFilter(edtUCard);
  btnSelCard = CardButton(QStringLiteral("..."), "btnSelCard", pnlInfo);
  btnSelCard->setToolTip(N_("select card"));
  btnSelCard->setAccessibleName(QStringLiteral("select card"));
  btnClear = CardButton(QStringLiteral("X"), "btnClear", pnlInfo);
  btnClear->setAccessibleName(QStringLiteral("clear card"));
  grid->addWidget(btnSelCard, 2, 2);
  grid->addWidget(btnClear, 2, 3);
  chkAllInfo = new QCheckBox(N_("All Information"), pnlInfo);
  chkAllInfo->setObjectName(QStringLiteral("chkAllInfo"));
  grid->addWidget(chkAllInfo, 3, 1);
  connect(btnSelCard, &QToolButton::clicked, this, &TfrmCopyUser::btnSelCardClick);
  connect(btnClear, &QToolButton::clicked, this, &TfrmCopyUser::btnClearClick);
  FormCreate();
  SetClientSize(420, 280);
  // Once, when the dialog opens: coming back from the card chooser keeps the operator's choice.
  chkAllInfo->setChecked(true);
}

void TfrmCopyUser::btnSelCardClick() {
  QString card;
  // The edit changes only when the chooser returns true, so a cancelled choice keeps the current
  // card.
  if (ChooseWaitingCard(this, card)) edtUCard->setText(card);
}

void TfrmCopyUser::btnClearClick() {
  edtUCard->clear();
}

void TfrmCopyUser::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  if (edtUFName->text().trimmed().isEmpty()) {
    HintBox(_("Please input user name."));
    edtUFName->setFocus();
    return;
  }
  // The card is normalised by PadCardNo before it is checked and stored, and the edit then shows
  // that form.
  const QString card = TCardOperater::PadCardNo(edtUCard->text().trimmed());
  edtUCard->setText(card);
  try {
    TCardOperater cards;
    // An empty card is never checked. A non-empty card already in use is refused before anything
    // is stored.
    if (!card.isEmpty() && cards.CardUsedByOther(card, -1)) {
      HintBox(_("This card has already existed."));
      return;
    }
    SourceUser.UFName = edtUFName->text().trimmed();
    SourceUser.ULName = edtULName->text().trimmed();
    // The full name is "First Last"; an empty last name leaves a trailing space.
    SourceUser.UName = SourceUser.UFName + QStringLiteral(" ") + SourceUser.ULName;
    SourceUser.UCard = card;
    SourceUser.UGrpId = TargetGroupId;
    TUserOperater().CopyUser(SourceUser, chkAllInfo->isChecked());
    // The card leaves the waiting list only after the copy is stored.
    if (!card.isEmpty()) cards.DeleteWaitingCardNo(card);
  } catch (const EUserIdsExhausted& e) {
    HintBox(e.Message());
    return;
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
    return;
  }
  accept();
}
