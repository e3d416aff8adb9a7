// gatewarden-cli import-users and export-users, run as the program.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include "core/model/StoreFixture.h"
#include "data/db_Connect.h"

namespace {

// Exit code and both output streams of one run.
struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

// The site has one door, Front, with id 1 and device 1, and one control group, Day. Import rows
// can therefore name a door either way.
class CliUsers : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    AddDoor(1, 1, "Front");
    AddControlGroup(1, "Day");
    TdbConnect::Instance().Close();  // the program opens the database itself
  }

  // The connection is closed on every call because the test's Scalar checks reopen it between
  // runs.
  CliRun Call(const QStringList& args) {
    TdbConnect::Instance().Close();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GATEWARDEN_HOME", installDir->path());
    p.setProcessEnvironment(env);
    p.start(BuildRoot() + "/gatewarden-cli", args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  // Writes the text as UTF-8 and returns the full path. The file is closed when it goes out of
  // scope, before the tool reads it.
  QString Write(const QString& name, const QString& text) {
    QFile file(Path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    return Path(name);
  }
};

TEST_F(CliUsers, DryRunImportSkipInvalidAndRejectsImportedAgain) {
  const QString file = Write("hr.csv",
                             "Certificate ID;Name;Card;Doors;Control group\n"
                             "0001;Ann Lee;4711;Front;Day\n"
                             "0002;Bo;;Nowhere;Day\n");
  // A dry run reports every row but stores nothing. It exits 1 because one row is rejected.
  const CliRun dry = Call({"import-users", file, "--dry-run"});
  EXPECT_EQ(dry.code, 1);
  EXPECT_TRUE(dry.out.contains("line 2\tadd\t0001\tAnn Lee\n")) << dry.out.toStdString();
  EXPECT_TRUE(
      dry.out.contains("line 3\treject\t0002\tBo\tDoors\tNo door is named or numbered Nowhere.\n"));
  EXPECT_TRUE(dry.out.contains("1 to add, 0 to update, 1 rejected."));
  EXPECT_EQ(Scalar("select count(*) from UserInfo"), "0");

  // Without --skip-invalid, a single bad row stops the whole import.
  const CliRun refused = Call({"import-users", file});
  EXPECT_EQ(refused.code, 1);
  EXPECT_TRUE(refused.err.contains("Nothing was imported"));
  EXPECT_EQ(Scalar("select count(*) from UserInfo"), "0");

  // The valid row is stored and the rejected rows go to fix.csv. Card 4711 is stored padded to
  // eight digits as 00004711, and one RegUser row is created.
  const CliRun skipped =
      Call({"import-users", file, "--skip-invalid", "--rejects", Path("fix.csv")});
  ASSERT_EQ(skipped.code, 0) << skipped.err.toStdString();
  EXPECT_TRUE(skipped.out.contains("Imported: 1 added, 0 updated."));
  EXPECT_EQ(Scalar("select UCard from UserInfo where UID='0001'"), "00004711");
  EXPECT_EQ(Scalar("select count(*) from RegUser"), "1");

  QFile rejects(Path("fix.csv"));
  ASSERT_TRUE(rejects.open(QIODevice::ReadOnly));
  // Naming the door by its number, 1, makes the rejected row valid, and importing it adds the
  // second RegUser row.
  const QByteArray corrected = rejects.readAll().replace("Nowhere", "1");
  rejects.close();
  Write("fix.csv", QString::fromUtf8(corrected));
  const CliRun again = Call({"import-users", Path("fix.csv")});
  ASSERT_EQ(again.code, 0) << again.out.toStdString() << again.err.toStdString();
  EXPECT_EQ(Scalar("select count(*) from RegUser"), "2");
}

TEST_F(CliUsers, ExportWritesWhatImportReadsAndWrongUseIsRefused) {
  // The header is matched case-insensitively, the separator here is a comma and there is no card
  // column.
  Write("in.csv", "certificate id,NAME,doors,control group\n0007,张三,Front,Day\n");
  ASSERT_EQ(Call({"import-users", Path("in.csv")}).code, 0);
  const CliRun exported = Call({"export-users", "--out", Path("out.csv")});
  ASSERT_EQ(exported.code, 0) << exported.err.toStdString();
  EXPECT_TRUE(exported.out.contains("1 users written to"));
  QFile file(Path("out.csv"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The exported fields are quoted and lines end with CRLF.
  EXPECT_TRUE(text.contains("\"0007\",\"张三 \",\"张三\",\"\"")) << text.toStdString();
  EXPECT_TRUE(text.contains("\"Front\",\"Day\"\r\n"));

  // A missing file argument or a missing --out is a usage error (64). A file that cannot be read
  // gives 1.
  EXPECT_EQ(Call({"import-users"}).code, 64);
  EXPECT_EQ(Call({"export-users"}).code, 64);
  const CliRun missing = Call({"import-users", Path("none.csv")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_TRUE(missing.err.contains("The file cannot be read"));
}

}  // namespace
