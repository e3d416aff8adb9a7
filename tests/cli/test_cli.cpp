// gatewarden-cli as a program: run with QProcess in a fresh installation folder against a
// simulated line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>

#include "base/Translation.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "model/bll_RegUser.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

namespace {

struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

// Each test gets a fresh installation with the doors Front (device 1) and Back (device 2). It
// starts gatewarden-cli as a separate process against that installation's database.
class Cli : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    home = installDir->path();
    ExecSQL(
        "insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Front', 0), "
        "(2, 2, 'Back', 0)");
    // The fixture's own database connection is closed after each write, so the program opens the
    // file itself and sees the committed rows.
    TdbConnect::Instance().Close();  // the program opens the database itself
  }
  void TearDown() override {
    // The processes are destroyed before the simulated line, so any program still running stops
    // before its ports go away.
    processes.clear();
    sim.reset();
    FreshInstall::TearDown();
  }
  // A statement on the installation's database, closed again for the program.
  void Exec(const QString& statement) {
    ExecSQL(statement);
    TdbConnect::Instance().Close();
  }
  QProcess* Start(const QStringList& args, const QString& program = QString()) {
    auto* p = new QProcess;
    processes.emplace_back(p);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GATEWARDEN_HOME", home);
    // An empty home removes the variable from the inherited environment, which the tests without
    // GATEWARDEN_HOME need.
    if (home.isEmpty()) env.remove("GATEWARDEN_HOME");
    // Without a simulator the ports folder is the test's own "ports" folder, which SyncExitCodes
    // fills with a dangling link.
    env.insert("GATEWARDEN_PORTS", sim ? sim->PortsFolder() : Path("ports"));
    if (!path.isEmpty()) env.insert("PATH", path);
    p->setProcessEnvironment(env);
    // A neutral working folder means the program cannot find the installation through relative
    // paths.
    p->setWorkingDirectory(QDir::tempPath());
    p->start(program.isEmpty() ? BuildRoot() + "/gatewarden-cli" : program, args);
    EXPECT_TRUE(p->waitForStarted(5000));
    return p;
  }
  CliRun Finish(QProcess* p) {
    EXPECT_TRUE(p->waitForFinished(60000));
    // The exit code and the output are read even after a timeout, so a hung run still fails with
    // its output shown.
    return {p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
            QString::fromUtf8(p->readAllStandardError())};
  }
  CliRun Call(const QStringList& args) { return Finish(Start(args)); }
  // Waits until standard output holds `text`; false after 20 s.
  static bool WaitForOutput(QProcess* p, const QString& text) {
    QElapsedTimer clock;
    clock.start();
    // peek leaves the bytes in the buffer, so Finish later still reads the whole output. It looks
    // at no more than 64 KiB, and stops early if the program has already ended.
    while (!QString::fromUtf8(p->peek(1 << 16)).contains(text)) {
      if (clock.elapsed() > 20000 || p->state() == QProcess::NotRunning) return false;
      p->waitForReadyRead(100);
    }
    return true;
  }
  static std::string Show(const CliRun& r) {
    return ("code " + QString::number(r.code) + "\nout:\n" + r.out + "\nerr:\n" + r.err)
        .toStdString();
  }

  QString home;  // GATEWARDEN_HOME of the program; empty: not set
  QString path;
  std::unique_ptr<SimLine> sim;
  std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(Cli, HelpAndUsage) {
  struct Case {
    QStringList args;
    int code;
    const char* text;
  } cases[] = {{{"--help"}, 0, "gatewarden-cli sync"},
               {{"--help"}, 0, "GATEWARDEN_HOME"},
               {{"sync", "--help"}, 0, "--no-collect"},
               {{"sync", "--help"}, 0, "Ctrl-C"},
               {{"sync", "--help"}, 0, "--full rewrites every chosen door in full"},
               {{"search", "--help"}, 0, "--what zones"},
               {{"search", "--help"}, 0, "outports: Output, Description, Delay Time (Sec.)"},
               {{}, 64, "Usage"},
               {{"frobnicate"}, 64, "unknown command"},
               {{"sync", "--device", "0"}, 64, "incomplete argument"},
               {{"sync", "--device", "256"}, 64, "incomplete argument"},
               {{"search", "--device", "1", "--what", "plans"}, 64, "incomplete argument"},
               {{"search", "--what", "zones"}, 64, "--device and --what are needed"}};
  for (const Case& c : cases) {
    const CliRun r = Call(c.args);
    EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
    EXPECT_TRUE((r.out + r.err).contains(c.text)) << c.args.join(' ').toStdString() << Show(r);
  }
  // Help needs no installation and makes none.
  home = Path("empty");
  QDir().mkpath(home);
  EXPECT_EQ(Call({"sync", "--help"}).code, 0);
  EXPECT_FALSE(QFile::exists(home + "/Gatewarden.sqb"));
}

