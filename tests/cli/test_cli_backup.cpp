// gatewarden-cli backup and restore as programs, in a fresh installation folder: the round trip
// after the main database was deleted, a restore refused while the program runs, and a backup
// that runs out of space (a file size limit on the tool's process).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>

#include "base/SingleInstance.h"
#include "data/DataFolderLock.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "support/TestInstall.h"

namespace {

struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

std::string Show(const CliRun& r) {
  return ("code " + QString::number(r.code) + "\nout:\n" + r.out + "\nerr:\n" + r.err)
      .toStdString();
}

}  // namespace

class CliBackup : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    ASSERT_TRUE(target.isValid() && runtime.isValid());
    ExecSQL("insert into Door(Did, DeviceId, DName, DGrpId) values(1, 1, 'Front', 0)");
    TdbConnect::Instance().Close();  // the tool opens the database itself
  }
  CliRun Call(const QStringList& args, qint64 fileSizeLimit = 0) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GATEWARDEN_HOME", installDir->path());
    env.insert("XDG_RUNTIME_DIR", runtime.path());  // where the program's guard is looked for
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    if (fileSizeLimit > 0) {
      p.setChildProcessModifier([fileSizeLimit] {
        // A write beyond the limit then fails with EFBIG, like one on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(fileSizeLimit), static_cast<rlim_t>(fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
      });
    }
    p.start(BuildRoot() + "/gatewarden-cli", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  QStringList TargetEntries() const {
    return QDir(target.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  QTemporaryDir target;
  QTemporaryDir runtime;
};

TEST_F(CliBackup, RestoreBringsBackADeletedOrDamagedDatabase) {
  const CliRun backup = Call({"backup", target.path()});
  ASSERT_EQ(backup.code, 0) << Show(backup);
  const QString folder = backup.out.trimmed();
  EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("gatewarden-")) << Show(backup);
  EXPECT_TRUE(QFile::exists(folder + "/Gatewarden.sqb"));
  EXPECT_TRUE(backup.err.contains("every copy passed the integrity check")) << Show(backup);

  ASSERT_TRUE(QFile::remove(Path("Gatewarden.sqb")));
  const CliRun restore = Call({"restore", folder});
  ASSERT_EQ(restore.code, 0) << Show(restore);
  EXPECT_TRUE(restore.out.contains("Restored 2 database files")) << Show(restore);
  EXPECT_TRUE(restore.out.contains("replaced-")) << Show(restore);
  EXPECT_EQ(Scalar("select DName from Door"), "Front");
  TdbConnect::Instance().Close();

  // A database that no longer opens is the other reason to restore.
  QFile damaged(Path("Gatewarden.sqb"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
  damaged.write(QByteArray(4096, 'x'));
  damaged.close();
  const CliRun again = Call({"restore", folder});
  ASSERT_EQ(again.code, 0) << Show(again);
  EXPECT_EQ(Scalar("select DName from Door"), "Front");
}

TEST_F(CliBackup, RestoreIsRefusedWhileTheProgramRuns) {
  const CliRun backup = Call({"backup", target.path()});
  ASSERT_EQ(backup.code, 0) << Show(backup);
  ExecSQL("update Door set DName='Later'");
  TdbConnect::Instance().Close();
  TSingleInstance program(QString::fromLatin1(kProgramInstanceName), runtime.path());
  ASSERT_TRUE(program.TryAcquire());

  const CliRun restore = Call({"restore", backup.out.trimmed()});
  EXPECT_EQ(restore.code, 75) << Show(restore);
  EXPECT_TRUE(restore.err.contains("The program is running")) << Show(restore);
  EXPECT_EQ(Scalar("select DName from Door"), "Later");
  EXPECT_TRUE(QDir(installDir->path()).entryList({"replaced-*"}, QDir::Dirs).isEmpty());
}

// While a restore replaces the files, no other run of the tool starts on them.
TEST_F(CliBackup, NothingElseRunsWhileARestoreHoldsTheFolder) {
  TDataFolderLock restore(installDir->path());
  ASSERT_TRUE(restore.TryExclusive());
  const CliRun backup = Call({"backup", target.path()});
  EXPECT_EQ(backup.code, 75) << Show(backup);
  EXPECT_TRUE(backup.err.contains("A restore is running")) << Show(backup);
  EXPECT_TRUE(TargetEntries().isEmpty());
}

TEST_F(CliBackup, ATargetWithoutSpaceGetsTheMessageAndNoPartialBackup) {
  // The main database alone is larger than the limit.
  ASSERT_GT(QFileInfo(Path("Gatewarden.sqb")).size(), 64 * 1024);
  const CliRun run = Call({"backup", target.path()}, 64 * 1024);
  EXPECT_EQ(run.code, 1) << Show(run);
  EXPECT_TRUE(run.err.contains("There is not enough space in")) << Show(run);
  EXPECT_TRUE(run.err.contains("Nothing was kept.")) << Show(run);
  EXPECT_TRUE(run.out.isEmpty()) << Show(run);
  EXPECT_EQ(TargetEntries(), QStringList()) << Show(run);
}
