// gatewarden-cli report: the record report's exports without a window, run as a program.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "ReportFixture.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"

namespace {

// Exit code and both output streams of one run of the report command.
struct CliRun {
  int code = -1;
  QString out;
  QString err;
};

}  // namespace

// The stored records straddle the September/October boundary, which lets the tests show which end
// of a range is inclusive.
class CliReport : public ReportFixture {
 protected:
  void SetUp() override {
    ReportFixture::SetUp();
    ExecSQL("insert into UserGrp(UGrpId,UGrpName) values(1,'Staff')");
    // records[1] is the only one with a type set. The second export below covers all three records
    // yet writes two, which shows that --type card leaves one out.
    std::vector<TStoredRecord> records(3);
    records[0].time = "2009-09-05 08:00:00";
    records[1].time = "2009-09-30 23:59:59";
    records[1].type = 3;
    records[2].time = "2009-10-01 00:00:00";
    Store(records);
    TdbConnect::Instance().Close();  // the program opens the database itself
  }

  // Prepends "report" to every argument list. If no working folder is given, the child starts
  // where the test runs. Otherwise it starts in that folder, which is where relative --out names
  // are resolved.
  CliRun Call(const QStringList& args, const QString& workingFolder = QString()) {
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GATEWARDEN_HOME", installDir->path());
    p.setProcessEnvironment(env);
    p.start(BuildRoot() + "/gatewarden-cli", QStringList({"report"}) + args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
};

TEST_F(CliReport, ExportsTheRangeWithTheReportsFilters) {
  // --to 2009-09-30 takes in 23:59:59 of that day but not 2009-10-01 00:00:00, so two records are
  // exported.
  const CliRun csv = Call({"--from", "2009-09-01", "--to", "2009-09-30", "--type", "all",
                           "--format", "csv", "--out", Path("september.csv")});
  ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
  EXPECT_TRUE(csv.err.contains("progress 100%"));
  EXPECT_TRUE(csv.err.contains("Export Success. 2 records"));
  QFile file(Path("september.csv"));  // the name as given
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = file.readAll().split('\n');
  ASSERT_EQ(lines.size(), 4);  // header, two rows, nothing after the last line end
  EXPECT_TRUE(lines[1].startsWith("\"2009-09-05 08:00:00\""));
  EXPECT_TRUE(lines[2].startsWith("\"2009-09-30 23:59:59\""));

  // A relative name is taken from where the tool was started, as a cron line writes it.
  QTemporaryDir started;
  const CliRun xlsx =
      Call({"--from", "2009-09-01", "--to", "2009-10-31", "--type", "card", "--user-group", "1",
            "--card", "12345678", "--format", "xlsx", "--out", "cards.xlsx"},
           started.path());
  ASSERT_EQ(xlsx.code, 0) << xlsx.err.toStdString();
  EXPECT_TRUE(xlsx.err.contains("Export Success. 2 records"));
  EXPECT_TRUE(QFile::exists(started.filePath("cards.xlsx")));
  EXPECT_FALSE(QFile::exists(Path("cards.xlsx")));
}

// Usage errors give 64: a missing --to, the impossible date 2009-09-31, a reversed range and an
// unknown format. An unknown user group gives 2. An empty range and a file that cannot be written
// give 1.
TEST_F(CliReport, ExitCodes) {
  struct Case {
    QStringList args;
    int code;
    const char* says;
  };
  const QString out = Path("r.csv");
  const std::vector<Case> cases = {
      {{"--from", "2009-09-01", "--format", "csv", "--out", out}, 64, "are needed"},
      {{"--from", "2009-09-31", "--to", "2009-09-30", "--format", "csv", "--out", out},
       64,
       "unknown or incomplete argument '--from'"},
      {{"--from", "2009-09-30", "--to", "2009-09-01", "--format", "csv", "--out", out},
       64,
       "The begin Date greater than  the end date."},
      {{"--from", "2009-09-01", "--to", "2009-09-30", "--format", "pdf", "--out", out},
       64,
       "'--format'"},
      {{"--from", "2009-09-01", "--to", "2009-09-30", "--user-group", "7", "--format", "csv",
        "--out", out},
       2,
       "no user group has the id 7"},
      {{"--from", "2011-01-01", "--to", "2011-01-31", "--format", "csv", "--out", out},
       1,
       "No Data."},
      {{"--from", "2009-09-01", "--to", "2009-09-30", "--format", "xlsx", "--out",
        Path("no/folder/r.xlsx")},
       1,
       "Export Error."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const CliRun run = Call(c.args);
    EXPECT_EQ(run.code, c.code) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
  }
  // None of the failing runs may leave r.csv behind.
  EXPECT_FALSE(QFile::exists(out));
  // --help exits 0 and prints the usage text to standard output, not to standard error.
  const CliRun help = Call({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.contains("--format xlsx|csv --out FILE"));
}