TEST_F(Cli, HelpIsInTheLanguageOfTheSettings) {
  // Setting 3 in PublicInfo holds the language. The test then switches its own translations to
  // German to compute the expected text. The English text must be absent, which shows the help
  // really was translated.
  Exec("update PublicInfo set value='de' where id=3");
  const CliRun r = Call({"search", "--help"});
  gw::UseLanguage("de");
  EXPECT_TRUE(r.out.contains(_("Delay Time (Sec.)"))) << Show(r);
  EXPECT_FALSE(r.out.contains("Delay Time (Sec.)"));
}

TEST_F(Cli, AFolderWithoutDatabaseIsNoInstallation) {
  home = Path("elsewhere");
  QDir().mkpath(home);
  const CliRun r = Call({"sync"});
  // A folder without Gatewarden.sqb gives exit code 2 and is left without a database.
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("There is no database Gatewarden.sqb in")) << Show(r);
  EXPECT_FALSE(QFile::exists(home + "/Gatewarden.sqb"));
}

TEST_F(Cli, WithoutHomeTheProgramsFolderIsTheInstallation) {
  // The program copied into the installation and found through PATH, started elsewhere.
  ASSERT_TRUE(QFile::copy(BuildRoot() + "/gatewarden-cli", Path("gatewarden-cli")));
  sim = std::make_unique<SimLine>();
  sim->Add(1).SetOutPort(1, {1, 5});
  TdbConnect::Instance().Close();
  home.clear();
  path = installDir->path() + ":" + qEnvironmentVariable("PATH");
  // The shell finds it through PATH and starts it by its bare name.
  const CliRun r =
      Finish(Start({"-c", "gatewarden-cli search --device 1 --what outports"}, "/bin/sh"));
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(r.out.contains("Output 1\tDoor lock\t5")) << Show(r);
}

