// Backup and restore of the database files, on real files: backups taken while another process
// collects records, the round trip through a restore, and the cases that must leave everything
// as it was (a damaged backup, a target that cannot take the files, a stop, a folder in use).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "ArchiveSupport.h"
#include "CrashRecords.h"
#include "base/SingleInstance.h"
#include "data/Backup.h"
#include "data/DataFolderLock.h"
#include "data/bll_Tool.h"
#include "data/db_Connect.h"
#include "model/bll_ControllerState.h"
#include "model/bll_RegUser.h"
#include "support/TestInstall.h"

namespace {

class RecordingHost : public IBackupHost, public IProgress {
 public:
  void Status(const QString& text) override { statuses << text; }
  IProgress& Progress() override { return *this; }
  bool StopRequested() override { return stopAtStatus > 0 && statuses.size() >= stopAtStatus; }
  void SetRange(int, int maximum) override { this->maximum = maximum; }
  void SetPosition(int position) override { positions << position; }
  void Repaint() override {}
  void ProcessMessages() override {}

  QStringList statuses;
  QList<int> positions;
  int maximum = 0;
  int stopAtStatus = 0;  // asks to stop once this many files were begun
};

// Every file and folder under `folder`, hidden ones too, relative; the use lock, which holds no
// data, left out.
QStringList Entries(const QString& folder) {
  QStringList all;
  QDir dir(folder);
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)) {
    if (info.fileName() == "Gatewarden.lock") continue;
    all << info.fileName();
    if (info.isDir())
      for (const QString& inner : Entries(info.filePath())) all << info.fileName() + "/" + inner;
  }
  return all;
}

// The user numbers stored in all month files of a folder.
QSet<int> StoredRecords(const QString& folder) {
  QSet<int> ids;
  for (const QString& file :
       QDir(folder + "/database").entryList({"20????.sqb"}, QDir::Files, QDir::Name))
    for (const QString& uid : ReadRows(folder + "/database/" + file, "select UID from IoData"))
      ids.insert(uid.toInt());
  return ids;
}

}  // namespace

class Backup : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    ASSERT_TRUE(target.isValid() && guardFolder.isValid());
  }
  // A few records in two month files and a user in the main database.
  void StoreSomeData() {
    AddUserRow(1, "7", "00000007", "Ann", 0);
    TToolOp archive;
    archive.OpenSnapshot();
    for (int i = 1; i <= 80; ++i) {
      const TCrashRecord r = CrashRecord(i);
      archive.AddRecord(r.type, r.uid, r.card, r.time, 1, 0, 0, 0, 0, 0);
    }
    archive.CloseSnapshot();
    TdbConnect::Instance().Close();
  }
  TBackupOutcome BackUp(RecordingHost& host) {
    return TBackupEngine(host).Backup(installDir->path(), target.path());
  }
  TBackupOutcome Restore(const QString& backup) {
    RecordingHost host;
    return TBackupEngine(host).Restore(backup, installDir->path(), guardFolder.path());
  }

  QTemporaryDir target;
  QTemporaryDir guardFolder;
};

TEST_F(Backup, CopiesEveryDatabaseFileCheckedUnderATimeStampedName) {
  StoreSomeData();
  FreezeClock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
  RecordingHost host;
  const TBackupOutcome first = BackUp(host);
  ASSERT_TRUE(first.Ok) << first.Message.toStdString();
  EXPECT_EQ(first.Folder, target.filePath("gatewarden-20260304-050607"));
  const QStringList files = TBackupEngine::DatabaseFiles(installDir->path());
  EXPECT_EQ(files, QStringList({"Gatewarden.sqb", "database/200901.sqb", "database/200902.sqb",
                                "database/200903.sqb", "database/dbRecord.sqb"}));
  EXPECT_EQ(first.Files, files);
  EXPECT_EQ(TBackupEngine::DatabaseFiles(first.Folder), files);
  EXPECT_EQ(StoredRecords(first.Folder), StoredRecords(installDir->path()));
  EXPECT_EQ(ReadRows(first.Folder + "/Gatewarden.sqb", "select UName from UserInfo"),
            QStringList{"Ann"});
  EXPECT_EQ(host.statuses.size(), files.size());
  ASSERT_FALSE(host.positions.isEmpty());
  EXPECT_EQ(host.positions.last(), host.maximum);

  // A second backup in the same second gets a name of its own.
  const TBackupOutcome second = BackUp(host);
  ASSERT_TRUE(second.Ok);
  EXPECT_EQ(second.Folder, target.filePath("gatewarden-20260304-050607-2"));
  EXPECT_EQ(QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"gatewarden-20260304-050607", "gatewarden-20260304-050607-2"}));
}

