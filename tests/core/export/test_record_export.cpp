// The report's exports read back: the text file with libcsv's parser, the workbook with
// Python's openpyxl, cell for cell.
#include <csv.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "ReportFixture.h"
#include "export/RecordExport.h"
#include "model/RecordReader.h"

namespace {

// Progress as the exports report it.
class RecordedProgress : public IProgress {
 public:
  // Kept so a test can check that the export announced 1..row count.
  void SetRange(int minimum, int maximum) override { range = {minimum, maximum}; }
  void SetPosition(int position) override { last = position; }
  void Repaint() override {}
  // Counts the calls, the only trace a message pump leaves.
  void ProcessMessages() override { ++processed; }
  std::pair<int, int> range{0, 0};
  int last = 0;
  int processed = 0;
};

// Parses a CSV file with libcsv (strict): its records, each a list of fields.
std::vector<QStringList> ParseCsv(const QString& fileName) {
  // The parser callbacks are plain functions, so the state reaches them through the void* data
  // argument: the finished records, plus the fields of the record being read.
  struct State {
    std::vector<QStringList> records;
    QStringList current;
  } state;
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  csv_parser parser;
  // CSV_STRICT makes a stray quote in an unquoted field an error. CSV_STRICT_FINI makes a quoted
  // field left open at the end of the data an error.
  csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
  // Lambdas without captures convert to the function pointers csv_parse takes. Each field is
  // decoded as UTF-8 and added to the current record.
  auto field = [](void* text, size_t size, void* data) {
    static_cast<State*>(data)->current
        << QString::fromUtf8(static_cast<const char*>(text), static_cast<int>(size));
  };
  // The int argument, the character that ended the record, is not needed. Clearing the current
  // record starts the next one empty.
  auto record = [](int, void* data) {
    auto* s = static_cast<State*>(data);
    s->records.push_back(s->current);
    s->current.clear();
  };
  // csv_parse returns the number of bytes it consumed. Any count below the file size means a parse
  // error, whose text is printed with the failure.
  EXPECT_EQ(csv_parse(&parser, data.constData(), data.size(), field, record, &state),
            static_cast<size_t>(data.size()))
      << csv_strerror(csv_error(&parser));
  // csv_fini completes a last record that has no line end and returns 0 on success.
  EXPECT_EQ(csv_fini(&parser, field, record, &state), 0);
  csv_free(&parser);
  return state.records;
}

// Every sheet of a workbook as openpyxl reads it: name, merged ranges, column widths and
// hidden columns, bold rows and every cell (value, type, number format).
QJsonArray ReadWorkbook(const QString& fileName) {
  // Cells whose value is None are left out, so an empty cell may be absent from the JSON
  // altogether. Column keys are letters.
  static const char* const script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for ws in book.worksheets:
    cells = []
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            cells.append({"row": c.row, "col": c.column, "value": c.value,
                          "type": type(c.value).__name__, "format": c.number_format,
                          "bold": bool(c.font.b)})
    widths = {k: d.width for k, d in ws.column_dimensions.items()}
    hidden = [k for k, d in ws.column_dimensions.items() if d.hidden]
    sheets.append({"name": ws.title, "merged": sorted(str(r) for r in ws.merged_cells.ranges),
                   "cells": cells, "widths": widths, "hidden": hidden})
print(json.dumps(sheets))
)";
  QProcess python;
  // "-c" runs the script text, and the file name becomes sys.argv[1].
  python.start(QStringLiteral(PYTHON3), {"-c", script, fileName});
  // Waits at most 120000 ms, i.e. two minutes.
  EXPECT_TRUE(python.waitForFinished(120000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // Output that is not a JSON array yields an empty array, so the callers' sheet counts fail.
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// The cells of one sheet row by row: row number -> column -> cell.
std::map<int, std::map<int, QJsonObject>> Cells(const QJsonObject& sheet) {
  std::map<int, std::map<int, QJsonObject>> rows;
  for (const QJsonValue& v : sheet["cells"].toArray()) {
    const QJsonObject cell = v.toObject();
    // openpyxl numbers rows and columns from 1, e.g. cell D1 lands in rows[1][4].
    rows[cell["row"].toInt()][cell["col"].toInt()] = cell;
  }
  return rows;
}

// The name holds a double quote, a comma and a line break, each of which forces CSV quoting.
const QString kAwkwardName = "Anne \"Nan\", Lee\nJr.";

}  // namespace

class RecordExport : public ReportFixture {
 protected:
  // Stores four records over September and October, each varying one thing: the awkward name, an
  // empty card with type 2, a non-ASCII group name, and card type 6 coming in. The reader's own
  // rows over the range serve as the reference for both exports.
  void SetUp() override {
    ReportFixture::SetUp();
    std::vector<TStoredRecord> records(4);
    records[0].time = "2009-09-05 08:00:00";
    records[0].name = kAwkwardName;
    records[1].time = "2009-09-05 14:07:09";
    records[1].type = 2;
    records[1].warnType = 5;
    records[1].card = "";
    records[2].time = "2009-10-01 09:00:00";
    records[2].userGroupName = "门禁组";
    records[3].time = "2009-10-02 10:00:00";
    records[3].isIn = 1;
    records[3].cardType = 6;
    Store(records);
    expected = ReaderRows("2009-09-01", "2009-10-31");
    ASSERT_EQ(expected.size(), 4);
  }

  // Each export call gets a reader of its own, opened over the range with no condition.
  std::unique_ptr<TRecordReader> Open(const QString& begin = "2009-09-01",
                                      const QString& end = "2009-10-31") {
    auto reader = std::make_unique<TRecordReader>();
    reader->Open(begin, end, QString());
    return reader;
  }

  QStringList expected;
  RecordedProgress progress;
};

TEST_F(RecordExport, FileNamesGetTheirSuffixOnlyWhenTheyLackIt) {
  struct Case {
    const char* chosen;
    const char* workbook;
    const char* text;
  };
  // Suffixes are matched ignoring case (REPORT.XLSX is kept). ".xls" is not taken as ".xlsx". A
  // text export keeps only a ".txt" ending and appends ".txt" to anything else.
  for (const Case& c : {Case{"/tmp/report", "/tmp/report.xlsx", "/tmp/report.txt"},
                        Case{"/tmp/report.xlsx", "/tmp/report.xlsx", "/tmp/report.xlsx.txt"},
                        Case{"/tmp/REPORT.XLSX", "/tmp/REPORT.XLSX", "/tmp/REPORT.XLSX.txt"},
                        Case{"/tmp/report.xls", "/tmp/report.xls.xlsx", "/tmp/report.xls.txt"},
                        Case{"/tmp/report.txt", "/tmp/report.txt.xlsx", "/tmp/report.txt"}}) {
    EXPECT_EQ(TRecordExport::WorkbookFileName(c.chosen), c.workbook);
    EXPECT_EQ(TRecordExport::TextFileName(c.chosen), c.text);
  }
}

TEST_F(RecordExport, TextFileReadsBackCellForCell) {
  const QString file = Path("report.txt");
  QString error;
  TRecordExport exporter(progress);
  ASSERT_EQ(exporter.WriteText(*Open(), file, error), TExportResult::Done) << error.toStdString();
  EXPECT_EQ(exporter.RowsWritten(), 4);
  // The range runs from 1 to the number of rows, here 4.
  EXPECT_EQ(progress.range, std::make_pair(1, 4));

  const std::vector<QStringList> records = ParseCsv(file);
  // The heading line plus the four data rows.
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], ReportFieldNames());
  for (int r = 0; r < 4; ++r) EXPECT_EQ(records[r + 1], expected[r].split('|'));
  EXPECT_EQ(records[1][fUName], kAwkwardName);
  EXPECT_EQ(records[3][fUGrpName], "门禁组");