// The data is the user's alone, whatever the umask: the per-user data folder made at the first
// start, its database, a month file made by a collection and a backup.
TEST_F(Cli, TheDataFolderAndItsFilesAreTheUsersAlone) {
  ASSERT_TRUE(QFile::copy(BuildRoot() + "/gatewarden-cli", Path("gatewarden-cli")));
  // An empty per-user-data file beside the copied program, with XDG_DATA_HOME pointing into the
  // test folder, is expected to put the data under xdg/gatewarden.
  QFile mark(Path("per-user-data"));
  ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
  mark.close();
  sim = std::make_unique<SimLine>();
  kv60sim::Record record;
  record.cardNo = "12345678";
  record.time = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
  sim->Add(1).AddRecord(record);
  TdbConnect::Instance().Close();
  home.clear();
  const QString data = Path("xdg/gatewarden");
  // Under umask 022 new folders would normally get 0755 and files 0644. The 0700 and 0600 checks
  // below therefore show that the program sets these modes itself. The umask and XDG_DATA_HOME are
  // restored before any check can stop the test.
  const mode_t previous = ::umask(022);
  auto start = [&](const QStringList& args) {
    auto* p = Start(args, Path("gatewarden-cli"));
    return p;
  };
  qputenv("XDG_DATA_HOME", Path("xdg").toLocal8Bit());
  const CliRun synced = Finish(start({"sync", "--device", "1", "--no-users", "--no-params"}));
  const CliRun backedUp = Finish(start({"backup", Path("backups")}));
  qunsetenv("XDG_DATA_HOME");
  ::umask(previous);
  EXPECT_EQ(synced.code, 0) << Show(synced);
  ASSERT_EQ(backedUp.code, 0) << Show(backedUp);
  // The lambda keeps only the nine permission bits of the mode; a missing path gives -1.
  auto mode = [](const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
  };
  EXPECT_EQ(mode(data), 0700);
  EXPECT_EQ(mode(data + "/database"), 0700);
  EXPECT_EQ(mode(data + "/Gatewarden.sqb"), 0600);
  EXPECT_EQ(mode(data + "/database/202406.sqb"), 0600);
  // backup prints the folder it made on standard output.
  const QString backup = backedUp.out.trimmed();
  EXPECT_EQ(mode(backup), 0700) << backup.toStdString();
  EXPECT_EQ(mode(backup + "/Gatewarden.sqb"), 0600);
  EXPECT_EQ(mode(backup + "/database/202406.sqb"), 0600);
}