// The collector waits for a lock only as long as the busy timeout: a commit that meets a
// step of the backup fails ("database is locked"), stores nothing of its record and ends the
// collection, as it would end a synchronisation. It is then started again from that record, as
// the next synchronisation would read it again.
TEST_F(Backup, WhileAnotherProcessCollectsEveryCopyIsSoundAndHoldsWhatWasCommittedBefore) {
  std::unique_ptr<QProcess> collector;
  QByteArray pending;
  int acknowledged = 0;  // the collector acknowledges its records in order
  int restarts = 0;
  auto start = [&] {
    collector = std::make_unique<QProcess>();
    collector->start(QStringLiteral(ARCHIVE_COLLECTOR),
                     {installDir->path(), QString::number(acknowledged + 1)});
    ASSERT_TRUE(collector->waitForStarted(10000));
  };
  auto read = [&] {
    pending += collector->readAllStandardOutput();
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
      acknowledged = pending.left(end).toInt();
      pending.remove(0, end + 1);
    }
  };
  auto collectUntil = [&](int count) {
    while (acknowledged < count) {
      collector->waitForReadyRead(100);
      read();
      if (collector->state() != QProcess::NotRunning) continue;
      read();
      const QString error = QString::fromUtf8(collector->readAllStandardError());
      ASSERT_TRUE(error.contains("locked")) << error.toStdString();
      ++restarts;
      pending.clear();
      start();
    }
  };
  start();
  for (int round = 0; round < 4; ++round) {
    // Records of several months, and new ones written while each file is copied.
    collectUntil(100 * (round + 1));
    const int committedBefore = acknowledged;
    RecordingHost host;
    const TBackupOutcome outcome = BackUp(host);
    ASSERT_TRUE(outcome.Ok) << outcome.Message.toStdString();
    EXPECT_GT(outcome.Files.size(), 2);
    for (const QString& file : outcome.Files)
      EXPECT_EQ(ReadRows(outcome.Folder + "/" + file, "pragma integrity_check"), QStringList{"ok"})
          << file.toStdString();
    const QSet<int> copied = StoredRecords(outcome.Folder);
    int missing = 0;
    for (int i = 1; i <= committedBefore; ++i) missing += copied.contains(i) ? 0 : 1;
    EXPECT_EQ(missing, 0) << "round " << round << ", " << committedBefore << " committed";
  }
  collectUntil(acknowledged + 20);  // collecting goes on after the backups
  collector->kill();
  collector->waitForFinished(10000);
  read();
  const QSet<int> stored = StoredRecords(installDir->path());
  for (int i = 1; i <= acknowledged; ++i) ASSERT_TRUE(stored.contains(i)) << i;
  std::printf("collector restarted %d times after meeting a backup's lock\n", restarts);
}

TEST_F(Backup, RestoreBringsTheBackupBackAndKeepsTheReplacedFilesAside) {
  StoreSomeData();
  TControllerStateOp().SetController(1, 1, "000000001");  // door 1's controller confirmed all
  TControllerStateOp().SetUsersKnown(1, true);
  TControllerStateOp().SetRulesKnown(1, true);
  TdbConnect::Instance().Close();
  RecordingHost host;
  const TBackupOutcome backup = BackUp(host);
  ASSERT_TRUE(backup.Ok) << backup.Message.toStdString();

  // After the backup: a new user, a further month, and then the main database is lost.
  ExecSQL("update UserInfo set UName='Changed'");
  TToolOp archive;
  archive.OpenSnapshot();
  const TCrashRecord later = CrashRecord(37 * 5);
  archive.AddRecord(later.type, later.uid, later.card, later.time, 1, 0, 0, 0, 0, 0);
  archive.CloseSnapshot();
  TdbConnect::Instance().Close();
  const QStringList before = TBackupEngine::DatabaseFiles(installDir->path());
  ASSERT_TRUE(QFile::remove(Path("Gatewarden.sqb")));
  FreezeClock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));

  const TBackupOutcome restored = Restore(backup.Folder);
  ASSERT_TRUE(restored.Ok) << restored.Message.toStdString();
  EXPECT_EQ(TBackupEngine::DatabaseFiles(installDir->path()), backup.Files);
  EXPECT_EQ(Scalar("select UName from UserInfo"), "Ann");
  // The controllers may hold more than the backup knows: the next synchronisation rewrites them.
  const TDoorState door = TControllerStateOp().Door(1);
  EXPECT_TRUE(door.Found);
  EXPECT_FALSE(door.UsersKnown || door.RulesKnown);
  EXPECT_EQ(StoredRecords(installDir->path()), StoredRecords(backup.Folder));
  // What was there (all but the deleted main database) is kept aside.
  EXPECT_EQ(restored.Folder, Path("replaced-20260506-070809"));
  QStringList aside = before;
  aside.removeAll("Gatewarden.sqb");
  EXPECT_EQ(TBackupEngine::DatabaseFiles(restored.Folder), aside);
  EXPECT_TRUE(restored.Message.contains(QDir::toNativeSeparators(restored.Folder)));
  // No staging folder left behind.
  EXPECT_TRUE(Entries(installDir->path()).filter(".restore").isEmpty());
}

