// The dialog bases, the configuration dialog, the system password dialog and the About box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "ShellTest.h"
#include "app/AboutFrm.h"
#include "app/BaseSetFrm.h"
#include "app/Configuration.h"
#include "app/FormTranslation.h"
#include "app/LoginFrm.h"
#include "app/ShowBaseFrm.h"
#include "app/SysPasswordFrm.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Login.h"

// ---- bases ---------------------------------------------------------------------------------

namespace {

// Smallest descendant of the edit dialog base. Its hint is set with N_ before FormCreate, and the
// German test expects it translated right after construction, so FormCreate is where the captions
// are translated.
class TfrmSample : public TfrmBaseEdit {
 public:
  TfrmSample() {
    lblHint->setText(N_("System Password Setting"));
    FormCreate();
    // The test checks that the dialog is at least 300 pixels wide and that its minimum and maximum
    // sizes are equal.
    SetClientSize(300, 200);
  }
};

// Smallest descendant of the floating window base; its title is set before FormCreate, as in
// TfrmSample.
class TfrmSampleShow : public TfrmShowBase {
 public:
  TfrmSampleShow() {
    lbl_title->setText(N_("Configuration"));
    FormCreate();
  }
};

}  // namespace

class DialogBases : public ShellTest {};

// OK in the base alone neither closes nor accepts, so all five cases end Rejected; only the four
// cancel paths hide the dialog.
TEST_F(DialogBases, OkLeavesTheDecisionToTheDescendantAndEveryCancelCloses) {
  const struct {
    const char* how;
    // Plain function pointer: the case lambdas capture nothing, so they convert to it.
    void (*act)(TfrmSample&);
    bool closes;
  } cases[] = {
      {"OK", [](TfrmSample& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); }, false},
      {"Cancel", [](TfrmSample& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); }, true},
      {"hidden cancel button", [](TfrmSample& d) { d.bbtnCancel->click(); }, true},
      {"Escape", [](TfrmSample& d) { QTest::keyClick(&d, Qt::Key_Escape); }, true},
      {"close box", [](TfrmSample& d) { d.close(); }, true},
  };
  // A new dialog is built for each case, so one case cannot leave another with a hidden or
  // finished dialog.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    TfrmSample dialog;
    dialog.show();
    c.act(dialog);
    EXPECT_EQ(!dialog.isVisible(), c.closes);
    // Rejected also holds for OK, because only a descendant decides to accept.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
}

TEST_F(DialogBases, CaptionsAreTranslatedAtCreationAndSizesFitTheTexts) {
  // The language is switched before the dialog is built, because captions are translated at
  // creation and not afterwards.
  gw::UseLanguage("de");
  TfrmSample dialog;
  EXPECT_EQ(dialog.btnOK->text(), "&OK");
  EXPECT_EQ(dialog.btnCancel->text(), "&Abbrechen");
  EXPECT_EQ(dialog.lblHint->text(), "Systempasswort ändern");
  EXPECT_TRUE(dialog.btnOK->isDefault());
  EXPECT_GE(dialog.width(), 300);
  // Equal minimum and maximum sizes mean the user cannot resize the dialog.
  EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
  // The hidden cancel button lies left of the visible area but still works when clicked from code,
  // as the first test shows.
  EXPECT_LT(dialog.bbtnCancel->geometry().right(), 0);  // outside the visible area
  dialog.show();
  // Activating the layout makes the geometries final before they are read.
  dialog.layout()->activate();
  // The parts are stacked, none laid over another.
  EXPECT_EQ(dialog.imgTop->geometry(), QRect(0, 0, dialog.width(), 56));
  // Stacking from the top: a 56-pixel banner image, the info panel, a 4-pixel line, then the
  // 67-pixel button panel at the bottom.
  EXPECT_EQ(dialog.pnlInfo->y(), 56);
  EXPECT_EQ(dialog.imgLine->y(), dialog.pnlInfo->geometry().bottom() + 1);
  EXPECT_EQ(dialog.imgLine->height(), 4);
  EXPECT_EQ(dialog.Panel1->geometry(), QRect(0, dialog.height() - 67, dialog.width(), 67));
  // With the line ending right where the button panel starts, the info panel takes all the height
  // left between banner and line.
  EXPECT_EQ(dialog.imgLine->geometry().bottom() + 1, dialog.Panel1->y());
  EXPECT_GT(dialog.pnlInfo->height(), 0);

  TfrmSampleShow info;
  EXPECT_EQ(info.lbl_title->text(), "Einstellungen");
  // Title font size in pixels, which does not change with screen resolution.
  EXPECT_EQ(info.lbl_title->font().pixelSize(), 17);
  EXPECT_TRUE(info.windowFlags() & Qt::FramelessWindowHint);
  info.show();
  info.layout()->activate();
  // The button panel's own layout is also activated before the imgHit geometries are read.
  info.Panel1->layout()->activate();
  EXPECT_EQ(info.imgHitTop->height(), 28);
  EXPECT_EQ(info.imgHitMain->y(), info.imgHitTop->geometry().bottom() + 1);
  EXPECT_GT(info.imgHitMain->height(), 300);
  QTest::mouseClick(info.sbClose, Qt::LeftButton);
  EXPECT_FALSE(info.isVisible());
  // The close button's accessible name is translated as well as its caption.
  EXPECT_EQ(info.sbClose->accessibleName(), "Fenster schließen");
}