TEST_F(Cli, SyncExitCodes) {
  // The configured port leads nowhere: it cannot be opened.
  QDir().mkpath(Path("ports"));
  // COM9 is a link to a path that does not exist, so opening the port fails, with exit code 2.
  // Setting 6 selects the port number.
  ASSERT_TRUE(QFile::link(Path("ports/nothing-here"), Path("ports/COM9")));
  Exec("update PublicInfo set value='9' where id=6");
  CliRun r = Call({"sync"});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.out.contains("The current serial port (COM9) can not be opened.")) << Show(r);

  sim = std::make_unique<SimLine>(2);  // COM2, setting 6 = 2
  kv60sim::Controller& front = sim->Add(1);
  // The two presented cards give the controller records, so the collection step has something to
  // report.
  for (const char* card : {"00000001", "00000002"}) front.PresentCard(card);
  TdbConnect::Instance().Close();
  r = Call({"sync", "--device", "1", "--no-params"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tOn-Line"));
  EXPECT_TRUE(r.out.contains("1\tFront\tSync operation Finish"));
  EXPECT_FALSE(r.out.contains("Back"));  // not chosen
  EXPECT_TRUE(r.out.contains("1\tFront\tComplete collecting"));
  EXPECT_TRUE(r.err.contains("progress 100%")) << Show(r);

  // A user entry the controller refuses fails the run.
  Exec(
      "insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UPSW, UInvalidate) "
      "values(1, 0, '0001', 'Ann', '12345678', '123456', '2099-12-31')");
  Exec("insert into RegUser(UKey, DId, CGrpId) values(1, 1, 1)");
  // The simulator answers the user write with an error. The refused entry makes the run exit 1,
  // although the door itself answered.
  sim->line.AddFault(kv60sim::Fault::Error("F8").On("009"));
  r = Call({"sync", "--device", "1", "--no-params", "--no-collect"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tRegist user failure")) << Show(r);

  // The refused entry is sent again by the next run, which sends only what changed; --full
  // rewrites every entry.
  r = Call({"sync", "--device", "1", "--no-params", "--no-collect"});
  EXPECT_EQ(r.code, 0) << Show(r);
  // Only the entry refused before is written again, so "Changes only" counts 1 written and nothing
  // deleted.
  EXPECT_TRUE(
      r.out.contains("1\tFront\tChanges only: 1 entries written, 0 deleted; 0 rule "
                     "records written, 0 deleted"))
      << Show(r);
  r = Call({"sync", "--device", "1", "--no-params", "--no-collect", "--full"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tFull rewrite: chosen")) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tFull rewrite: 1 entries written")) << Show(r);

  // Without --device both doors are synchronised. Back has no simulated controller and is reported
  // off-line, so the run exits 1; an unknown device number exits 2.
  r = Call({"sync"});  // door 2 has no controller
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("2\tBack\tOff-Line")) << Show(r);

  r = Call({"sync", "--device", "7"});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("no door has the device number 7"));
}

TEST_F(Cli, StatusTextsAreInTheLanguageOfTheSettings) {
  sim = std::make_unique<SimLine>();
  Exec("update PublicInfo set value='zh_CN' where id=3");
  const CliRun r = Call({"sync", "--device", "2"});
  gw::UseLanguage("zh_CN");
  EXPECT_EQ(r.code, 1);
  EXPECT_TRUE(r.out.contains("2\tBack\t" + _("Off-Line"))) << Show(r);
  // The message must really differ in Chinese; otherwise the previous check would pass on English
  // text.
  EXPECT_NE(_("Off-Line"), "Off-Line");
}

TEST_F(Cli, SearchPrintsTabSeparatedRows) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& c = sim->Add(1);
  // The test expects a delay of 255 on output 2 to be printed as "Normal Open" rather than as a
  // number.
  c.SetOutPort(2, {1, 255});
  kv60sim::TimeZone zone;
  zone.begin = {QTime(8, 0), QTime(12, 0), QTime(13, 0), QTime(18, 0), QTime(22, 0)};
  c.SetTimeZone(3, zone);
  ExecSQL("insert into TimeZone (ZoneId, ZoneName) values (3, 'Day\tshift')");
  TdbConnect::Instance().Close();

  CliRun r = Call({"search", "--device", "1", "--what", "outports"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_EQ(
      r.out.split('\n', Qt::SkipEmptyParts),
      QStringList({"Output\tDescription\tDelay Time (Sec.)", "Output 2\tDoor lock\tNormal Open"}));

  r = Call({"search", "--device", "1", "--what", "zones"});
  EXPECT_EQ(r.code, 0) << Show(r);
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2);
  // The zone name holds a tab, which is printed as a space. The row therefore keeps exactly 17
  // fields.
  EXPECT_EQ(lines[1].split('\t').size(), 17);  // the tab in the name is no field separator
  EXPECT_TRUE(lines[1].startsWith("Day shift\t3\t08:00:00\t12:00:00\tby Card\t")) << Show(r);

  const CliRun off = Call({"search", "--device", "2", "--what", "zones"});
  // For an off-line door, search exits 1 and writes only to standard error.
  EXPECT_EQ(off.code, 1);
  EXPECT_TRUE(off.out.isEmpty()) << Show(off);
  EXPECT_TRUE(off.err.contains("The current door is off-line.")) << Show(off);
}

TEST_F(Cli, AFailingSearchKeepsTheRowsReadOnStandardOutput) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& c = sim->Add(1);
  c.SetHoliday(1, {2024, 12, 24, 2024, 12, 26, 0});
  // Holiday 2 has month 13. The test expects holiday 1 in full, then "No Setting" and ID 2 as a
  // partial row, then the error, with exit code 1.
  c.SetHoliday(2, {2025, 13, 1, 2025, 13, 2, 0});
  TdbConnect::Instance().Close();

  const CliRun r = Call({"search", "--device", "1", "--what", "holidays"});

  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out.split('\n', Qt::SkipEmptyParts),
            QStringList({"Holiday Name\tID\tBegin Date\tEnd Date\tControl Zone",
                         "No Setting\t1\t2024-12-24\t2024-12-26\tNo Setting", "No Setting\t2"}))
      << Show(r);
  EXPECT_TRUE(r.err.contains("Search control parameters error."));
}