  // Every value quoted, quotes doubled, lines ended by CR LF, UTF-8.
  QFile raw(file);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  const QByteArray text = raw.readAll();
  // In the raw bytes the heading is bare and every value is quoted. Inner quotes are doubled and
  // the line break stays inside the quoted name. The second column is the time in month/day/year
  // form with AM/PM.
  EXPECT_TRUE(
      text.startsWith("IODate,IODateTime,UID,UCard,UName,UGrpName,DName,DGrpName,IsIn,"
                      "CardType,CardTypeDesc\r\n\"2009-09-05 08:00:00\",\"9/5/2009 8:00:00 "
                      "AM\",\"0042\",\"12345678\",\"Anne \"\"Nan\"\", Lee\nJr.\""));
  EXPECT_TRUE(text.contains(QString("\"门禁组\"").toUtf8()));
  // The last record has card type 6, and its description is the last field of the file, followed
  // by CR LF.
  EXPECT_TRUE(text.endsWith("\"Lawless Card\"\r\n"));
}

TEST_F(RecordExport, NoRowsWriteNoFile) {
  TRecordExport exporter(progress);
  QString error;
  // The range 2011 has no stored records, so both exports report NoData before creating anything.
  EXPECT_EQ(exporter.WriteText(*Open("2011-01-01", "2011-01-31"), Path("none.txt"), error),
            TExportResult::NoData);
  EXPECT_EQ(
      exporter.WriteWorkbook(*Open("2011-01-01", "2011-01-31"), Path("none.xlsx"), "T", {}, error),
      TExportResult::NoData);
  EXPECT_FALSE(QFile::exists(Path("none.txt")));
  EXPECT_FALSE(QFile::exists(Path("none.xlsx")));
}

