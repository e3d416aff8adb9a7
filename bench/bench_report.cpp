// The record report over many month files: 1,000,000 records in 10 month files by default
// (BENCH_REPORT_MONTHS=13 for 1,300,000 in 13). Each measured step runs in a process of its
// own, so that its peak memory (VmHWM) is its own:
//   grid      the report window's reader and model: time until the first rows are there, then
//             scrolling to the end (every block fetched, earlier rows read back)
//   csv/xlsx  the exports of all rows
//   united    the united statement read completely into a query object (at most ten months)
// against the sqlite3 shell running the united statement (output thrown away, and with -csv
// into a file). One run each, warm file cache. Figures only; nothing is asserted.
//
// BENCH_REPORT_ROWS sets the number of records per month file (default 100000).
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>
#include <map>
#include <random>

#include "BenchInstall.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "export/RecordExport.h"
#include "model/RecordModel.h"
#include "model/RecordReader.h"
#include "model/bll_Stat.h"

namespace {

// qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so those cases,
// zero and negatives all use the fallback.
int EnvInt(const char* name, int fallback) {
  const int n = qEnvironmentVariableIntValue(name);
  return n > 0 ? n : fallback;
}

// SQLITE_DONE is accepted because a finished insert step returns it. Any other code prints the
// connection's message and ends the benchmark.
void Check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE) {
    std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
    std::exit(1);
  }
}