// A restore killed at each of its steps (a child process that ends at once at that step): the
// next start finishes it, so the database is the backup's, never missing or empty. One killed
// while it copied is undone, so the database is the one before.
TEST_F(Backup, ARestoreKilledAtAnyStepIsFinishedOrUndoneByTheNextStart) {
  StoreSomeData();
  RecordingHost host;
  const TBackupOutcome backup = BackUp(host);
  ASSERT_TRUE(backup.Ok) << backup.Message.toStdString();
  const QSet<int> backedUp = StoredRecords(backup.Folder);

  // Killed while copying: the staging folder is left, no file was moved.
  ExecSQL("update UserInfo set UName='Changed'");
  TdbConnect::Instance().Close();
  QDir(installDir->path()).mkpath(".restore-20260101-000000/database");
  EXPECT_EQ(TBackupEngine::FinishInterruptedRestore(installDir->path()),
            "An interrupted restore was undone; nothing was changed.");
  EXPECT_EQ(Scalar("select UName from UserInfo"), "Changed");
  EXPECT_TRUE(Entries(installDir->path()).filter(".restore").isEmpty());

  bool completed = false;
  for (int kill = 0; !completed; ++kill) {
    SCOPED_TRACE(kill);
    ExecSQL("update UserInfo set UName='Changed'");
    TdbConnect::Instance().Close();
    const pid_t child = fork();
    if (child == 0) {
      TBackupEngine::AfterRestoreStep = [kill](int step) {
        if (step == kill) _exit(0);
      };
      RecordingHost childHost;
      TBackupEngine(childHost).Restore(backup.Folder, installDir->path(), guardFolder.path());
      _exit(3);  // every step done
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    completed = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    const QString finished = TBackupEngine::FinishInterruptedRestore(installDir->path());
    if (!completed) {
      EXPECT_EQ(finished, "An interrupted restore from " + QDir::toNativeSeparators(backup.Folder) +
                              " was finished.");
    }
    EXPECT_EQ(Scalar("select UName from UserInfo"), "Ann");
    EXPECT_EQ(StoredRecords(installDir->path()), backedUp);
    const QStringList left = Entries(installDir->path());
    EXPECT_TRUE(left.filter(".restore").isEmpty()) << left.join(" ").toStdString();
    EXPECT_TRUE(left.filter("Gatewarden.restore").isEmpty());
    ASSERT_LT(kill, 50);
  }
}

// After a restore the operator learns that the backup's authorisations are back and which
// revocations were recorded after the backup was taken, so that they can be repeated.
TEST_F(Backup, ARestoreListsTheRevocationsRecordedAfterTheBackup) {
  StoreSomeData();
  ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 3, 'Front', 0)");
  TRegUserOperater().AddWaitingDelete("0001", "00000001", 3);  // before the backup
  TdbConnect::Instance().Close();
  RecordingHost host;
  const TBackupOutcome backup = BackUp(host);
  ASSERT_TRUE(backup.Ok) << backup.Message.toStdString();
  TRegUserOperater().AddWaitingDelete("7", "00000007", 3);  // after it, Ann's
  TdbConnect::Instance().Close();

  const TBackupOutcome restored = Restore(backup.Folder);
  ASSERT_TRUE(restored.Ok) << restored.Message.toStdString();
  const QStringList lines = restored.Message.split('\n');
  EXPECT_TRUE(
      lines.contains("The authorisations and pending removals of the backup are back; "
                     "removals queued after the backup was taken are not."))
      << restored.Message.toStdString();
  EXPECT_TRUE(lines.contains("  device 3 (Front): UID 7, card 00000007, Ann"))
      << restored.Message.toStdString();
  EXPECT_TRUE(lines.filter("UID 0001").isEmpty());
}

// A backup killed while it wrote leaves its hidden folder behind; the next backup removes it,
// but not the folder of a backup that is still being written.
TEST_F(Backup, TheNextBackupRemovesTheFoldersOfKilledBackups) {
  StoreSomeData();
  QDir t(target.path());
  const QString killed = ".gatewarden-20200101-000000.partial";
  const QString writing = ".gatewarden-20200101-000001.partial";
  ASSERT_TRUE(t.mkpath(killed + "/database") && t.mkpath(writing));
  QFile half(t.filePath(killed + "/Gatewarden.sqb"));
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.write("half a copy");
  half.close();
  TDataFolderLock running(t.filePath(writing));
  ASSERT_TRUE(running.TryExclusive());

  RecordingHost host;
  const TBackupOutcome outcome = BackUp(host);
  ASSERT_TRUE(outcome.Ok) << outcome.Message.toStdString();
  EXPECT_FALSE(t.exists(killed));
  EXPECT_TRUE(t.exists(writing));
  EXPECT_FALSE(QFile::exists(outcome.Folder + "/Gatewarden.lock"));
}

