/*
 * Adds users through a three-page wizard (basic fields, card, authorisations) and modifies a
 * single user on the basic page alone, with the user's card line shown there. The mode lives in
 * btnOK's "Tag" property, which OpenForAdd and OpenForModify set before Activate lays out the
 * pages. Next checks the current page before moving on. OK runs the basic, card and UID checks,
 * builds a TUserInfo from the fields and stores it inside transactions, then mirrors the change in
 * the tree of `page` when one is given. UserKey, CardAtOpen, PreparedKey, PageIndex, Added and
 * LastUID are shared between these steps.
 */
#include "screens/UserSetFrm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

#include "app/FormTranslation.h"
#include "app/bll_TreeView.h"
#include "app/u_FunctionWidgets.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_config.h"
#include "data/db_Exec.h"
#include "device/UserInfoFrm.h"
#include "model/UserRules.h"
#include "model/bll_Card.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "screens/CopyUserFrm.h"
#include "screens/RegistFram.h"
#include "screens/SelCardFrm.h"
#include "screens/UserFram.h"

namespace {

using user_rules::kDefaultPassword;
using user_rules::kRemarkLength;

// Zero-pads to four digits: 7 gives "0007", while a five-digit number such as 12345 stays "12345".
QString FormatUid(int number) {
  return QString::asprintf("%04d", number);
}

}  // namespace