// One month file from the template, filled with a collection's mix of records.
void WriteMonth(const TBenchInstall& install, const QDate& month, int rows) {
  // The file is named after its month, e.g. March 2009 gives database/200903.sqb. It is copied
  // from the template so its schema is the template's.
  const QString name = QStringLiteral("database/") + month.toString("yyyyMM") + ".sqb";
  QFile::copy(install.Path("database/dbRecord.sqb"), install.Path(name));
  sqlite3* db = nullptr;
  Check(sqlite3_open(install.Path(name).toUtf8().constData(), &db), db, "open");
  // All rows of the month are inserted in one transaction and committed once at the end.
  Check(sqlite3_exec(db, "begin", nullptr, nullptr, nullptr), db, "begin");
  sqlite3_stmt* insert = nullptr;
  Check(sqlite3_prepare_v2(db,
                           "insert into IoData(UKey,UID,UName,UCard,UGrpId,UGrpName,Did,DName,"
                           "DGrpId,DGrpname,IoDate,Isin,CardType,PassType,WarnType,EventSrc,"
                           "EventType) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &insert, nullptr),
        db, "prepare");
  // The seed year*12+month gives each month its own repeatable sequence, e.g. January 2009 seeds
  // 24109.
  std::mt19937 random(month.year() * 12 + month.month());
  for (int i = 0; i < rows; ++i) {
    const int user = std::uniform_int_distribution<int>(1, 10000)(random);
    const int door = std::uniform_int_distribution<int>(1, 255)(random);
    const int type = std::uniform_int_distribution<int>(1, 6)(random);
    // Times stay within the first 28 days, so every month, February included, gets valid dates.
    // Second 100000 gives day 100000/86400+1=2, hour 27%24=3, minute 1666%60=46, second 40:
    // "yyyy-MM-02 03:46:40".
    const int second = std::uniform_int_distribution<int>(0, 28 * 86400 - 1)(random);
    const QByteArray time =
        (month.toString("yyyy-MM-") + QString("%1 %2:%3:%4")
                                          .arg(second / 86400 + 1, 2, 10, QChar('0'))
                                          .arg(second / 3600 % 24, 2, 10, QChar('0'))
                                          .arg(second / 60 % 60, 2, 10, QChar('0'))
                                          .arg(second % 60, 2, 10, QChar('0')))
            .toUtf8();
    const QByteArray uid = QString("%1").arg(user % 10000, 4, 10, QChar('0')).toUtf8();
    const QByteArray card = QByteArray::number(10000000 + user);
    const QByteArray name = "User " + QByteArray::number(user);
    // The group and door-group names use the same moduli as the ids bound below, so name and id
    // agree (ids 0..19 and 0..9).
    const QByteArray group = "Group " + QByteArray::number(user % 20);
    const QByteArray doorName = "Door " + QByteArray::number(door);
    const QByteArray doorGroup = "Doors " + QByteArray::number(door % 10);
    sqlite3_bind_int(insert, 1, user);
    sqlite3_bind_text(insert, 2, uid.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 3, name.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 4, card.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 5, user % 20);
    sqlite3_bind_text(insert, 6, group.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 7, door);
    sqlite3_bind_text(insert, 8, doorName.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 9, door % 10);
    sqlite3_bind_text(insert, 10, doorGroup.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 11, time.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 12, i % 2);
    // Columns 13, 15 and 16 vary only for the record types named in their conditions and are 0
    // otherwise; type 5 alternates 68 and 69 in column 15.
    sqlite3_bind_int(insert, 13, type == 1 ? i % 7 : 0);
    sqlite3_bind_int(insert, 14, 0);
    sqlite3_bind_int(insert, 15, type == 2 ? i % 11 : type == 5 ? 68 + i % 2 : 0);
    sqlite3_bind_int(insert, 16, type == 4 ? i % 4 : 0);
    sqlite3_bind_int(insert, 17, type);
    Check(sqlite3_step(insert), db, "insert");
    // Resetting lets the one prepared statement be reused; each row's binds replace the previous
    // ones.
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  Check(sqlite3_exec(db, "commit", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

// The peak resident memory of this process in MB.
double PeakMb() {
  // VmHWM is the process's peak resident size in kB, divided by 1024 for MB. The result is -1 when
  // /proc cannot be read or has no such line.
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return -1;
}

// ---- the measured steps, each in a child process --------------------------------------------

struct TRange {
  QString begin, end, condition;
};

// With months=10, the range runs from 2009-01-01 to 2009-10-31. The condition's upper bound is the
// day after, 2009-11-01, and is exclusive, so the whole last day is included.
TRange RangeOf(int months) {
  const QDate first(2009, 1, 1);
  const QDate last = first.addMonths(months).addDays(-1);
  return {FormatDate(first), FormatDate(last),
          QStringLiteral(" and IODate>='%1'  and IODate<'%2' ")
              .arg(FormatDate(first), FormatDate(last.addDays(1)))};
}

// Repeats the constructor's setup in a child process that is handed the folder and copies nothing.
void UseInstallation(const QString& folder) {
  QDir::setCurrent(folder);
  qputenv("GATEWARDEN_HOME", folder.toUtf8());
  AppPath = GetAppPath();
  LanguageCode = QStringLiteral("en");
  gw::SetCatalogueFolder(AppPath + QStringLiteral("locale"));
  TdbConnect::Instance().SetDatabaseName(QStringLiteral("Gatewarden.sqb"));
}

// Runs in the child. It prints key=value lines that Step parses and returns 0 unless an export
// fails. An unknown step prints nothing, so the parent reports it as failed.
int RunStep(const QString& step, const QString& folder, int months) {
  UseInstallation(folder);
  const TRange range = RangeOf(months);
  QElapsedTimer timer;
  timer.start();
  if (step == QLatin1String("grid")) {
    auto reader = std::make_unique<TRecordReader>();
    reader->Open(range.begin, range.end, range.condition);
    TRecordModel model;
    model.SetReader(std::move(reader));
    // Reading row 0 is what stops the "first rows" clock.
    const QString first = model.data(model.index(0, 0)).toString();
    const double firstRows = timer.nsecsElapsed() / 1e9;
    // Scrolling to the end: each block fetched and shown, then a few earlier pages again.
    while (model.canFetchMore(QModelIndex())) {
      // Each fetched block is touched through all columns of its last row, as a view scrolling
      // down would read it.
      model.fetchMore(QModelIndex());
      for (int c = 0; c < model.columnCount(); ++c)
        model.data(model.index(model.rowCount() - 1, c));
    }
    // The stride rowCount/50+1 reads back about 50 rows, e.g. a stride of 20001 for 1,000,000
    // rows.
    for (int row = 0; row < model.rowCount(); row += model.rowCount() / 50 + 1)
      model.data(model.index(row, 0));
    std::printf("first=%f\nend=%f\nrows=%d\npeak=%f\nfirstrow=%s\n", firstRows,
                timer.nsecsElapsed() / 1e9, model.rowCount(), PeakMb(), qPrintable(first));
  } else if (step == QLatin1String("csv") || step == QLatin1String("xlsx")) {
    TRecordReader reader;
    reader.sliceMonths = false;
    reader.Open(range.begin, range.end, range.condition);
    TNoProgress progress;
    TRecordExport exporter(progress);
    QString error;
    // The export goes into the installation folder and is removed once its size has been read.
    const QString file = folder + QStringLiteral("/export.") + step;
    const TExportResult result =
        step == QLatin1String("csv")
            ? exporter.WriteText(reader, file, error)
            : exporter.WriteWorkbook(reader, file, QStringLiteral("IO Records EXPORT"),
                                     {QStringLiteral("[Begin Date: x] ")}, error);
    // A nonzero return is reported by the parent as a failed step.
    if (result != TExportResult::Done) {
      std::fprintf(stderr, "export failed: %s\n", qPrintable(error));
      return 1;
    }
    std::printf("end=%f\nrows=%lld\npeak=%f\nsize=%lld\n", timer.nsecsElapsed() / 1e9,
                exporter.RowsWritten(), PeakMb(), QFileInfo(file).size());
    QFile::remove(file);
  } else if (step == QLatin1String("read")) {
    TRecordReader reader;
    reader.sliceMonths = false;
    reader.Open(range.begin, range.end, range.condition);
    qint64 rows = 0, bytes = 0;
    // Every field of every row is fetched as UTF-8, so the time covers converting the data and not
    // only stepping through rows.
    while (reader.Next()) {
      ++rows;
      for (int f = 0; f < kReportFieldCount; ++f) {
        int size = 0;
        reader.Utf8(f, size);
        bytes += size;
      }
    }
    const double read = timer.nsecsElapsed() / 1e9;
    // Counting and the per-period chart are each timed on their own, after the full read.
    timer.restart();
    reader.CountRows();
    const double count = timer.nsecsElapsed() / 1e9;
    // The window's chart counts the range once more, per day (per month beyond 62 days).
    timer.restart();
    reader.CountByPeriod(months > 2 ? TChartPeriod::Month : TChartPeriod::Day);
    std::printf("end=%f\nrows=%lld\npeak=%f\ncount=%f\nchart=%f\n", read, rows, PeakMb(), count,
                timer.nsecsElapsed() / 1e9);
  } else if (step == QLatin1String("united")) {
    QStringList attached;
    TQuery result;
    TIODataOperater report;
    // The whole united result is loaded into one query object, which is what its peak memory
    // shows.
    report.QueryRecords(range.begin, range.end, attached, result, range.condition);
    std::printf("end=%f\nrows=%d\npeak=%f\n", timer.nsecsElapsed() / 1e9, result.RecordCount(),
                PeakMb());
  }
  return 0;
}

// Runs one step in a child process and returns its figures.
std::map<QString, QString> Step(const QString& step, const QString& folder, int months) {
  QProcess child;
  // The child's standard error goes to the terminal, while its standard output is captured for the
  // figures.
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--step"), step, folder, QString::number(months)});
  child.waitForFinished(-1);
  std::map<QString, QString> figures;
  // Only lines with a key before '=' count; the value is everything after the first '='.
  for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
    const int at = line.indexOf('=');
    if (at > 0) figures[QString::fromUtf8(line.left(at))] = QString::fromUtf8(line.mid(at + 1));
  }
  // A nonzero exit or an empty set of figures ends the whole benchmark.
  if (child.exitCode() != 0 || figures.empty()) {
    std::fprintf(stderr, "step %s failed\n", qPrintable(step));
    std::exit(1);
  }
  return figures;
}

// The sqlite3 shell running `script` on the main database; seconds.
double Shell(const TBenchInstall& install, const QString& script, const QStringList& options,
             const QString& output) {
  QFile file(install.Path("shell.sql"));
  file.open(QIODevice::WriteOnly);
  // The script is fed to the shell on standard input, so its length does not matter for the
  // command line.
  file.write(script.toUtf8());
  file.close();
  QProcess shell;
  shell.setStandardInputFile(install.Path("shell.sql"));
  shell.setStandardOutputFile(output);
  QElapsedTimer timer;
  // The measured time includes starting the shell process.
  timer.start();
  // The options come before the database path, as in `sqlite3 -csv Gatewarden.sqb`.
  shell.start(QStringLiteral(SQLITE3_SHELL), options + QStringList{install.Path("Gatewarden.sqb")});
  shell.waitForFinished(-1);
  const double seconds = timer.nsecsElapsed() / 1e9;
  if (shell.exitCode() != 0) {
    std::fprintf(stderr, "sqlite3 failed: %s\n", shell.readAllStandardError().constData());
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  // Exactly five arguments (program, --step, step, folder, months) mark a child started by Step.
  if (args.size() == 5 && args[1] == QLatin1String("--step"))
    return RunStep(args[2], args[3], args[4].toInt());

  TBenchInstall install;
  const int months = EnvInt("BENCH_REPORT_MONTHS", 10);
  const int rows = EnvInt("BENCH_REPORT_ROWS", 100000);
  QElapsedTimer timer;
  timer.start();
  // Months start at January 2009, so 13 months run from 2009-01 to 2010-01.
  for (int m = 0; m < months; ++m) WriteMonth(install, QDate(2009, 1, 1).addMonths(m), rows);
  std::printf("bench_report: %d month files, %d records in all (made in %.1f s)\n", months,
              rows * months, timer.elapsed() / 1000.0);
  // Path(QString()) ends with '/'; chopping it gives the folder itself for the children.
  const QString folder = install.Path(QString()).chopped(1);
  const TRange range = RangeOf(months);

  // The shell's statements: the united statement when the months can all be attached at once,
  // else the reader's statements one month after another.
  TRecordReader reader;
  // The reader is opened here only to supply the month files and statements for the shell script.
  reader.Open(range.begin, range.end, range.condition);
  QString script;
  QString shellWhat;
  if (months <= TIODataOperater::kMaxMonthFiles) {
    // The united statement's text, from a run that matches nothing.
    TIODataOperater report;
    QStringList attached;
    TQuery none;
    report.QueryRecords(range.begin, range.end, attached, none,
                        range.condition + QStringLiteral(" and 0 "));
    // The month files the query attached are detached again, and the marker is taken out of the
    // recorded statement, so the shell runs it matching every row.
    for (const QString& name : attached) ExecSQL("detach " + name);
    const QString statement = report.LastStatement().replace(QStringLiteral(" and 0 "), QString());
    // The script is AttachLog()'s text followed by the united statement.
    script = AttachLog() + QLatin1Char('\n') + statement + QLatin1Char('\n');
    shellWhat = QStringLiteral("the united statement");
  } else {
    for (const QString& file : reader.MonthFiles()) {
      // The schema name is "DB" plus the first six characters of the file name, e.g. 200901.sqb
      // gives DB200901.
      const QString schema = QStringLiteral("DB") + QFileInfo(file).fileName().left(6);
      script += QStringLiteral("attach '%1' as %2;\n%3;\ndetach %2;\n")
                    .arg(file, schema, reader.MonthStatement(schema + QStringLiteral(".IoData")));
    }
    shellWhat = QStringLiteral("the month statements one after another");
  }
  reader.Close();
  // Nothing in this process holds the database open while the shell and the child processes run.
  TdbConnect::Instance().Close();

  // The shell runs twice: once with its output discarded, and once with -csv into a file whose
  // size is printed before the file is removed.
  const double shellNull = Shell(install, script, {}, QProcess::nullDevice());
  const double shellCsv =
      Shell(install, script, {QStringLiteral("-csv")}, install.Path("shell.csv"));
  const qint64 shellCsvSize = QFileInfo(install.Path("shell.csv")).size();
  QFile::remove(install.Path("shell.csv"));

  // The steps run one after another, each in a fresh process, so each peak figure belongs to that
  // step alone.
  auto grid = Step("grid", folder, months);
  auto read = Step("read", folder, months);
  auto csv = Step("csv", folder, months);
  auto xlsx = Step("xlsx", folder, months);
  std::printf("  sqlite3 shell, %s:\n", qPrintable(shellWhat));
  std::printf("    output thrown away                 %8.2f s\n", shellNull);
  std::printf("    -csv into a file                   %8.2f s  (%lld bytes)\n", shellCsv,
              shellCsvSize);
  // The first-rows time is divided by the shell's discarded-output run, so 0.1x means a tenth of
  // that run.
  std::printf("  grid: first rows shown               %8.3f s  (%.3fx the shell's statement)\n",
              grid["first"].toDouble(), grid["first"].toDouble() / shellNull);
  std::printf("  grid: scrolled to the end            %8.2f s  (%s rows, peak %.0f MB)\n",
              grid["end"].toDouble(), qPrintable(grid["rows"]), grid["peak"].toDouble());
  std::printf("  all rows read, nothing written        %8.2f s  (counting them first: %.2f s)\n",
              read["end"].toDouble(), read["count"].toDouble());
  std::printf("  chart: records per period and door   %8.2f s\n", read["chart"].toDouble());
  std::printf("  CSV export of all rows               %8.2f s  (%s rows, peak %.0f MB, %s bytes)\n",
              csv["end"].toDouble(), qPrintable(csv["rows"]), csv["peak"].toDouble(),
              qPrintable(csv["size"]));
  std::printf("  xlsx export of all rows              %8.2f s  (%s rows, peak %.0f MB, %s bytes)\n",
              xlsx["end"].toDouble(), qPrintable(xlsx["rows"]), xlsx["peak"].toDouble(),
              qPrintable(xlsx["size"]));
  std::printf("  ratios: CSV export / sqlite3 -csv %.2fx; xlsx / CSV export %.2fx\n",
              csv["end"].toDouble() / shellCsv, xlsx["end"].toDouble() / csv["end"].toDouble());
  // The united step runs only when all months fit in one statement and BENCH_REPORT_UNITED is set
  // to a nonzero number.
  if (months <= TIODataOperater::kMaxMonthFiles &&
      qEnvironmentVariableIntValue("BENCH_REPORT_UNITED")) {
    auto united = Step("united", folder, months);
    std::printf("  united statement into a query object %8.2f s  (%s rows, peak %.0f MB)\n",
                united["end"].toDouble(), qPrintable(united["rows"]), united["peak"].toDouble());
  }
  return 0;
}