// A floating window has no frame, so its close button must be reachable and usable with the
// keyboard alone.
TEST_F(DialogBases, TheKeyboardClosesAFloatingWindow) {
  TfrmSampleShow info;
  info.show();
  // Tab focus is in the button's policy, so Tab can reach it.
  EXPECT_TRUE(info.sbClose->focusPolicy() & Qt::TabFocus);
  info.sbClose->setFocus();
  QTest::keyClick(info.sbClose, Qt::Key_Space);
  EXPECT_FALSE(info.isVisible());
  // The window is shown again so that Escape on the button is tested separately from Space.
  info.show();
  QTest::keyClick(info.sbClose, Qt::Key_Escape);
  EXPECT_FALSE(info.isVisible());
}

// ---- configuration -------------------------------------------------------------------------

class Configuration : public ShellTest {
 protected:
  // The settings are read only when the dialog is shown, so a test must write PublicInfo before
  // calling Open.
  std::unique_ptr<TfrmConfig> Open() {
    auto dialog = std::make_unique<TfrmConfig>();
    dialog->show();  // activation reads the settings
    return dialog;
  }
};

// Stored port setting (id 6) against the selected item: a number from 1 to 20 selects item number
// minus one, with spaces trimmed, so " 7 " selects 6. Blank, 0 and 25 select nothing without a
// message; text that is not a number also selects nothing but shows a hint.
TEST_F(Configuration, OpensWithTheStoredSerialPort) {
  const struct {
    const char* stored;
    int item;  // -1: no port selected
    bool error;
  } cases[] = {{"3", 2, false},   {"1", 0, false},    {"20", 19, false}, {" 7 ", 6, false},
               {"", -1, false},   {"   ", -1, false}, {"0", -1, false},  {"25", -1, false},
               {"abc", -1, true}, {"COM3", -1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Hints add up across openings, so they are cleared for each case.
    messages.Clear();
    Exec(QStringLiteral("update PublicInfo set value='%1' where id=6").arg(c.stored));
    auto dialog = Open();
    EXPECT_EQ(dialog->cmbCom->currentIndex(), c.item);
    EXPECT_EQ(messages.hints,
              c.error ? QStringList{"Get current serial port error."} : QStringList());
    // Even an unreadable port leaves the dialog open.
    EXPECT_TRUE(dialog->isVisible());
  }
}

// Twenty ports, COM1 to COM20, all visible at once; the installed languages are shown by name,
// with their codes kept in a hidden list.
TEST_F(Configuration, ListsPortsAndInstalledLanguagesAndHidesTheSkinAndPortButton) {
  auto dialog = Open();
  ASSERT_EQ(dialog->cmbCom->count(), 20);
  EXPECT_EQ(dialog->cmbCom->itemText(0), "COM1");
  EXPECT_EQ(dialog->cmbCom->itemText(19), "COM20");
  EXPECT_EQ(dialog->cmbCom->maxVisibleItems(), 20);
  QStringList names, codes;
  for (int i = 0; i < dialog->cmb_lang->count(); ++i) names << dialog->cmb_lang->itemText(i);
  for (int i = 0; i < dialog->lst_lang->count(); ++i) codes << dialog->lst_lang->item(i)->text();
  // The hidden code list is in the same order as the names, so one index gives both the name and
  // its code.
  EXPECT_EQ(codes, QStringList({"en", "de", "zh_CN"}));
  EXPECT_EQ(names, QStringList({"English", "Deutsch", QString::fromUtf8("简体中文")}));
  EXPECT_FALSE(dialog->lst_lang->isVisible());
  EXPECT_FALSE(dialog->edt_skin->isVisible());
  EXPECT_FALSE(dialog->btnIOPort->isVisible());
  EXPECT_EQ(dialog->sp_invalidate->minimum(), 1);
  EXPECT_EQ(dialog->sp_invalidate->maximum(), 50);
  EXPECT_EQ(dialog->windowTitle(), "Configuration");
}

// The language item follows the LanguageCode global, and an unknown or empty code selects nothing.
// The validity in years comes from id 2, with 50 used when the text is no number or empty. The
// skin file name comes from id 10.
TEST_F(Configuration, ActivationShowsLanguageValidityAndSkin) {
  const struct {
    const char* language;
    const char* validity;
    int language_item;
    int years;
  } cases[] = {{"de", "7", 1, 7},
               {"zh_CN", "50", 2, 50},
               {"en", "abc", 0, 50},
               {"xx", "", -1, 50},
               {"", "1", -1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // The selection follows the LanguageCode global, not the stored language row.
    LanguageCode = c.language;
    Exec(QStringLiteral("update PublicInfo set value='%1' where id=2").arg(c.validity));
    Exec("update PublicInfo set value='other.urf' where id=10");
    auto dialog = Open();
    EXPECT_EQ(dialog->cmb_lang->currentIndex(), c.language_item);
    EXPECT_EQ(dialog->sp_invalidate->value(), c.years);
    EXPECT_EQ(dialog->edt_skin->text(), "other.urf");
  }
}

TEST_F(Configuration, OkStoresTheChoicesSwitchesTheLanguageAndCarriesTheSkinThrough) {
  Exec("update PublicInfo set value='other.urf' where id=10");
  auto dialog = Open();
  // Item 3 is COM4, stored as "4" (item plus one).
  dialog->cmbCom->setCurrentIndex(3);
  dialog->cmb_lang->setCurrentIndex(2);
  dialog->sp_invalidate->setValue(12);
  // btnOKClick is called directly, so no button click or focus is involved.
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(messages.all.isEmpty());
  EXPECT_EQ(Scalar("select value from PublicInfo where id=6"), "4");
  EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), "zh_CN");
  EXPECT_EQ(Scalar("select value from PublicInfo where id=2"), "12");
  EXPECT_EQ(Scalar("select value from PublicInfo where id=10"), "other.urf");
  EXPECT_EQ(LanguageCode, "zh_CN");
  EXPECT_EQ(SkinFile, "other.urf");
  // The translation itself is switched, not only the stored code.
  EXPECT_EQ(_("Hint"), QString::fromUtf8("提示"));
}

