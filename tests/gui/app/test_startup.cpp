// The start-up sequence: login, single instance, "-debug", database and language problems.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <functional>

#include "ShellTest.h"
#include "app/LoginFrm.h"
#include "app/MainFrm.h"
#include "app/Startup.h"
#include "base/SingleInstance.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Login.h"
#include "data/db_Connect.h"

// Fixture for the start-up tests. Each test builds its own TStartup through Start, and TearDown
// destroys it before the shell fixture's own clean-up.
class Startup : public ShellTest {
 protected:
  // Runs the start-up with `answer` acting on the login dialog as the operator would.
  bool Start(const std::function<void(TfrmLogin&)>& answer,
             const QStringList& arguments = {QStringLiteral("gatewarden")}) {
    // The callback shows the dialog before handing it to `answer`, so an answer that checks
    // isVisible sees a shown dialog. The wrong-password test relies on this after each try.
    startup = std::make_unique<TStartup>(arguments, [answer](TfrmLogin& login) {
      login.show();
      answer(login);
    });
    // Run gives true only when the main window opened. It gives false on cancel, on a second
    // instance and on a database that cannot be used.
    return startup->Run();
  }

  // Builds an answer that types one password and presses OK once, with no cancel after it.
  static std::function<void(TfrmLogin&)> Type(const QString& password) {
    return [password](TfrmLogin& login) {
      login.edtPassword->setText(password);
      login.btnOKClick();
    };
  }

  void TearDown() override {
    // Resetting before ShellTest::TearDown destroys the windows while the shell's state still
    // exists. The loops below reset the same way and then start again.
    startup.reset();
    ShellTest::TearDown();
  }

  // Null between runs. The loop tests reset it after each case so that every Start begins with no
  // windows.
  std::unique_ptr<TStartup> startup;
};

TEST_F(Startup, TheInitialPasswordOpensTheMainWindowOnTheUserPage) {
  ASSERT_TRUE(Start(Type("123456")));
  ASSERT_NE(startup->MainWindow(), nullptr);
  EXPECT_TRUE(startup->MainWindow()->isVisible());
  EXPECT_EQ(startup->MainWindow()->CurrentPage(), TfrmMain::TPage::User);
  EXPECT_EQ(TfrmMain::Instance(), startup->MainWindow());
  EXPECT_TRUE(startup->Login()->LoggedIn);
  EXPECT_FALSE(startup->Login()->isVisible());
  // The joined text in the failure message shows any unexpected hint or question.
  EXPECT_TRUE(messages.all.isEmpty()) << messages.all.join("|").toStdString();
  EXPECT_TRUE(startup->Guard().IsHeld());
  EXPECT_EQ(SkinFile, "plex.urf");
  EXPECT_EQ(AppVersion, QStringLiteral(GATEWARDEN_VERSION));
  EXPECT_FALSE(QApplication::windowIcon().isNull());
  EXPECT_FALSE(DebugMode);
}

TEST_F(Startup, AWrongPasswordIsRefusedAsOftenAsItIsTriedAndCancelEndsTheRun) {
  TLoginOperater().SetPassword("Secret");
  // Apart from the empty string, each entry differs from "Secret" only by case, by length, or by a
  // leading or trailing space. Since all must fail, the check neither trims nor folds case.
  const QStringList wrong = {"", "secret", "SECRET", "Secre", "Secret ", " Secret", "Secrets"};
  bool stayedOpen = true;
  const bool run = Start([&](TfrmLogin& login) {
    for (const QString& password : wrong) {
      login.edtPassword->setText(password);
      login.btnOKClick();
      // Accumulates over all seven tries, so a single try that closed the dialog or logged in
      // makes it false.
      stayedOpen = stayedOpen && login.isVisible() && !login.LoggedIn;
    }
    // Cancel after the failures makes Run return false with exit code 0, the same as a plain
    // cancel.
    login.btnCancelClick();
  });
  EXPECT_FALSE(run);
  EXPECT_TRUE(stayedOpen);
  // One "Password error." hint per try, seven in all.
  EXPECT_EQ(messages.hints, QStringList(wrong.size(), "Password error."));
  EXPECT_EQ(startup->MainWindow(), nullptr);
  EXPECT_EQ(TfrmMain::Instance(), nullptr);
  // Cancelling is an ordinary end. A second instance or a database failure exits non-zero.
  EXPECT_EQ(startup->ExitCode(), 0);
}