TfrmUserSet::TfrmUserSet(TframUser* page, QWidget* parent) : TfrmBaseEdit(parent), page(page) {
  setObjectName(QStringLiteral("frmUserSet"));
  setWindowTitle(N_("User "));
  btnPrevious = new QPushButton(N_("&Previous"), btnOK->parentWidget());
  btnPrevious->setObjectName(QStringLiteral("btnPrevious"));
  btnNext = new QPushButton(N_("&Next"), btnOK->parentWidget());
  btnNext->setObjectName(QStringLiteral("btnNext"));
  // Both inserts use the same index, so btnPrevious, inserted second, lands in front of btnNext,
  // giving the order Previous, Next, OK.
  const int okAt = ButtonRow()->indexOf(btnOK);
  ButtonRow()->insertWidget(okAt, btnNext);
  ButtonRow()->insertWidget(okAt, btnPrevious);

  auto* pages = new QVBoxLayout(pnlInfo);
  pages->setContentsMargins(12, 8, 12, 8);

  // Page 0.
  pnlInfo0 = new QFrame(pnlInfo);
  pnlInfo0->setObjectName(QStringLiteral("pnlInfo0"));
  auto* grid = new QGridLayout(pnlInfo0);
  grid->setHorizontalSpacing(10);
  // The buddy lets the label's mnemonic move focus to its field.
  auto caption = [&](const QString& text, const char* name, QWidget* buddy) {
    auto* label = new QLabel(text, pnlInfo0);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    return label;
  };
  auto edit = [&](const char* name, int length) {
    auto* box = new QLineEdit(pnlInfo0);
    box->setObjectName(QLatin1String(name));
    box->setMaxLength(length);
    return box;
  };
  edtUID = edit("edtUID", user_rules::kUidLength);
  InstallNumericKeyFilter(edtUID);
  edtUFName = edit("edtUFName", user_rules::kNameLength);
  edtULName = edit("edtULName", user_rules::kNameLength);
  cmbUGrp = new QComboBox(pnlInfo0);
  cmbUGrp->setObjectName(QStringLiteral("cmbUGrp"));
  edtUPsw = edit("edtUPsw", user_rules::kPasswordLength);
  edtUPsw->setEchoMode(QLineEdit::Password);
  InstallNumericKeyFilter(edtUPsw);
  auto* sexBox = new QWidget(pnlInfo0);
  auto* sexRow = new QHBoxLayout(sexBox);
  sexRow->setContentsMargins(0, 0, 0, 0);
  rbMale = new QRadioButton(N_("male"), sexBox);
  rbMale->setObjectName(QStringLiteral("rbMale"));
  rbFemale = new QRadioButton(N_("female"), sexBox);
  rbFemale->setObjectName(QStringLiteral("rbFemale"));
  sexRow->addWidget(rbMale);
  sexRow->addWidget(rbFemale);
  rgUSex = new QButtonGroup(this);
  rgUSex->setObjectName(QStringLiteral("rgUSex"));
  // The ids 0 and 1 are the values stored in USex: BuildUser writes checkedId, and OpenForModify
  // picks the button with USex.toInt().
  rgUSex->addButton(rbMale, 0);
  rgUSex->addButton(rbFemale, 1);
  rbMale->setChecked(true);
  dtpUInvalidate = new QDateEdit(pnlInfo0);
  dtpUInvalidate->setObjectName(QStringLiteral("dtpUInvalidate"));
  dtpUInvalidate->setCalendarPopup(true);
  dtpUInvalidate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  edtUTel = edit("edtUTel", user_rules::kTelLength);
  edtUserDefine1 = edit("edtUserDefine1", user_rules::kUserDefineLength);
  edtUserDefine2 = edit("edtUserDefine2", user_rules::kUserDefineLength);
  sbUserDefine1 = CardButton(N_("Define"), "sbUserDefine1", pnlInfo0);
  sbUserDefine2 = CardButton(N_("Define"), "sbUserDefine2", pnlInfo0);
  edtRemark = new QTextEdit(pnlInfo0);
  edtRemark->setObjectName(QStringLiteral("edtRemark"));
  edtRemark->setAcceptRichText(false);
  edtRemark->setTabChangesFocus(true);
  edtRemark->setMaximumHeight(60);

  // `place` captures `row` by reference, so each ++row moves the next pairs down. Each pair fills
  // `column` and `column + 1`, giving two label/field pairs per row in columns 0-1 and 2-3.
  int row = 0;
  auto place = [&](QLabel* label, QWidget* field, int column) {
    grid->addWidget(label, row, column);
    grid->addWidget(field, row, column + 1);
  };
  place(caption(N_("Certificate ID"), "lblUID", edtUID), edtUID, 0);
  place(caption(N_("User Group"), "lblUGrp", cmbUGrp), cmbUGrp, 2);
  ++row;
  place(caption(N_("First Name"), "lblUFName", edtUFName), edtUFName, 0);
  place(caption(N_("Last Name"), "lblULName", edtULName), edtULName, 2);
  ++row;
  place(caption(N_("Password"), "lblUPsw", edtUPsw), edtUPsw, 0);
  auto* sexLabel = caption(N_("Sex"), "lblUSex", rbMale);
  place(sexLabel, sexBox, 2);
  ++row;
  place(caption(N_("Useful Life"), "lblUInvalidate", dtpUInvalidate), dtpUInvalidate, 0);
  place(caption(N_("Telephone"), "lblUTel", edtUTel), edtUTel, 2);
  ++row;
  // The captions start empty; Activate and DefineCaption fill them from the configuration.
  lblUserDefine1 = caption(QString(), "lblUserDefine1", edtUserDefine1);
  gw::KeepUntranslated(lblUserDefine1);
  lblUserDefine2 = caption(QString(), "lblUserDefine2", edtUserDefine2);
  gw::KeepUntranslated(lblUserDefine2);
  auto withButton = [&](QLineEdit* field, QToolButton* button) {
    auto* box = new QWidget(pnlInfo0);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(field, 1);
    line->addWidget(button);
    return box;
  };
  place(lblUserDefine1, withButton(edtUserDefine1, sbUserDefine1), 0);
  place(lblUserDefine2, withButton(edtUserDefine2, sbUserDefine2), 2);
  ++row;
  grid->addWidget(caption(N_("Remark"), "lblRemark", edtRemark), row, 0, Qt::AlignTop);
  grid->addWidget(edtRemark, row, 1, 1, 3);
  ++row;
  // This card line is used only in modify mode; Activate hides it in add mode, where page 1
  // carries the card.
  pnlCandInfo = new QFrame(pnlInfo0);
  pnlCandInfo->setObjectName(QStringLiteral("pnlCandInfo"));
  auto* cardLine = new QHBoxLayout(pnlCandInfo);
  cardLine->setContentsMargins(0, 0, 0, 0);
  edtEditUCard = new QLineEdit(pnlCandInfo);
  edtEditUCard->setObjectName(QStringLiteral("edtEditUCard"));
  edtEditUCard->setMaxLength(user_rules::kCardLength);
  InstallNumericKeyFilter(edtEditUCard);
  auto* editCardLabel = new QLabel(N_("Card Number"), pnlCandInfo);
  editCardLabel->setObjectName(QStringLiteral("lblEditUCard"));
  editCardLabel->setBuddy(edtEditUCard);
  btnEditSelCard = CardButton(QStringLiteral("..."), "btnEditSelCard", pnlCandInfo);
  btnEditSelCard->setToolTip(N_("select card"));
  btnEditSelCard->setAccessibleName(QStringLiteral("select card"));
  btnEditClear = CardButton(QStringLiteral("X"), "btnEditClear", pnlCandInfo);
  btnEditClear->setAccessibleName(QStringLiteral("clear card"));
  cardLine->addWidget(editCardLabel);
  cardLine->addWidget(edtEditUCard, 1);
  cardLine->addWidget(btnEditSelCard);
  cardLine->addWidget(btnEditClear);
  grid->addWidget(pnlCandInfo, row, 0, 1, 2);
  grid->setRowStretch(row + 1, 1);  // the rows stay together at the top
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  pages->addWidget(pnlInfo0);

  // Page 1.
  pnlCard = new QFrame(pnlInfo);
  pnlCard->setObjectName(QStringLiteral("pnlCard"));
  auto* cardForm = new QHBoxLayout(pnlCard);
  cardForm->setContentsMargins(60, 40, 60, 40);
  edtUCard = new QLineEdit(pnlCard);
  edtUCard->setObjectName(QStringLiteral("edtUCard"));
  edtUCard->setMaxLength(user_rules::kCardLength);
  edtUCard->setReadOnly(true);
  InstallNumericKeyFilter(edtUCard);
  auto* cardLabel = new QLabel(N_("Card Number"), pnlCard);
  cardLabel->setObjectName(QStringLiteral("lblUCard"));
  cardLabel->setBuddy(edtUCard);
  btnSelCard = CardButton(QStringLiteral("..."), "btnSelCard", pnlCard);
  btnSelCard->setToolTip(N_("select card"));
  btnSelCard->setAccessibleName(QStringLiteral("select card"));
  btnClear = CardButton(QStringLiteral("X"), "btnClear", pnlCard);
  btnClear->setAccessibleName(QStringLiteral("clear card"));
  cardForm->addWidget(cardLabel);
  cardForm->addWidget(edtUCard, 1);
  cardForm->addWidget(btnSelCard);
  cardForm->addWidget(btnClear);
  cardForm->setAlignment(Qt::AlignTop);
  pages->addWidget(pnlCard);

  // Page 2.
  pnlAuthorize = new QFrame(pnlInfo);
  pnlAuthorize->setObjectName(QStringLiteral("pnlAuthorize"));
  auto* authorize = new QVBoxLayout(pnlAuthorize);
  authorize->setContentsMargins(0, 0, 0, 0);
  framRegist1 = new TframRegist(pnlAuthorize);
  framRegist1->setObjectName(QStringLiteral("framRegist1"));
  authorize->addWidget(framRegist1);
  pages->addWidget(pnlAuthorize);

  setTabOrder(edtUID, edtUFName);
  setTabOrder(edtUFName, edtULName);
  setTabOrder(edtULName, cmbUGrp);
  setTabOrder(cmbUGrp, edtUPsw);
  setTabOrder(edtUPsw, rbMale);
  setTabOrder(rbMale, dtpUInvalidate);
  setTabOrder(dtpUInvalidate, edtUTel);
  setTabOrder(edtUTel, edtUserDefine1);
  setTabOrder(edtUserDefine1, edtUserDefine2);
  setTabOrder(edtUserDefine2, edtRemark);
  setTabOrder(edtRemark, edtEditUCard);

  connect(btnNext, &QPushButton::clicked, this, &TfrmUserSet::btnNextClick);
  connect(btnPrevious, &QPushButton::clicked, this, &TfrmUserSet::btnPreviousClick);
  connect(btnSelCard, &QToolButton::clicked, this, &TfrmUserSet::btnSelCardClick);
  connect(btnClear, &QToolButton::clicked, this, &TfrmUserSet::btnClearClick);
  connect(btnEditSelCard, &QToolButton::clicked, this, &TfrmUserSet::btnEditSelCardClick);
  connect(btnEditClear, &QToolButton::clicked, this, &TfrmUserSet::btnEditClearClick);
  connect(sbUserDefine1, &QToolButton::clicked, this, &TfrmUserSet::sbUserDefine1Click);
  connect(sbUserDefine2, &QToolButton::clicked, this, &TfrmUserSet::sbUserDefine2Click);
  // QTextEdit has no maximum length, so the text is cut back on every change. The setPlainText
  // call fires textChanged again, but the length then equals the limit, so it does not recurse.
  // The cursor is moved to the end because setPlainText resets it.
  connect(edtRemark, &QTextEdit::textChanged, this, [this] {
    if (edtRemark->toPlainText().size() > kRemarkLength) {
      edtRemark->setPlainText(edtRemark->toPlainText().left(kRemarkLength));
      edtRemark->moveCursor(QTextCursor::End);
    }
  });

  FormCreate();
  // One page shows at a time: the size follows the largest page, not all three stacked.
  pnlCard->hide();
  pnlAuthorize->hide();
  SetClientSize(640, 460);
  edtUCard->setReadOnly(true);
  try {
    // Every combo item carries the group id as its data, which SelectGroup searches. If loading
    // throws, the hint is shown and the UID proposal is skipped.
    std::vector<TUserGrp> groups = TUGroupOperater().GetGroups();
    groups.push_back(UngroupedUserGroup());
    for (const TUserGrp& group : groups) cmbUGrp->addItem(group.UGrpName, group.UGrpId);
    SelectGroup(0);
    edtUID->setText(FormatUid(TUserOperater().NextUserId()));
  } catch (const std::exception&) {
    HintBox(_("Load group information error."));
  }
}