TEST_F(RecordExport, AFileThatCannotBeWrittenFailsAndLeavesNothing) {
  TRecordExport exporter(progress);
  QString error;
  // The folder does not exist, so opening the target fails. The result is Failed with a message.
  EXPECT_EQ(exporter.WriteText(*Open(), Path("no/such/folder/r.txt"), error),
            TExportResult::Failed);
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_EQ(exporter.WriteWorkbook(*Open(), Path("no/such/folder/r.xlsx"), "T", {}, error),
            TExportResult::Failed);
  EXPECT_FALSE(error.isEmpty());
}

// A failed or stopped export over an existing file leaves that file as it was, and nothing
// beside it.
TEST_F(RecordExport, AFailedOrStoppedExportLeavesAnExistingFileUnchanged) {
  QDir().mkpath(Path("out"));
  for (const char* name : {"out/old.txt", "out/old.xlsx"}) {
    QFile file(Path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
  }
  auto unchanged = [this](const char* name) {
    QFile file(Path(name));
    return file.open(QIODevice::ReadOnly) && file.readAll() == "keep me";
  };
  QString error;
  TRecordExport stopping(progress);
  // A stop request that is always true stops each export at its first check.
  stopping.StopRequested = [] { return true; };
  EXPECT_EQ(stopping.WriteText(*Open(), Path("out/old.txt"), error), TExportResult::Stopped);
  EXPECT_EQ(stopping.WriteWorkbook(*Open(), Path("out/old.xlsx"), "T", {}, error),
            TExportResult::Stopped);
  TRecordExport failing(progress);
  failing.sheetRows = 2;  // fewer than the headings take
  EXPECT_EQ(failing.WriteWorkbook(*Open(), Path("out/old.xlsx"), "T", {}, error),
            TExportResult::Failed);
  EXPECT_TRUE(unchanged("out/old.txt"));
  EXPECT_TRUE(unchanged("out/old.xlsx"));
  // Only the two originals are listed, hidden entries included, so no temporary or partial file
  // was left beside them.
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList({"old.txt", "old.xlsx"}));

  // A complete export replaces the file.
  TRecordExport exporter(progress);
  ASSERT_EQ(exporter.WriteText(*Open(), Path("out/old.txt"), error), TExportResult::Done);
  EXPECT_EQ(ParseCsv(Path("out/old.txt")).size(), 5u);
}