// With no language item chosen, OK keeps the current code, even an uninstalled one such as "xx",
// and stores that code in id 3.
TEST_F(Configuration, OkWithNoLanguageSelectedKeepsTheCurrentLanguage) {
  for (const char* current : {"de", "xx"}) {
    SCOPED_TRACE(current);
    LanguageCode = current;
    gw::UseLanguage(current);
    auto dialog = Open();
    dialog->cmb_lang->setCurrentIndex(-1);
    dialog->btnOKClick();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_EQ(LanguageCode, current);
    EXPECT_EQ(gw::CurrentLanguage(), current);
    EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), current);
  }
}

// No item is -1, so the stored port is -1 plus one, that is "0".
TEST_F(Configuration, OkWithNoPortSelectedStoresPortZero) {
  Exec("update PublicInfo set value='' where id=6");
  auto dialog = Open();
  ASSERT_EQ(dialog->cmbCom->currentIndex(), -1);
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Scalar("select value from PublicInfo where id=6"), "0");
}

TEST_F(Configuration, AFailedSaveSaysWhatFailedAndKeepsTheDialogOpen) {
  {
    // Refusing the validity row (id 2) ends the save before the port row is written, so the port
    // keeps its stored "1".
    RefuseUpdatesOfSetting(2);
    auto dialog = Open();
    dialog->cmbCom->setCurrentIndex(4);
    dialog->btnOKClick();
    EXPECT_EQ(messages.hints, QStringList{"Operation failed."});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Scalar("select value from PublicInfo where id=6"), "1");  // port not saved
    // The trigger is dropped so that the next block can save the validity.
    Exec("drop trigger refuse_2");
  }
  messages.Clear();
  {
    // Refusing the port row (id 6) after German, item 1, has been chosen.
    RefuseUpdatesOfSetting(6);
    auto dialog = Open();
    dialog->cmb_lang->setCurrentIndex(1);
    dialog->cmbCom->setCurrentIndex(4);
    dialog->btnOKClick();
    // The single hint already comes in German, so the language was saved and switched before the
    // port failed.
    EXPECT_EQ(messages.hints.size(), 1);
    // The language is already switched and saved when the port fails.
    EXPECT_EQ(messages.hints.value(0), _("Set current serial port error."));
    EXPECT_EQ(messages.hints.value(0),
              "Die serielle Schnittstelle konnte nicht gespeichert werden.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Scalar("select value from PublicInfo where id=3"), "de");
    EXPECT_EQ(Scalar("select value from PublicInfo where id=6"), "1");
  }
}