// An unset property converts to 0, so a dialog that was never opened for modify counts as add.
bool TfrmUserSet::IsModify() const {
  return btnOK->property("Tag").toInt() == 1;
}

// findData returns -1 when no item holds `groupId`, and setCurrentIndex(-1) clears the selection.
// Callers test currentIndex() < 0 and fall back to group 0.
void TfrmUserSet::SelectGroup(int groupId) {
  cmbUGrp->setCurrentIndex(cmbUGrp->findData(groupId));
}

void TfrmUserSet::OpenForAdd(int groupId) {
  SelectGroup(groupId);
  if (cmbUGrp->currentIndex() < 0) SelectGroup(0);
  btnOK->setProperty("Tag", 0);
  rbMale->setChecked(true);
  try {
    // If the stored default validity cannot be read, today's date is used instead.
    dtpUInvalidate->setDate(TUserOperater().DefaultValidity());
  } catch (const std::exception&) {
    dtpUInvalidate->setDate(Today());
  }
  Activate();
}

void TfrmUserSet::OpenForModify(const TUserInfo& user) {
  btnOK->setProperty("Tag", 1);
  // The opened copy lets StoreModifiedUser tell whether the certificate ID changed.
  OpenedUser = user;
  UserKey = user.UKey;
  edtUID->setText(user.UID);
  edtUFName->setText(user.UFName);
  edtULName->setText(user.ULName);
  edtEditUCard->setText(user.UCard);
  edtUPsw->setText(user.UPSW);
  edtUTel->setText(user.UTel);
  edtRemark->setPlainText(user.URemark);
  edtUserDefine1->setText(user.UserDefine1);
  edtUserDefine2->setText(user.UserDefine2);
  SelectGroup(user.UGrpId);
  if (!user.USex.isEmpty()) {
    // A USex of "1" checks female. Non-numeric text converts to 0 and checks male. An id with no
    // button leaves the current choice as it is.
    if (QAbstractButton* sex = rgUSex->button(user.USex.toInt())) sex->setChecked(true);
  }
  // Only the first ten characters are parsed, so a stored value that carries a time after the date
  // still reads; an unparsable value falls back to today.
  const QDate validity = QDate::fromString(user.UInvalidate.left(10), QStringLiteral("yyyy-MM-dd"));
  dtpUInvalidate->setDate(validity.isValid() ? validity : Today());
  Activate();
}