// The installation's database files are refused as targets, also through a link, and stay
// as they were.
TEST_F(RecordExport, TheInstallationsDatabaseFilesAreRefusedAsTargets) {
  // link.txt points at the main database, so the refusal must look through the link to the file it
  // names.
  ASSERT_TRUE(QFile::link(Path("Gatewarden.sqb"), Path("link.txt")));
  // The list includes a month file for which no records were stored and the journal file. Such a
  // target may not exist, and an export must then not create it.
  for (const char* target : {"Gatewarden.sqb", "database/200909.sqb", "database/dbRecord.sqb",
                             "link.txt", "database/209912.sqb", "Gatewarden.sqb-journal"}) {
    SCOPED_TRACE(target);
    const QFileInfo before(Path(target));
    // -1 stands for a missing file. It is compared after the exports so that a file created by
    // them is caught too.
    const qint64 size = before.exists() ? before.size() : -1;
    QString error;
    TRecordExport exporter(progress);
    EXPECT_EQ(exporter.WriteText(*Open(), Path(target), error), TExportResult::Failed);
    EXPECT_TRUE(error.contains("is a database file of the installation")) << error.toStdString();
    EXPECT_EQ(exporter.WriteWorkbook(*Open(), Path(target), "T", {}, error), TExportResult::Failed);
    const QFileInfo after(Path(target));
    EXPECT_EQ(after.exists() ? after.size() : -1, size);
  }
  // Scalar still reads the main database, so it was not overwritten.
  EXPECT_NE(Scalar("select count(*) from PublicInfo"), "0");  // the database still opens
}

TEST_F(RecordExport, WorkbookReadsBackCellForCell) {
  const QString file = Path("report.xlsx");
  // Criteria lines end with a space, in the form BuildReportCondition produces.
  const QStringList criteria = {"[Begin Date: 2009-09-01] ", "[End Date: 2009-10-31] "};
  QString error;
  TRecordExport exporter(progress);
  ASSERT_EQ(exporter.WriteWorkbook(*Open(), file, "IO Records EXPORT", criteria, error),
            TExportResult::Done)
      << error.toStdString();

  const QJsonArray sheets = ReadWorkbook(file);
  ASSERT_EQ(sheets.size(), 1);
  const QJsonObject sheet = sheets[0].toObject();
  EXPECT_EQ(sheet["name"].toString(), "IO Records EXPORT");
  auto rows = Cells(sheet);
  // Row 1: the title in column D, bold.
  ASSERT_EQ(rows[1].size(), 1u);
  EXPECT_EQ(rows[1][4]["value"].toString(), "IO Records EXPORT");
  EXPECT_TRUE(rows[1][4]["bold"].toBool());
  // One merged row A:H per criteria line.
  EXPECT_EQ(sheet["merged"].toArray(), QJsonArray({"A2:H2", "A3:H3"}));
  EXPECT_EQ(rows[2][1]["value"].toString(), criteria[0]);
  EXPECT_EQ(rows[3][1]["value"].toString(), criteria[1]);
  EXPECT_TRUE(rows[3][1]["bold"].toBool());
  // The header row: every grid column, the hidden one included.
  QStringList header;
  // The inner map is ordered by column, so the header texts come out left to right.
  for (const auto& [col, cell] : rows[4]) header << cell["value"].toString();
  EXPECT_EQ(header, QStringList({"Occur Time", "Certificate ID", "Card Nunmber", "User Name",
                                 "User Group", "Door Name", "Door Group", "Out Or In", "Card Type",
                                 "Card Type Description"}));
  // The rows: text cells (format "@") for text fields, a number for the card type.
  const std::vector<TReportColumn>& columns = ReportGridColumns();
  for (int r = 0; r < 4; ++r) {
    const QStringList fields = expected[r].split('|');
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
      // Data starts on row 5: title on row 1, the two criteria on rows 2-3, the header on row 4.
      const QJsonObject cell = rows[r + 5][c + 1];
      const QString value = fields[columns[c].Field];
      SCOPED_TRACE(QString("row %1 column %2").arg(r + 5).arg(c + 1).toStdString());
      if (columns[c].Number) {
        EXPECT_EQ(cell["type"].toString(), "int");
        EXPECT_EQ(cell["value"].toInt(), value.toInt());
      } else if (value.isEmpty()) {
        // An empty text, such as the second record's card, may come back as no cell at all or as
        // an empty string.
        EXPECT_TRUE(cell.isEmpty() || cell["value"].toString().isEmpty());
      } else {
        EXPECT_EQ(cell["type"].toString(), "str");
        EXPECT_EQ(cell["format"].toString(), "@");
        EXPECT_EQ(cell["value"].toString(), value);
      }
    }
  }
  EXPECT_EQ(rows[5][4]["value"].toString(), kAwkwardName);
  EXPECT_EQ(rows[5][2]["value"].toString(), "0042");  // a text, leading zeros kept
  // Four heading rows and four data rows.
  EXPECT_EQ(rows.size(), 8u);
  // Widths follow the texts; every column shows, also the one the grid hides.
  const QJsonObject widths = sheet["widths"].toObject();
  // Column J carries the longest heading, and column A the longest displayed time.
  EXPECT_GE(widths["J"].toDouble(), QString("Card Type Description").size());
  EXPECT_GE(widths["A"].toDouble(), QString("10/2/2009 10:00:00 AM").size());
  EXPECT_EQ(sheet["hidden"].toArray(), QJsonArray());
}

