// The Debian package: made from this build tree with cpack, its file list read with dpkg-deb -c,
// then unpacked (dpkg-deb -x) into a temporary folder and the command-line tool run from there
// as a user without data would run it after installing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "support/TestInstall.h"

namespace {

struct ProgramRun {
  int code = -1;
  QString out;
  QString err;
};

ProgramRun Execute(const QString& program, const QStringList& args,
                   const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(QDir::tempPath());
  p.start(program, args);
  if (!p.waitForFinished(110000)) return {};
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

std::string Show(const ProgramRun& r) {
  return ("code " + QString::number(r.code) + "\nout:\n" + r.out + "\nerr:\n" + r.err)
      .toStdString();
}

}  // namespace

// Made once for both checks (packaging takes a while).
class Package : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work.isValid());
    const ProgramRun made =
        Execute(CPACK_PROGRAM, {"-G", "DEB", "-B", work.path(), "--config", CPACK_CONFIG});
    ASSERT_EQ(made.code, 0) << Show(made);
    const QStringList debs = QDir(work.path()).entryList({"gatewarden_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1) << Show(made);
    deb = work.filePath(debs[0]);
  }
  void CheckFileList();
  void CheckUnpackedTool();

  QTemporaryDir work;
  QString deb;
};

TEST_F(Package, HoldsWhatItShouldAndItsToolRunsUnpacked) {
  CheckFileList();
  CheckUnpackedTool();
}

// The programs, the delivered files, the links on the PATH and the desktop entry.
void Package::CheckFileList() {
  const ProgramRun list = Execute("dpkg-deb", {"-c", deb});
  ASSERT_EQ(list.code, 0) << Show(list);
  for (const char* expected :
       {"./opt/gatewarden/gatewarden", "./opt/gatewarden/gatewarden-cli",
        "./opt/gatewarden/kv60sim", "./opt/gatewarden/Gatewarden.sqb",
        "./opt/gatewarden/database/dbRecord.sqb",
        "./opt/gatewarden/locale/de/LC_MESSAGES/default.mo",
        "./opt/gatewarden/locale/zh_CN/LC_MESSAGES/default.mo", "./opt/gatewarden/html/Tool_en.htm",
        "./opt/gatewarden/plex.urf", "./opt/gatewarden/per-user-data",
        "./usr/share/applications/gatewarden.desktop",
        "./usr/share/icons/hicolor/64x64/apps/gatewarden.png"})
    EXPECT_TRUE(list.out.contains(QString(expected) + "\n")) << expected;
  EXPECT_TRUE(list.out.contains("./usr/bin/gatewarden -> ../../opt/gatewarden/gatewarden\n"));
  EXPECT_TRUE(
      list.out.contains("./usr/bin/gatewarden-cli -> ../../opt/gatewarden/gatewarden-cli\n"));
  // Only delivered files: nothing collected in the build tree goes into the package.
  EXPECT_FALSE(list.out.contains("/database/20")) << list.out.toStdString();
  const ProgramRun info = Execute("dpkg-deb", {"-f", deb, "Depends"});
  EXPECT_TRUE(info.out.contains("libqt6sql6-sqlite")) << Show(info);
}

// Seeds the user's data folder and backs it up.
void Package::CheckUnpackedTool() {
  QTemporaryDir root;
  const ProgramRun unpacked = Execute("dpkg-deb", {"-x", deb, root.path()});
  ASSERT_EQ(unpacked.code, 0) << Show(unpacked);
  const QString cli = root.filePath("usr/bin/gatewarden-cli");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", root.filePath("home"));
  env.remove("XDG_DATA_HOME");
  env.remove("GATEWARDEN_HOME");
  env.insert("XDG_RUNTIME_DIR", root.path());

  const ProgramRun backup = Execute(cli, {"backup", root.filePath("backups")}, env);
  ASSERT_EQ(backup.code, 0) << Show(backup);
  const QString data = root.filePath("home/.local/share/gatewarden");
  EXPECT_TRUE(QFileInfo(data + "/Gatewarden.sqb").isFile());
  EXPECT_TRUE(QFileInfo(data + "/database/dbRecord.sqb").isFile());
  EXPECT_TRUE(QFileInfo(data + "/Gatewarden.sqb").isWritable());
  EXPECT_TRUE(QFileInfo(data + "/locale").isSymLink());
  EXPECT_TRUE(QFileInfo(backup.out.trimmed() + "/Gatewarden.sqb").isFile()) << Show(backup);
  // The package's folder stays as delivered.
  EXPECT_FALSE(QFileInfo::exists(root.filePath("opt/gatewarden/Gatewarden.lock")));

  // GATEWARDEN_HOME still names the data folder: an empty one is no installation.
  QTemporaryDir other;
  env.insert("GATEWARDEN_HOME", other.path());
  const ProgramRun elsewhere = Execute(cli, {"backup", root.filePath("backups")}, env);
  EXPECT_EQ(elsewhere.code, 2) << Show(elsewhere);
  EXPECT_TRUE(elsewhere.err.contains("There is no database Gatewarden.sqb in " + other.path()))
      << Show(elsewhere);
}