// Runs once, when the dialog opens: coming back from the card chooser or the input box keeps
// what the operator has entered.
void TfrmUserSet::Activate() {
  // If the configuration read fails, the captions keep their previous text and no message is
  // shown.
  try {
    TConfigOp config;
    lblUserDefine1->setText(config.GetUserDefine1Caption());
    lblUserDefine2->setText(config.GetUserDefine2Caption());
  } catch (const std::exception&) {
  }
  // The free fields sit beside their "Define" buttons, away from their caption labels: screen
  // readers take their captions from here.
  edtUserDefine1->setAccessibleName(lblUserDefine1->text());
  edtUserDefine2->setAccessibleName(lblUserDefine2->text());
  // In modify mode the wizard buttons are hidden and only page 0 is used. CardAtOpen records the
  // card as loaded; the edit-card buttons and StoreModifiedUser compare against it.
  if (IsModify()) {
    pnlCandInfo->show();
    btnPrevious->hide();
    btnNext->hide();
    ShowWizardPage(0);
    edtUFName->setFocus();
    lblHint->setText(_("User Information"));
    CardAtOpen = edtEditUCard->text().trimmed();
  } else {
    edtUPsw->setText(QLatin1String(kDefaultPassword));
    pnlCandInfo->hide();
    try {
      // On failure UserKey keeps its earlier value. Resetting PreparedKey to -1 forces the
      // authorisation page to reload on its first visit.
      UserKey = TUserOperater().NextUserKey();
    } catch (const std::exception&) {
    }
    PreparedKey = -1;
    btnPrevious->show();
    btnNext->show();
    ShowWizardPage(0);
    edtUFName->setFocus();
  }
}