// The line: a serial port, or a device server on the network chosen and addressed with the
// keyboard alone; an unusable address saves nothing.
TEST_F(Configuration, ChoosesADeviceServerOnTheNetwork) {
  // Stored line (id 15) against the line kind and the shown address: empty gives the serial port
  // (0), an rfc2217 scheme gives kind 2, and a tcp scheme in any case gives kind 1, shown without
  // the scheme. An address without a scheme is taken as kind 1 and shown unchanged so it can be
  // mended. Only the serial kind enables the COM box, and only the other kinds enable the address.
  const struct {
    const char* stored;
    int kind;
    const char* shown;
  } cases[] = {{"", 0, ""},
               {"rfc2217://10.0.0.7:4001", 2, "10.0.0.7:4001"},
               {"TCP://door-server:4001", 1, "door-server:4001"},
               {"door-server", 1, "door-server"}};  // unusable: shown to be mended
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Exec(QStringLiteral("update PublicInfo set value='%1' where id=15").arg(c.stored));
    auto dialog = Open();
    EXPECT_EQ(dialog->cmbLine->currentIndex(), c.kind);
    EXPECT_EQ(dialog->edtLineAddress->text(), c.shown);
    EXPECT_EQ(dialog->cmbCom->isEnabled(), c.kind == 0);
    EXPECT_EQ(dialog->edtLineAddress->isEnabled(), c.kind != 0);
  }
  Exec("update PublicInfo set value='' where id=15");
  auto dialog = Open();
  // The buddies let each label's mnemonic move focus to its field.
  EXPECT_EQ(dialog->lblLine->buddy(), dialog->cmbLine);
  EXPECT_EQ(dialog->lblLineAddress->buddy(), dialog->edtLineAddress);
  // The window must be active to receive the simulated keys and the focus changes.
  QApplication::setActiveWindow(dialog.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  dialog->cmbLine->setFocus();
  // Down moves the kind from the serial port (0) to raw TCP (1).
  QTest::keyClick(dialog->cmbLine, Qt::Key_Down);  // raw TCP
  EXPECT_EQ(dialog->cmbLine->currentIndex(), 1);
  // Tab skips the COM box because the TCP kind has disabled it.
  QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);  // past the disabled COM port
  ASSERT_EQ(dialog->focusWidget(), dialog->edtLineAddress);
  QTest::keyClicks(dialog->edtLineAddress, "door-server");
  // An address without a port gives one hint, saves nothing and keeps the dialog open.
  dialog->btnOKClick();
  EXPECT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints.value(0).contains("is no device server address"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Scalar("select value from PublicInfo where id=15"), "");
  QTest::keyClicks(dialog->edtLineAddress, ":4001");
  dialog->btnOKClick();
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(Scalar("select value from PublicInfo where id=15"), "tcp://door-server:4001");

  dialog = Open();
  EXPECT_EQ(dialog->cmbLine->currentIndex(), 1);
  // Going back to the serial port empties the line setting, and COM item 2 is stored as port "3".
  dialog->cmbLine->setCurrentIndex(0);  // back to the serial port
  dialog->cmbCom->setCurrentIndex(2);
  dialog->btnOKClick();
  EXPECT_EQ(Scalar("select value from PublicInfo where id=15"), "");
  EXPECT_EQ(Scalar("select value from PublicInfo where id=6"), "3");
}