// A lock file this user may only read still locks the folder: a run shares it, and a restore
// gets it alone only when no run holds it.
TEST(DataFolderLock, ALockFileThatCanOnlyBeReadStillLocks) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens every file for writing";
  QTemporaryDir folder;
  {
    TDataFolderLock first(folder.path());
    ASSERT_TRUE(first.TryShared());
  }
  ASSERT_TRUE(QFile::setPermissions(folder.filePath("Gatewarden.lock"), QFileDevice::ReadOwner));
  auto run = std::make_unique<TDataFolderLock>(folder.path());
  ASSERT_TRUE(run->TryShared());
  TDataFolderLock restore(folder.path());
  EXPECT_FALSE(restore.TryExclusive());
  run.reset();
  EXPECT_TRUE(restore.TryExclusive());
}

TEST_F(Backup, RestoreIsRefusedWhileTheFolderIsInUse) {
  StoreSomeData();
  RecordingHost host;
  const TBackupOutcome backup = BackUp(host);
  ASSERT_TRUE(backup.Ok);
  const QStringList before = Entries(installDir->path());
  struct Case {
    const char* holder;
    const char* message;
  };
  for (const Case& c :
       {Case{"program", "The program is running"}, Case{"cli run", "uses the database"}}) {
    SCOPED_TRACE(c.holder);
    TSingleInstance program(QString::fromLatin1(kProgramInstanceName), guardFolder.path());
    TDataFolderLock run(installDir->path());
    if (QString(c.holder) == "program")
      ASSERT_TRUE(program.TryAcquire());
    else
      ASSERT_TRUE(run.TryShared());
    const TBackupOutcome outcome = Restore(backup.Folder);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_TRUE(outcome.Refused);
    EXPECT_TRUE(outcome.Message.contains(c.message)) << outcome.Message.toStdString();
    EXPECT_EQ(Entries(installDir->path()), before);
  }
}

TEST_F(Backup, ADamagedOrIncompleteBackupChangesNothing) {
  StoreSomeData();
  RecordingHost host;
  const TBackupOutcome backup = BackUp(host);
  ASSERT_TRUE(backup.Ok);
  // Garbage over the pages after the first one of a month file.
  {
    QFile month(backup.Folder + "/database/200902.sqb");
    ASSERT_TRUE(month.open(QIODevice::ReadWrite));
    month.seek(1024);
    month.write(QByteArray(month.size() - 1024, '\x5a'));
  }
  QDir(installDir->path()).mkpath("empty");
  struct Case {
    QString folder;
    const char* message;
  };
  for (const Case& c : {Case{backup.Folder, "200902.sqb"}, Case{Path("empty"), "is no backup"}}) {
    SCOPED_TRACE(c.message);
    const QStringList before = Entries(installDir->path());
    const QString main = Scalar("select count(*) from UserInfo");
    TdbConnect::Instance().Close();
    const TBackupOutcome outcome = Restore(c.folder);
    EXPECT_FALSE(outcome.Ok);
    EXPECT_TRUE(outcome.Message.contains(c.message)) << outcome.Message.toStdString();
    EXPECT_EQ(Entries(installDir->path()), before);
    EXPECT_EQ(Scalar("select count(*) from UserInfo"), main);
  }
}

TEST_F(Backup, AFailedOrStoppedBackupLeavesNothingInTheTarget) {
  StoreSomeData();
  // A target that is a file cannot be made a folder (root may write anywhere else).
  QFile file(target.filePath("taken"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  RecordingHost host;
  const TBackupOutcome blocked =
      TBackupEngine(host).Backup(installDir->path(), target.filePath("taken"));
  EXPECT_FALSE(blocked.Ok);
  EXPECT_TRUE(blocked.Message.startsWith("Cannot write into")) << blocked.Message.toStdString();
  EXPECT_TRUE(blocked.Message.endsWith("Nothing was kept.")) << blocked.Message.toStdString();

  RecordingHost stopping;
  stopping.stopAtStatus = 3;
  const TBackupOutcome stopped = BackUp(stopping);
  EXPECT_FALSE(stopped.Ok);
  EXPECT_TRUE(stopped.Stopped);
  EXPECT_EQ(Entries(target.path()), QStringList{"taken"});
}