void TfrmUserSet::ShowWizardPage(int n) {
  // Clamping keeps the page in place when asked to step past either end, e.g. n = 3 shows page 2
  // and n = -1 shows page 0.
  const int shown = std::clamp(n, 0, 2);
  if (shown == 2) PrepareAuthorizePage();
  pnlInfo0->setVisible(shown == 0);
  pnlCard->setVisible(shown == 1);
  pnlAuthorize->setVisible(shown == 2);
  const QString hints[] = {N_("Basic Information"), N_("Card Information"),
                           N_("Authorization Information")};
  lblHint->setText(_(hints[shown]));
  btnPrevious->setEnabled(shown > 0);
  btnNext->setEnabled(shown < 2);
  PageIndex = shown;
  update();
}

void TfrmUserSet::PrepareAuthorizePage() {
  // The frame reloads only when the key differs from the last one prepared. The user name is
  // therefore taken at the first visit for a key. After each stored add, UserKey moves on and the
  // next visit reloads.
  if (UserKey == PreparedKey) return;
  framRegist1->UserKey = UserKey;
  framRegist1->UserName =
      edtUFName->text().trimmed() + QStringLiteral(" ") + edtULName->text().trimmed();
  framRegist1->lvBeforehand->ClearRows();
  framRegist1->Reload();
  PreparedKey = UserKey;
}

