// The record report's rows, read one at a time: the rows of the report statement over every
// month file of a date range, in the statement's order, without holding the result in memory.
//
// The archive keeps each month's records in a file of its own, so the months are disjoint in
// time: the reader unites and sorts one month at a time (equal rows shown once, ordered by
// IODate and then by every further column, as the united statement orders them) and reads the
// months in order. Only the month being read is attached, so a range of any length is read
// whole. The main database's own IoData (kept empty by the archive) comes first.
//
// The reader works through a read-only connection of its own to the main database: it sees
// what is committed, and its attached months never meet the program's connection.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The fields of a report row, in result order.
enum TReportField {
  fIODate,
  fIODateTime,
  fUID,
  fUCard,
  fUName,
  fUGrpName,
  fDName,
  fDGrpName,
  fIsIn,
  fCardType,
  fCardTypeDesc,
  kReportFieldCount
};
QStringList ReportFieldNames();

// A column of the report grid and of the spreadsheet export.
struct TReportColumn {
  TReportField Field;
  QString Title;  // catalogue key
  int Width;      // pixels in the grid
  bool Hidden;
  bool Number;  // a number cell in the spreadsheet; every other field is text
};
const std::vector<TReportColumn>& ReportGridColumns();

// Records of one door in one period of time, for the report's chart.
struct TPeriodCount {
  QString Period;  // the start of IODate: "yyyy-mm" (month), "yyyy-mm-dd" (day), "... HH" (hour)
  QString Door;
  qint64 Count = 0;
};
enum class TChartPeriod { Hour = 13, Day = 10, Month = 7 };

class TRecordReader {
 public:
  TRecordReader() = default;
  ~TRecordReader();
  TRecordReader(const TRecordReader&) = delete;
  TRecordReader& operator=(const TRecordReader&) = delete;

  // Opens the rows of the month files from the month of `beginDate` to that of `endDate`
  // (both "yyyy-mm-dd") that meet `condition` (clauses " and ...", see ReportCondition.h).
  // Every month file is checked here: one that is not a record database fails now, not later
  // while the rows are read. Throws EDatabaseError.
  void Open(const QString& beginDate, const QString& endDate, const QString& condition);
  void Close();
  bool IsOpen() const { return db != nullptr; }

  // Moves to the next row; false after the last. Throws EDatabaseError.
  bool Next();

  // The current row.
  QString Value(int field) const;
  // The field's text as UTF-8 (valid until Next); `size` gets its length in bytes.
  const char* Utf8(int field, int& size) const;
  bool IsNull(int field) const;
  qint64 Integer(int field) const;

  // The number of rows of the range before equal rows are merged (for a progress bar): at
  // least the number of rows Next will give.
  qint64 CountRows();
  // The records of the range counted per period and door, ordered by period and door. A
  // record stored twice counts twice here (the grid shows it once): counting without merging
  // equal rows takes a sixth of the time, and such doubles are rare. Throws EDatabaseError.
  std::vector<TPeriodCount> CountByPeriod(TChartPeriod period);

  // The month files of the range (all of them are read) and the schema attached now.
  QStringList MonthFiles() const { return files; }
  QString AttachedSchema() const { return attached; }
  // The statement of one month (for comparisons and logs).
  QString MonthStatement(const QString& table, const QString& bounds = QString()) const;

  // Read each month in parts, its first days first, so that the first rows come soon (the grid);
  // whole months take a little less time in all (the exports). Set before Open.
  bool sliceMonths = true;

 private:
  // The rows of `table` that meet the condition, equal rows merged, in no particular order.
  QString DistinctRows(const QString& table, const QString& bounds = QString()) const;
  // Runs `perTable` on a connection of its own for the main table and each month in turn.
  template <typename F>
  void ForEachTable(F perTable);

  void OpenConnection();
  void Attach(int month);
  void DetachCurrent();
  void Prepare(const QString& statement);
  void FinishStatement();
  void AddSegments(int month);
  void StartSegment(int index);
  [[noreturn]] void Fail(const QString& statement) const;

  sqlite3* db = nullptr;
  sqlite3_stmt* stmt = nullptr;
  QStringList files;
  QString description;
  QString condition;
  QString attached;  // "DB" + yyyymm, or empty
  QString statementText;
  // The statements read one after another: the main database's IoData, then the months, each
  // whole or in parts of time.
  struct TSegment {
    int Month;       // 0: the main database's IoData; 1...: files[Month - 1]
    QString Bounds;  // the part of the month, clauses " and IODate..."
    bool LastOfMonth;
  };
  std::vector<TSegment> segments;
  int segment = -1;
};