TEST_F(Cli, CtrlCStopsTheCollectionAndTheRunBetweenTwoCommands) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& c = sim->Add(1);
  sim->Add(2);
  kv60sim::Record record;
  record.userId = "0001";
  record.cardNo = "12345678";
  record.time = QDateTime(QDate(2024, 6, 1), QTime(8, 0));
  // 400 records at the paced rate take far longer than the 20 s limit below. A run that ignored
  // SIGINT would therefore fail on time as well as on counts.
  for (int i = 0; i < 400; ++i) c.AddRecord(record);
  sim->line.SetPacing(true);  // about 70 ms a record
  TdbConnect::Instance().Close();
  QProcess* p = Start({"sync", "--no-params"});
  QElapsedTimer clock;
  clock.start();
  // Wait until the collection has begun, then interrupt.
  ASSERT_TRUE(WaitForOutput(p, "Collecting record"));
  QThread::msleep(500);
  ::kill(static_cast<pid_t>(p->processId()), SIGINT);
  const CliRun r = Finish(p);

  // Exit code 130 is 128 plus SIGINT (2).
  EXPECT_EQ(r.code, 130);
  EXPECT_TRUE(r.out.contains("1\tFront\tCollection has been interrupted")) << Show(r);
  EXPECT_TRUE(r.err.contains("Stopping at the next point between two commands"));
  EXPECT_TRUE(r.err.contains("Collecting record. Do you stop collecting? Yes"));
  EXPECT_TRUE(r.err.contains("Setting Back. Do you stop Setting? Yes")) << Show(r);
  // Back is still to come when the stop arrives and must not be started.
  EXPECT_FALSE(r.out.contains("2\tBack\tOn-Line"));  // the second door is not begun
  EXPECT_LT(clock.elapsed(), 20000);
  // What was collected before the stop is in the archive.
  ExecSQL("attach 'database/202406.sqb' as june");
  const int stored = Scalar("select count(*) from june.IoData").toInt();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 400);
}

// A line that hangs up in the middle of a paced collection: the run ends within seconds with
// exit code 1, saying so for the door, and each record read before is stored once.
TEST_F(Cli, AHangUpDuringTheCollectionEndsTheRun) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& c = sim->Add(1);
  sim->Add(2);
  for (int i = 0; i < 400; ++i) {
    kv60sim::Record record;
    // Each record has its own card number, so the distinct count equals the row count only if no
    // record was stored twice.
    record.cardNo = QString::number(10000000 + i);
    record.time = QDateTime(QDate(2024, 6, 1), QTime(8, 0).addSecs(i));
    c.AddRecord(record);
  }
  sim->line.SetPacing(true);
  TdbConnect::Instance().Close();
  QProcess* p = Start({"sync", "--no-params", "--no-users"});
  ASSERT_TRUE(WaitForOutput(p, "Collecting record"));
  QThread::msleep(500);
  // The line hangs up only after the collection is underway. The run must then end within 10 s and
  // report both doors.
  sim->line.HangUp();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(p->waitForFinished(20000)) << "the run goes on after the hang-up";
  const CliRun r{p->exitCode(), QString::fromUtf8(p->readAllStandardOutput()),
                 QString::fromUtf8(p->readAllStandardError())};
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tCollection ended: the serial port has closed.")) << Show(r);
  EXPECT_TRUE(r.out.contains("2\tBack\tThe serial port has closed and cannot be opened again."))
      << Show(r);
  ExecSQL("attach 'database/202406.sqb' as june");
  const int stored = Scalar("select count(*) from june.IoData").toInt();
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 400);
  EXPECT_EQ(Scalar("select count(distinct UCard) from june.IoData").toInt(), stored);
}