bool TfrmUserSet::BasicChecks() {
  using user_rules::TBasicFault;
  // The first name is trimmed in the field itself, so the value checked matches the value stored.
  edtUFName->setText(edtUFName->text().trimmed());
  const TBasicFault fault =
      user_rules::CheckBasicFields(edtUID->text(), edtUFName->text(), edtUPsw->text());
  if (fault == TBasicFault::None) return true;
  ShowWizardPage(0);
  HintBox(user_rules::BasicFaultText(fault));
  // UidLength focuses the UID field and NameEmpty the first-name field; every other fault focuses
  // the password field.
  QLineEdit* field = fault == TBasicFault::UidLength   ? edtUID
                     : fault == TBasicFault::NameEmpty ? edtUFName
                                                       : edtUPsw;
  field->setFocus();
  return false;
}

bool TfrmUserSet::CardCheck() {
  // The number is padded in the field before the lookup, so the stored card matches what was
  // checked. An empty field skips the lookup. The modify path passes UserKey where this one passes
  // -1.
  edtUCard->setText(TCardOperater::PadCardNo(edtUCard->text()));
  if (!edtUCard->text().isEmpty() && TCardOperater().CardUsedByOther(edtUCard->text(), -1)) {
    ShowWizardPage(1);
    HintBox(_("This card has already existed."));
    edtUCard->setFocus();
    return false;
  }
  return true;
}

bool TfrmUserSet::UIDCheck() {
  // Exceptions from the lookup are not caught here; btnNextClick and btnOKClick catch them.
  if (TUserOperater().UserIdExists(edtUID->text().trimmed(), UserKey)) {
    ShowWizardPage(0);
    HintBox(_("Current user id has already existed."));
    edtUID->setFocus();
    return false;
  }
  return true;
}

void TfrmUserSet::btnNextClick() {
  try {
    // Page 0 needs the basic and UID checks and page 1 the card check; page 2 cannot reach this
    // step because Next is disabled there. Any exception leaves the page unchanged.
    if (PageIndex == 0 && !(BasicChecks() && UIDCheck())) return;
    if (PageIndex == 1 && !CardCheck()) return;
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
    return;
  }
  ShowWizardPage(PageIndex + 1);
}

void TfrmUserSet::btnPreviousClick() {
  ShowWizardPage(PageIndex - 1);
}

TUserInfo TfrmUserSet::BuildUser() const {
  TUserInfo user;
  user.UKey = UserKey;
  user.UID = edtUID->text().trimmed();
  user.UFName = edtUFName->text().trimmed();
  user.ULName = edtULName->text().trimmed();
  user.UName = user.UFName + QStringLiteral(" ") + user.ULName;
  user.UGrpId = cmbUGrp->currentData().toInt();
  // Add mode reads the card from page 1, modify mode from the card line on page 0.
  user.UCard = (IsModify() ? edtEditUCard : edtUCard)->text().trimmed();
  user.UPSW = edtUPsw->text();
  // With no sex button checked, checkedId is -1, which is stored as "0".
  user.USex = QString::number(std::max(rgUSex->checkedId(), 0));
  user.UInvalidate = FormatDate(dtpUInvalidate->date());
  user.UTel = edtUTel->text().trimmed();
  user.URemark = edtRemark->toPlainText().trimmed();
  user.UserDefine1 = edtUserDefine1->text();
  user.UserDefine2 = edtUserDefine2->text();
  return user;
}

// The checks run in order basic, card, UID, and the first failure stops the save. In add mode, OK
// pressed from any page still checks the page-1 card. An exception leaves the dialog open with a
// hint.
void TfrmUserSet::btnOKClick() {
  TfrmBaseEdit::btnOKClick();
  try {
    if (!BasicChecks()) return;
    if (!IsModify()) {
      if (!CardCheck()) return;
    } else {
      edtEditUCard->setText(TCardOperater::PadCardNo(edtEditUCard->text()));
      if (!edtEditUCard->text().isEmpty() &&
          TCardOperater().CardUsedByOther(edtEditUCard->text(), UserKey)) {
        HintBox(_("This card has already existed."));
        edtEditUCard->setFocus();
        return;
      }
    }
    if (!UIDCheck()) return;
    // Falls back to group 0 when no group is selected.
    if (cmbUGrp->currentIndex() < 0) SelectGroup(0);
    const TUserInfo user = BuildUser();
    if (IsModify())
      StoreModifiedUser(user);
    else
      StoreNewUser(user);
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
  }
}