TEST_F(Startup, KeysAndTheCloseBoxOfTheLoginDialog) {
  struct Case {
    const char* name;
    std::function<void(TfrmLogin&)> act;
    bool mainWindow;
  } cases[] = {
      {"Escape in the password box, right password typed",
       [](TfrmLogin& l) {
         // Typed key by key, so Escape must win even with the right password in the box.
         QTest::keyClicks(l.edtPassword, "123456");
         QTest::keyClick(l.edtPassword, Qt::Key_Escape);
       },
       false},
      {"the close box", [](TfrmLogin& l) { l.close(); }, false},
      {"the Cancel button", [](TfrmLogin& l) { QTest::mouseClick(l.btnCancel, Qt::LeftButton); },
       false},
      {"Enter in the password box",
       [](TfrmLogin& l) {
         QTest::keyClicks(l.edtPassword, "123456");
         QTest::keyClick(l.edtPassword, Qt::Key_Return);
       },
       true},
      {"the OK button",
       [](TfrmLogin& l) {
         l.edtPassword->setText("123456");
         QTest::mouseClick(l.btnOK, Qt::LeftButton);
       },
       true},
  };
  // Every case runs in one fixture. Resetting at the end of each iteration lets the next case
  // start with no windows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Start(c.act), c.mainWindow);
    EXPECT_EQ(startup->MainWindow() != nullptr, c.mainWindow);
    EXPECT_TRUE(messages.all.isEmpty());
    startup.reset();
  }
}

TEST_F(Startup, APasswordWithAQuoteOrAnEmptyOneIsMatchedAsPlainText) {
  // A single quote, two quotes and the null QString. Each must survive SetPassword and GetPassword
  // and must still open the main window.
  for (const QString& password : {QStringLiteral("it's"), QStringLiteral("''"), QString()}) {
    SCOPED_TRACE(password.toStdString());
    TLoginOperater login;
    login.SetPassword(password);
    EXPECT_EQ(login.GetPassword(), password);
    EXPECT_TRUE(login.CheckPassword(password));
    // One appended character must fail, so the password is not matched as a prefix.
    EXPECT_FALSE(login.CheckPassword(password + "x"));
    EXPECT_TRUE(Start(Type(password)));
    startup.reset();
  }
  EXPECT_TRUE(messages.all.isEmpty());
}

TEST_F(Startup, OnlyTheExactDebugSwitchAmongTheArgumentsTurnsTheDebugLogOn) {
  const struct {
    QStringList arguments;
    bool debug;
  } cases[] = {
      {{"gatewarden"}, false},
      {{"gatewarden", "-debug"}, true},
      {{"gatewarden", "-DEBUG"}, false},
      {{"gatewarden", "-Debug"}, false},
      {{"gatewarden", "--debug"}, false},
      {{"gatewarden", "debug"}, false},
      {{"gatewarden", "x", "-debug", "y"}, true},
      {{"-debug"}, false},  // the program's own name is no switch
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    // The flag is global, so it is reset before each case. Otherwise an earlier case that turned
    // it on would leave it on.
    DebugMode = false;
    // Worked through the cases: only the exact, case-sensitive "-debug" counts, at any position
    // after the first argument. The first argument is never tested, so {"-debug"} alone gives
    // false.
    EXPECT_EQ(DebugSwitchGiven(c.arguments), c.debug);
    // Cancelling at once still shows the expected DebugMode, so the flag is set before the login
    // dialog answers.
    Start([](TfrmLogin& l) { l.btnCancelClick(); }, c.arguments);
    EXPECT_EQ(DebugMode, c.debug);
    startup.reset();
  }
}

TEST_F(Startup, ASecondInstanceSaysSoAndOpensNoWindow) {
  // Holding the guard under TStartup's own instance name makes the start-up find a running
  // program.
  TSingleInstance first(TStartup::kInstanceName);
  ASSERT_TRUE(first.TryAcquire());
  bool asked = false;
  EXPECT_FALSE(Start([&](TfrmLogin&) { asked = true; }));
  // The refusal comes before any login dialog, so the answer never runs and Login() stays null.
  EXPECT_FALSE(asked);
  EXPECT_EQ(messages.hints, QStringList{"One program is running!"});
  EXPECT_EQ(startup->Login(), nullptr);
  EXPECT_EQ(startup->MainWindow(), nullptr);
  EXPECT_NE(startup->ExitCode(), 0);
  // The refused start-up leaves the other holder's guard in place.
  EXPECT_TRUE(first.IsHeld());
}