TEST_F(RecordExport, RowsBeyondASheetGoOnOverFurtherSheets) {
  // Two criteria lines, the title and the header leave three data rows on each sheet.
  std::vector<TStoredRecord> more = ManyRecords("2009-11", 4);
  Store(more);
  const QStringList all = ReaderRows("2009-09-01", "2009-11-30");
  ASSERT_EQ(all.size(), 8);
  const QString file = Path("split.xlsx");
  QString error;
  TRecordExport exporter(progress);
  // With two criteria lines, rows 1-4 are headings and rows 5-7 hold data. Eight rows therefore
  // need three sheets: 3 + 3 + 2.
  exporter.sheetRows = 7;
  ASSERT_EQ(exporter.WriteWorkbook(*Open("2009-09-01", "2009-11-30"), file, "IO Records EXPORT",
                                   {"[a] ", "[b] "}, error),
            TExportResult::Done)
      << error.toStdString();

  const QJsonArray sheets = ReadWorkbook(file);
  ASSERT_EQ(sheets.size(), 3);
  QStringList names, times;
  for (const QJsonValue& s : sheets) {
    const QJsonObject sheet = s.toObject();
    names << sheet["name"].toString();
    auto rows = Cells(sheet);
    EXPECT_EQ(rows[1][4]["value"].toString(), "IO Records EXPORT");
    EXPECT_EQ(rows[2][1]["value"].toString(), "[a] ");
    EXPECT_EQ(rows[4][1]["value"].toString(), "Occur Time");
    // No sheet runs past its seven rows.
    EXPECT_LE(rows.rbegin()->first, 7);
    for (int r = 5; r <= 7; ++r)
      if (rows.count(r)) times << rows[r][1]["value"].toString();
  }
  // Further sheets repeat the title with " (2)", " (3)" appended.
  EXPECT_EQ(names,
            QStringList({"IO Records EXPORT", "IO Records EXPORT (2)", "IO Records EXPORT (3)"}));
  QStringList expectedTimes;
  // Field 1 of a reader row is the displayed time (IODateTime in the text heading), which is what
  // column A of each sheet holds.
  for (const QString& row : all) expectedTimes << row.section('|', 1, 1);
  EXPECT_EQ(times, expectedTimes);
}

TEST_F(RecordExport, AStoppedExportLeavesNoFile) {
  TRecordExport exporter(progress);
  exporter.StopRequested = [] { return true; };
  QString error;
  EXPECT_EQ(exporter.WriteText(*Open(), Path("stopped.txt"), error), TExportResult::Stopped);
  EXPECT_EQ(exporter.WriteWorkbook(*Open(), Path("stopped.xlsx"), "T", {}, error),
            TExportResult::Stopped);
  // Stopping before the first row creates neither file.
  EXPECT_FALSE(QFile::exists(Path("stopped.txt")));
  EXPECT_FALSE(QFile::exists(Path("stopped.xlsx")));
}