// Another process holds a write transaction for 3 s while the tool synchronises users: the
// tool waits for the lock instead of failing with "database is locked".
TEST_F(Cli, TheToolWaitsForAWriteTransactionOfAnotherProcess) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& front = sim->Add(1);
  front.SetUser({"01", "01FFFFFF", "123456", "12345678", "0001"});
  Exec(
      "insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UPSW, UInvalidate) values(1, 0, "
      "'0001', 'Ann', '12345678', '123456', '2001-01-01')");  // expired: its entry goes
  Exec("insert into RegUser(UKey, DId, CGrpId) values(1, 1, 1)");
  QProcess holder;
  // The helper starts an immediate transaction and writes a no-op update, so the write lock is
  // taken before it prints "held". The tool is started only after that line arrives.
  holder.start("/usr/bin/python3",
               {"-c",
                "import sqlite3, sys, time\n"
                "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=30)\n"
                "c.execute('begin immediate')\n"
                "c.execute('update PublicInfo set value=value where id=2')\n"
                "print('held', flush=True)\n"
                "time.sleep(3)\n"
                "c.execute('commit')\n",
                Path("Gatewarden.sqb")});
  ASSERT_TRUE(holder.waitForReadyRead(10000));
  ASSERT_EQ(holder.readAllStandardOutput().trimmed(), "held");

  const CliRun r = Call({"sync", "--device", "1", "--no-collect", "--no-params"});
  EXPECT_TRUE(holder.waitForFinished(20000));
  EXPECT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_FALSE(r.out.contains("locked")) << Show(r);
  EXPECT_EQ(front.Users().count("12345678"), 0u) << Show(r);
}

// A controller that acknowledges deletions and keeps the entries: verify exits 1 naming the
// entry and queues it again; the next synchronisation removes it and verify then exits 0.
TEST_F(Cli, VerifyCatchesALyingControllerAndRevocationsListsTheLedger) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& front = sim->Add(1);
  front.SetUser({"01", "01FFFFFF", "123456", "00000011", "0001"});
  front.SetUser({"01", "02FFFFFF", "123456", "00000012", "0002"});  // granted under group 1
  Exec(
      "insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UPSW, UInvalidate) values(2, 0, "
      "'0002', 'Bert', '00000012', '123456', '2099-12-31')");
  Exec("insert into RegUser(UKey, DId, CGrpId) values(2, 1, 1)");
  // The removal of card 00000011 is queued for device 1. The simulator fault is then set to
  // acknowledge it while keeping the entry, and it stays in place until ClearFaults.
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 1);
  TdbConnect::Instance().Close();
  sim->line.AddFault(kv60sim::Fault::Pretend().On("010").Times(0));

  CliRun r = Call({"sync", "--device", "1", "--no-collect", "--no-params"});
  ASSERT_EQ(front.Users().count("00000011"), 1u) << Show(r);
  r = Call({"verify", "--device", "1"});
  EXPECT_EQ(r.code, 1) << Show(r);
  // verify exits 1 and names the entry that is still present; "queued again" says the removal goes
  // back into the queue.
  EXPECT_TRUE(r.out.contains("1\tFront\tstill present (queued again)\t0001\t00000011")) << Show(r);

  sim->line.ClearFaults();
  r = Call({"sync", "--device", "1", "--no-collect", "--no-params"});
  EXPECT_EQ(front.Users().count("00000011"), 0u) << Show(r);
  r = Call({"verify", "--device", "1"});
  EXPECT_EQ(r.code, 0) << Show(r);
  EXPECT_TRUE(
      r.out.contains("1\tFront\t1 removals confirmed, 0 still present (queued again), 0 "
                     "granted entries missing or different"))
      << Show(r);

  // Bert's entry is set back to the form it had at the start. verify --granted is expected to
  // report it as different and to show "02 0002".
  front.SetUser({"01", "02FFFFFF", "123456", "00000012", "0002"});
  r = Call({"verify", "--device", "1", "--granted"});  // a granted entry different, alone
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tgranted entry different\t0002\t00000012\tBert\t02 0002"))
      << Show(r);
  // Without --device every door is checked, so Back is reported off-line as well.
  r = Call({"verify", "--granted"});
  EXPECT_EQ(r.code, 1) << Show(r);
  EXPECT_TRUE(r.out.contains("1\tFront\tgranted entry different\t0002\t00000012\tBert\t02 0002"))
      << Show(r);
  EXPECT_TRUE(r.out.contains("2\tBack\tOff-Line")) << Show(r);

  r = Call({"revocations", "--csv"});
  EXPECT_EQ(r.code, 0) << Show(r);
  // The CSV lines end in CRLF. Only the header and the one ledger row for 0001 are expected,
  // marked verified.
  const QStringList lines = r.out.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 2) << Show(r);
  EXPECT_TRUE(lines[0].startsWith("\"State\",\"UID\",")) << Show(r);
  EXPECT_TRUE(lines[1].startsWith("\"verified\",\"0001\",")) << Show(r);
  r = Call({"revocations", "--pending"});
  // Nothing is pending any more, so the only line is the header.
  EXPECT_EQ(r.out.count('\n'), 1) << Show(r);  // the header only
  r = Call({"verify", "--help"});
  EXPECT_TRUE(r.out.contains("--granted")) << Show(r);
}

}  // namespace