// Captions are translated, while port names and language names are shown as they are in every
// language.
TEST_F(Configuration, IsTranslatedButNamesAndPortsAreNot) {
  gw::UseLanguage("de");
  LanguageCode = "de";
  auto dialog = Open();
  EXPECT_EQ(dialog->windowTitle(), "Einstellungen");
  EXPECT_EQ(dialog->lblCom->text(), "Serielle Schnittstelle:");
  EXPECT_EQ(dialog->lblInvalidate->text(), "Gültigkeit neuer Benutzer (Jahre):");
  EXPECT_EQ(dialog->cmbCom->itemText(2), "COM3");
  EXPECT_EQ(dialog->cmb_lang->itemText(0), "English");
  EXPECT_EQ(dialog->cmb_lang->currentIndex(), 1);
}

// ---- system password -----------------------------------------------------------------------

class SystemPassword : public ShellTest {
 protected:
  // Runs the real login dialog with the given password and reports whether it logged in.
  static bool LoginAccepts(const QString& password) {
    TfrmLogin login;
    login.show();
    login.edtPassword->setText(password);
    login.btnOKClick();
    return login.LoggedIn;
  }
};

// Each refusal shows exactly one hint, keeps the dialog open, leaves the stored password "Secret"
// and, where given, puts focus on the field to correct.
TEST_F(SystemPassword, RefusesAWrongOldPasswordADifferingConfirmationAndADatabaseError) {
  TLoginOperater().SetPassword("Secret");
  const struct {
    const char* name;
    const char* oldPassword;
    const char* newPassword;
    const char* confirm;
    const char* message;
    // Pointer to the edit member that should hold focus after the refusal; null skips the check.
    QLineEdit* TfrmSysPassword::*focus;
    bool breakDatabase;
  } cases[] = {
      {"wrong old password", "secret", "new", "new", "Old password is not correct.",
       &TfrmSysPassword::edtOldPwd, false},
      {"old password one character short", "Secre", "new", "new", "Old password is not correct.",
       &TfrmSysPassword::edtOldPwd, false},
      {"empty old password", "", "new", "new", "Old password is not correct.",
       &TfrmSysPassword::edtOldPwd, false},
      {"confirmation differs", "Secret", "new", "New",
       "The new passord and the confirm password are different", &TfrmSysPassword::edtConfirmPwd,
       false},
      {"confirmation missing", "Secret", "new", "",
       "The new passord and the confirm password are different", &TfrmSysPassword::edtConfirmPwd,
       false},
      {"database error", "Secret", "new", "new", "Setting password error.", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    // Renaming the settings table makes the write fail, even though the old password and
    // confirmation are right.
    if (c.breakDatabase) Exec("alter table PublicInfo rename to PublicInfoGone");
    TfrmSysPassword dialog;
    dialog.show();
    dialog.edtOldPwd->setText(c.oldPassword);
    dialog.edtNewPwd->setText(c.newPassword);
    dialog.edtConfirmPwd->setText(c.confirm);
    dialog.btnOKClick();
    EXPECT_EQ(messages.hints, QStringList{c.message});
    EXPECT_TRUE(dialog.isVisible());
    if (c.focus) {
      EXPECT_EQ(dialog.focusWidget(), dialog.*c.focus);
    }
    // The table is renamed back before the stored password is read.
    if (c.breakDatabase) Exec("alter table PublicInfoGone rename to PublicInfo");
    EXPECT_EQ(Scalar("select value from PublicInfo where id=1"), "Secret");
  }
}

// Quotes, SQL-like text, non-ASCII letters and the empty string are each stored exactly as typed.
// Each round enters the previous round's password as the old one, and login accepts the new
// password but not the same with an "x" added.
TEST_F(SystemPassword, StoresTheNewPasswordAsTypedForTheNextLogin) {
  for (const QString& password :
       {QStringLiteral("it's"), QStringLiteral("Ä ' \" ;--"), QString()}) {
    SCOPED_TRACE(password.toStdString());
    const QString old = TLoginOperater().GetPassword();
    TfrmSysPassword dialog;
    dialog.show();
    dialog.edtOldPwd->setText(old);
    dialog.edtNewPwd->setText(password);
    dialog.edtConfirmPwd->setText(password);
    dialog.btnOKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.all.isEmpty());
    EXPECT_EQ(Scalar("select value from PublicInfo where id=1"), password);
    EXPECT_TRUE(LoginAccepts(password));
    EXPECT_FALSE(LoginAccepts(password + "x"));
    messages.Clear();
  }
}