void TfrmUserSet::StoreNewUser(const TUserInfo& user) {
  TUserOperater users;
  {
    // An exception in this block propagates to btnOKClick, so nothing after it runs.
    TTransactionGuard transaction;  // the user row and the card leaving the list together
    users.AddUser(user);
    if (!user.UCard.isEmpty()) TCardOperater().DeleteWaitingCardNo(user.UCard);
    transaction.Commit();
  }
  TRegUserOperater regs;
  // Authorisations are committed separately: if they fail, the user already stored stays and only
  // a hint is shown.
  try {
    TTransactionGuard transaction;
    framRegist1->lvBeforehand->Store(regs);
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(_("Save user authorizaton operation error."));
  }
  if (page) {
    TUserInfo stored = user;
    // The node key is the highest UKey in UserInfo after the insert, that is, the row just added.
    stored.UKey = MaxId(QStringLiteral("UserInfo"), QStringLiteral("UKey"));
    if (AddUserNode(page->tvUser, user.UGrpId, stored)) UpdateGroupCount(page->tvUser);
  }
  if (!HintYesNo(_("Add user successfully.") + QStringLiteral("\r") +
                 _("Do you continue to adding?"))) {
    accept();
    return;
  }
  // Continuing clears the fields but keeps the group and the validity date. It proposes a new UID
  // and key, and sets Added so that Cancel refreshes the tree. The new UserKey makes the
  // authorisation page reload on its next visit.
  ClearFields();
  LastUID = user.UID;
  edtUID->setText(FormatUid(users.NextUserId()));
  edtUPsw->setText(QLatin1String(kDefaultPassword));
  Added = true;
  UserKey = users.NextUserKey();
  ShowWizardPage(0);
  edtUFName->setFocus();
}

void TfrmUserSet::StoreModifiedUser(const TUserInfo& user) {
  {
    TTransactionGuard transaction;
    TRegUserOperater regs;
    // Entries written under the old certificate ID would stay on the controllers.
    if (user.UID != OpenedUser.UID)
      regs.QueueUserEntries(user.UKey, TRevocationReason::UidChanged);
    else if (!CardAtOpen.isEmpty() && user.UCard != CardAtOpen &&
             TUserOperater().UserHasCard(user.UKey))
      // The card was cleared or typed over in the box instead of deleted with its button: the
      // entries of the stored card would stay on the controllers.
      regs.QueueCardDeletes(user.UKey);
    else if (CardAtOpen.isEmpty() && !user.UCard.isEmpty())
      // A user without a card gets one: the entries under the UID written twice go, read
      // before the user row changes.
      regs.QueueCardlessDeletes(user.UKey);
    // The user row is updated after the queueing above, inside the same transaction, so a failure
    // writes neither.
    TUserOperater().UpdateUser(user);
    if (!user.UCard.isEmpty()) TCardOperater().DeleteWaitingCardNo(user.UCard);
    transaction.Commit();
  }
  // UserChanged is called only after the commit has succeeded.
  TfrmUserInfo::UserChanged(user.UKey);
  if (page) {
    QTreeWidgetItem* node = page->SelectedUserNode();
    // If the group is unchanged, the node is updated in place. Otherwise the node is deleted, the
    // old group is selected and recounted, and the user is added under the new group.
    if (node && NodeUser(node).UGrpId == user.UGrpId) {
      node->setData(0, NodeDataRole, QVariant::fromValue(user));
      node->setData(0, UserIdRole, user.UID);
      node->setText(0, user.UName + QStringLiteral(" (") + user.UID + QStringLiteral(")"));
    } else if (node) {
      QTreeWidgetItem* oldGroup = node->parent();
      delete node;
      // LastUserNode is reset together with the deleted node.
      page->LastUserNode = nullptr;
      page->tvUser->setCurrentItem(oldGroup);
      UpdateGroupCount(page->tvUser);
      if (AddUserNode(page->tvUser, user.UGrpId, user)) UpdateGroupCount(page->tvUser);
    }
  }
  accept();
}