// The monitor prints each event as a line until Ctrl-C, then ends with 130 between two
// exchanges, so that the line is free for the next run at once.
TEST_F(Cli, MonitorPrintsEventsUntilCtrlCAndHealthShowsEachDoor) {
  sim = std::make_unique<SimLine>();
  kv60sim::Controller& front = sim->Add(1);
  sim->Add(2);
  Exec(
      "insert into UserInfo(UKey, UGrpId, UID, UName, UCard, UInvalidate) values(1, 0, '0007', "
      "'Jane', '10000001', '2099-12-31')");
  // The same check runs twice: plain tab-separated output for all doors, then JSON for device 1.
  for (const bool json : {false, true}) {
    QProcess* p =
        Start(json ? QStringList{"monitor", "--device", "1", "--json"} : QStringList{"monitor"});
    // The first exchanges show that the monitor is polling; then a card.
    QElapsedTimer clock;
    clock.start();
    while (sim->line.ReplyCount() < 3 && clock.elapsed() < 20000) QThread::msleep(10);
    front.PresentCard("10000001");
    ASSERT_TRUE(WaitForOutput(p, "10000001"));
    ::kill(static_cast<pid_t>(p->processId()), SIGINT);
    const CliRun r = Finish(p);
    EXPECT_EQ(r.code, 130) << Show(r);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // Exactly one line is printed, for the one card. In the plain form the first of nine cells is
    // not compared.
    ASSERT_EQ(lines.size(), 1) << Show(r);
    if (json) {
      EXPECT_TRUE(
          lines[0].startsWith("{\"card\":\"10000001\",\"description\":\"Valid Card\","
                              "\"device\":1,\"direction\":\"in\",\"door\":\"Front\","
                              "\"kind\":\"valid\","))
          << Show(r);
      EXPECT_TRUE(lines[0].contains("\"uid\":\"0007\",\"user\":\"Jane\"}")) << Show(r);
    } else {
      const QStringList cells = lines[0].split('\t');
      ASSERT_EQ(cells.size(), 9) << Show(r);
      EXPECT_EQ(cells.mid(1), QStringList({"1", "Front", "in", "0007", "Jane", "10000001",
                                           "Valid Card", "valid"}));
    }
    // The line must be idle before the next round or the health run starts, which shows the
    // monitor stopped between two exchanges.
    EXPECT_TRUE(sim->line.WaitIdle());
  }

  // The line is free at once: health polls both doors, the second one silent.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().For(2).Times(0));
  const CliRun r = Call({"health", "--rounds", "2"});
  EXPECT_EQ(r.code, 1) << Show(r);
  const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << Show(r);
  EXPECT_TRUE(lines[0].startsWith("Device Number\tDoor Name\tAnswered\tUnanswered\tRetries"));
  EXPECT_TRUE(lines[1].startsWith("1\tFront\t3\t0\t0\t")) << Show(r);  // two reads and "045"
  EXPECT_TRUE(lines[2].startsWith("2\tBack\t0\t2\t1\t-\t-\t-\t-\t-")) << Show(r);
  EXPECT_TRUE(r.err.contains("2\tBack\tOff-Line")) << Show(r);
}