// The password fields show no typed text, and Cancel leaves the fresh installation's "123456" in
// place.
TEST_F(SystemPassword, EditsHideWhatIsTypedAndCancelChangesNothing) {
  TfrmSysPassword dialog;
  EXPECT_EQ(dialog.windowTitle(), "System Password");
  EXPECT_EQ(dialog.lblHint->text(), "System Password Setting");
  for (QLineEdit* edit : {dialog.edtOldPwd, dialog.edtNewPwd, dialog.edtConfirmPwd})
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  dialog.show();
  dialog.edtOldPwd->setText("123456");
  dialog.edtNewPwd->setText("x");
  dialog.edtConfirmPwd->setText("x");
  dialog.btnCancelClick();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(Scalar("select value from PublicInfo where id=1"), "123456");
}

// ---- About ---------------------------------------------------------------------------------

class About : public ShellTest {};

// The version label's prefix follows the language ("Ver: " or "Version: ") and the title is
// translated, while the product name stays the same. A click on the database credit label closes
// the box.
TEST_F(About, ShowsProductVersionAndCreditsAndClosesOnAClick) {
  AppVersion = "1.2.3";
  for (const char* code : {"en", "de"}) {
    SCOPED_TRACE(code);
    gw::UseLanguage(code);
    TAboutBox box;
    EXPECT_EQ(box.Version->text(),
              QString(code == QString("de") ? "Version: " : "Ver: ") + "1.2.3");
    EXPECT_EQ(box.windowTitle(), code == QString("de") ? "Info" : "About");
    EXPECT_EQ(box.ProductName->text(), "Gatewarden -KV60");
    EXPECT_TRUE(box.DatabaseCredit->text().startsWith("SQLite 3."));
    EXPECT_TRUE(box.TranslationCredit->text().contains("gettext"));
    // The program icon must have loaded into the label.
    EXPECT_FALSE(box.ProgramIcon->pixmap().isNull());
    box.show();
    QTest::mouseClick(box.DatabaseCredit, Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
  }
}