void TfrmUserSet::ClearFields() {
  for (QLineEdit* field : {edtUID, edtUFName, edtULName, edtUPsw, edtUCard, edtEditUCard, edtUTel,
                           edtUserDefine1, edtUserDefine2})
    field->clear();
  edtRemark->clear();
  rbMale->setChecked(true);
}

void TfrmUserSet::btnCancelClick() {
  // Added is set only after a "continue adding" choice. The tree is then rebuilt and the last
  // added UID selected.
  if (Added && page) {
    page->RefreshTree();
    page->SelectNodeByText(LastUID);
  }
  TfrmBaseEdit::btnCancelClick();
}

void TfrmUserSet::btnSelCardClick() {
  QString card;
  // The field changes only when the chooser returns true.
  if (ChooseWaitingCard(this, card)) edtUCard->setText(card);
}

void TfrmUserSet::btnClearClick() {
  edtUCard->clear();
}

void TfrmUserSet::btnEditSelCardClick() {
  // A new card may be chosen only once the stored card is gone from the field, either deleted with
  // X or edited by hand.
  if (!CardAtOpen.isEmpty() && edtEditUCard->text().trimmed() == CardAtOpen) {
    HintBox(_("Please delete old card."));
    return;
  }
  QString card;
  if (ChooseWaitingCard(this, card)) edtEditUCard->setText(card);
}

void TfrmUserSet::btnEditClearClick() {
  // When the field still holds the stored card, X removes it from the database at once, after
  // confirmation. The controller deletes are queued and the card cleared in one transaction. In
  // any other case only the box is cleared.
  if (!CardAtOpen.isEmpty() && edtEditUCard->text().trimmed() == CardAtOpen) {
    if (!HintYesNo(_("Are you sure delete card?"))) return;
    try {
      TTransactionGuard transaction;
      TRegUserOperater().QueueCardDeletes(UserKey);
      TUserOperater().ClearUserCard(UserKey);
      transaction.Commit();
    } catch (const std::exception&) {
      HintBox(_("The delete operation error."));
      return;
    }
    // CardAtOpen keeps the old number. StoreModifiedUser's UserHasCard test then finds no stored
    // card and queues nothing more for it.
    TfrmUserInfo::UserChanged(UserKey);
    if (page) {
      if (QTreeWidgetItem* node = page->SelectedUserNode()) {
        TUserInfo shown = NodeUser(node);
        shown.UCard.clear();
        node->setData(0, NodeDataRole, QVariant::fromValue(shown));
      }
    }
  }
  edtEditUCard->clear();
}

void TfrmUserSet::DefineCaption(int which) {
  QLabel* label = which == 1 ? lblUserDefine1 : lblUserDefine2;
  const QString answer =
      InputText(_("Setting"), which == 1 ? _("User-define 1") : _("User-define 2"), label->text());
  // An unchanged answer returns early without writing the configuration.
  if (answer == label->text()) return;
  try {
    TConfigOp config;
    if (which == 1)
      config.SetUserDefine1Caption(answer);
    else
      config.SetUserDefine2Caption(answer);
    // The label and the accessible name change only after the configuration write has succeeded.
    label->setText(answer);
    (which == 1 ? edtUserDefine1 : edtUserDefine2)->setAccessibleName(answer);
  } catch (const std::exception&) {
    HintBox(_("The operation error."));
  }
}

void TfrmUserSet::sbUserDefine1Click() {
  DefineCaption(1);
}

void TfrmUserSet::sbUserDefine2Click() {
  DefineCaption(2);
}