TEST_F(Startup, TheGuardOfARunningProgramHoldsAndThatOfAKilledOneIsTakenOver) {
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child uses the fixture's installation and runtime directories, so its lock file is the one
  // `guard` names. The offscreen platform lets it run without a display.
  env.insert("GATEWARDEN_HOME", installDir->path());
  env.insert("XDG_RUNTIME_DIR", runtimeDir->path());
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(BuildRoot() + "/gatewarden", {});
  ASSERT_TRUE(program.waitForStarted(10000));

  TSingleInstance guard(TStartup::kInstanceName);
  // The program takes the guard and waits at its login dialog.
  for (int i = 0; i < 300 && !QFileInfo::exists(guard.LockFileName()); ++i) QThread::msleep(100);
  ASSERT_TRUE(QFileInfo::exists(guard.LockFileName())) << "the program never took the guard";
  // While its holder lives, the guard cannot be taken, not even from another process.
  EXPECT_FALSE(guard.TryAcquire());
  EXPECT_EQ(program.state(), QProcess::Running);

  // kill gives the child no chance to remove the lock file.
  program.kill();  // as in a crash: the lock file stays behind
  ASSERT_TRUE(program.waitForFinished(10000));
  EXPECT_TRUE(QFileInfo::exists(guard.LockFileName()));
  // The leftover file alone does not block: a guard whose holder has died can be taken over.
  EXPECT_TRUE(guard.TryAcquire());
}

TEST_F(Startup, ADatabaseThatCannotBeOpenedEndsTheStartUpWithItsError) {
  QFile file(Path("Gatewarden.sqb"));
  // 4096 bytes of 'x' give a file that exists but cannot be opened as a database.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QByteArray(4096, 'x'));
  file.close();
  bool asked = false;
  EXPECT_FALSE(Start([&](TfrmLogin&) { asked = true; }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(startup->ExitCode(), 1);
  ASSERT_EQ(messages.hints.size(), 1);
  // The hint is a fixed line and a blank line followed by the error text. The next check makes
  // sure some text follows that prefix.
  EXPECT_TRUE(messages.hints[0].startsWith("The database cannot be opened.\n\n"))
      << messages.hints[0].toStdString();
  EXPECT_GT(messages.hints[0].size(), QString("The database cannot be opened.\n\n").size());
  // After the failure the guard is not held.
  EXPECT_FALSE(startup->Guard().IsHeld());
}

// A main database missing beside collected records is not made anew, empty and with the
// initial password: the start-up says what happened and what to do, and ends.
TEST_F(Startup, AMissingDatabaseBesideCollectedRecordsIsNotMadeAnew) {
  // Closed before the main database file is removed below.
  TdbConnect::Instance().Close();
  // A copy of the record database under another name puts collected records in the database
  // folder, while the main database goes missing.
  ASSERT_TRUE(QFile::copy(Path("database/dbRecord.sqb"), Path("database/200909.sqb")));
  ASSERT_TRUE(QFile::remove(Path("Gatewarden.sqb")));
  bool asked = false;
  EXPECT_FALSE(Start([&](TfrmLogin&) { asked = true; }));
  EXPECT_FALSE(asked);
  EXPECT_EQ(startup->ExitCode(), 1);
  ASSERT_EQ(messages.hints.size(), 1);
  EXPECT_TRUE(messages.hints[0].startsWith("The database Gatewarden.sqb is missing in "))
      << messages.hints[0].toStdString();
  // The start-up did not create the main database, so the file is still absent when it ends.
  EXPECT_FALSE(QFile::exists(Path("Gatewarden.sqb")));
}

TEST_F(Startup, TheStoredLanguageIsUsedAndOneWithoutCatalogueGivesTheEnglishTexts) {
  const struct {
    const char* code;
    const char* title;
    const char* userMenu;
  } cases[] = {{"de", "Gatewarden -KV60", "Benutzer"},
               {"zh_CN", "Gatewarden -KV60 门禁管理", "用户"},
               {"xx", "Gatewarden -KV60", "User"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Stores the language code that the start-up reads. It is rewritten before each case.
    Exec(QStringLiteral("update PublicInfo set value='%1' where id=3").arg(c.code));
    ASSERT_TRUE(Start(Type("123456")));
    // "xx" has no catalogue, but it stays the language code. Only the texts fall back to English.
    EXPECT_EQ(LanguageCode, c.code);
    EXPECT_EQ(startup->MainWindow()->windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(startup->MainWindow()->mnu_user->text(), QString::fromUtf8(c.userMenu));
    startup.reset();
  }
}

TEST_F(Startup, TheSkinIsAppliedWhenItsFileIsThereAndIgnoredWhenNot) {
  ASSERT_TRUE(Start(Type("123456")));  // the test installation has no skin file
  EXPECT_TRUE(qApp->styleSheet().isEmpty());
  startup.reset();
  // With the skin file in the installation, the next start loads it as the application style
  // sheet.
  ASSERT_TRUE(QFile::copy(SourceRoot() + "/resources/plex.urf", Path("plex.urf")));
  ASSERT_TRUE(Start(Type("123456")));
  EXPECT_TRUE(qApp->styleSheet().contains("QMenuBar"));
}
