/*
 * Reads access records for a date range over a read-only SQLite connection of its own, on the same
 * database file as the shared connection, attaching each month file in turn. Open lists the month
 * files and test-prepares the query against each one. It then builds a list of segments: the main
 * table first, then each month either whole or in date slices. Next steps the current statement
 * and moves on when a segment is done; a month is attached at its first segment and detached after
 * its last, so at most one is attached. CountRows and CountByPeriod run aggregate queries over
 * every table on a further connection. Failures throw EDatabaseError carrying SQLite's message and
 * the statement.
 */
#include "model/RecordReader.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <algorithm>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/bll_Tool.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"
#include "model/bll_Stat.h"

QStringList ReportFieldNames() {
  return {QStringLiteral("IODate"),   QStringLiteral("IODateTime"),  QStringLiteral("UID"),
          QStringLiteral("UCard"),    QStringLiteral("UName"),       QStringLiteral("UGrpName"),
          QStringLiteral("DName"),    QStringLiteral("DGrpName"),    QStringLiteral("IsIn"),
          QStringLiteral("CardType"), QStringLiteral("CardTypeDesc")};
}

// Built once on first call and returned by reference; the grid model writes and reads each spooled
// row in this order and numbers its columns by it.
const std::vector<TReportColumn>& ReportGridColumns() {
  static const std::vector<TReportColumn> columns = {
      {fIODateTime, N_("Occur Time"), 129, false, false},
      {fUID, N_("Certificate ID"), 84, false, false},
      {fUCard, N_("Card Nunmber"), 80, false, false},
      {fUName, N_("User Name"), 93, false, false},
      {fUGrpName, N_("User Group"), 108, false, false},
      {fDName, N_("Door Name"), 93, false, false},
      {fDGrpName, N_("Door Group"), 123, false, false},
      {fIsIn, N_("Out Or In"), 60, true, false},
      {fCardType, N_("Card Type"), 59, false, true},
      {fCardTypeDesc, N_("Card Type Description"), 114, false, false},
  };
  return columns;
}

TRecordReader::~TRecordReader() {
  Close();
}

// The message is the connection's last error, then a blank line, then the statement.
[[noreturn]] void TRecordReader::Fail(const QString& statement) const {
  throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(db)) + QStringLiteral("\n\n") + statement);
}

void TRecordReader::Open(const QString& beginDate, const QString& endDate,
                         const QString& condition) {
  // Closing first lets a reader be opened again. Any failure below closes everything and rethrows,
  // so a failed Open leaves no connection.
  Close();
  OpenConnection();
  try {
    this->condition = condition;
    files = TIODataOperater().GetMonthFiles(beginDate, endDate);
    QString text68, text69;
    TIODataOperater::AlarmInputTexts(text68, text69);
    description = TIODataOperater::DescriptionExpression(text68, text69);
    // Segment 0 is the main table; it counts as last of its "month" so that Next moves on without
    // a detach, since nothing is attached.
    segments = {{0, QString(), true}};
    for (int month = 1; month <= files.size(); ++month) {
      // Checks now that the file is a record database; one an attach left empty gets its table.
      TToolOp::PrepareMonthFile(files.at(month - 1));
      // Each month is attached, checked with a prepared statement, and detached again at once, so
      // at most one file is attached at any time.
      Attach(month);
      Prepare(MonthStatement(attached + QStringLiteral(".IoData")));
      FinishStatement();
      DetachCurrent();
      AddSegments(month);
    }
    StartSegment(0);
  } catch (...) {
    Close();
    throw;
  }
}

void TRecordReader::OpenConnection() {
  // Opens the file behind the shared connection's "main" schema. The busy timeout makes a locked
  // database wait up to 5000 ms before an error.
  const char* mainFile = sqlite3_db_filename(TdbConnect::Instance().NativeHandle(), "main");
  if (sqlite3_open_v2(mainFile, &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    // sqlite3_open_v2 can hand back a connection even when it fails, so that connection is closed
    // too.
    sqlite3_close(db);
    db = nullptr;
    throw EDatabaseError(message + QStringLiteral("\n\n") + QString::fromUtf8(mainFile));
  }
  sqlite3_busy_timeout(db, 5000);
}

void TRecordReader::Close() {
  // The statement is finalized first; sqlite3_close does not close a connection that still has
  // unfinalized statements.
  FinishStatement();
  if (db) sqlite3_close(db);  // detaches what is attached
  db = nullptr;
  attached.clear();
  files.clear();
  segments.clear();
  segment = -1;
}

// Without slicing, each month gets one segment. With slicing, the month comes from the first six
// characters of the file name. Tracing the loop: day 1 alone (IODate below day 2), then [day 2,
// day 4), [day 4, day 8), [day 8, day 16), then day 16 onwards. Only the last slice is marked last
// of month, so the month stays attached through all five.
void TRecordReader::AddSegments(int month) {
  if (!sliceMonths) {
    segments.push_back({month, QString(), true});
    return;
  }
  // The first day alone, then the parts up to day 4, 8 and 16, then the rest; the first and
  // the last part are open, so that no row of the file is left out.
  const QString yyyymm = QFileInfo(files.at(month - 1)).fileName().left(6);
  const QDate first = QDate::fromString(yyyymm + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  QString lower;
  for (const int day : {2, 4, 8, 16}) {
    const QString upper = FormatDate(first.addDays(day - 1));
    QString bounds = QStringLiteral(" and IODate<'") + upper + QStringLiteral("' ");
    if (!lower.isEmpty()) bounds += QStringLiteral(" and IODate>='") + lower + QStringLiteral("' ");
    segments.push_back({month, bounds, false});
    lower = upper;
  }
  segments.push_back(
      {month, QStringLiteral(" and IODate>='") + lower + QStringLiteral("' "), true});
}

QString TRecordReader::MonthStatement(const QString& table, const QString& bounds) const {
  // "distinct" merges equal rows as "union" does; the order is that of a union ordered by
  // IODate, which orders by every further column after it to find equal rows.
  return DistinctRows(table, bounds) +
         QStringLiteral(" order by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11");
}

void TRecordReader::Attach(int month) {
  const QString file = files.at(month - 1);
  // The schema name is "DB" plus the first six characters of the file name.
  attached = QStringLiteral("DB") + QFileInfo(file).fileName().left(6);
  const QString statement =
      QStringLiteral("attach '") + QuotedSql(file) + QStringLiteral("' as ") + attached;
  if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    attached.clear();  // never attached: nothing to detach
    Fail(statement);
  }
}

void TRecordReader::DetachCurrent() {
  if (attached.isEmpty()) return;
  const QString statement = QStringLiteral("detach ") + attached;
  // Cleared before the call, so a failed detach is not tried again by Close or Next.
  attached.clear();
  if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
    Fail(statement);
}

void TRecordReader::Prepare(const QString& statement) {
  // Kept so that a failed step in Next can report the statement.
  statementText = statement;
  if (sqlite3_prepare_v2(db, statement.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
    stmt = nullptr;
    Fail(statement);
  }
}

void TRecordReader::FinishStatement() {
  if (stmt) sqlite3_finalize(stmt);
  stmt = nullptr;
}

void TRecordReader::StartSegment(int index) {
  segment = index;
  const TSegment& part = segments[static_cast<size_t>(index)];
  if (part.Month == 0) {
    Prepare(MonthStatement(QStringLiteral("main.IoData"), part.Bounds));
    return;
  }
  // Attaches only at a month's first segment; its later slices reuse the attachment.
  if (attached.isEmpty()) Attach(part.Month);
  Prepare(MonthStatement(attached + QStringLiteral(".IoData"), part.Bounds));
}

bool TRecordReader::Next() {
  // Loops so that an empty segment is skipped: when a statement finishes without rows, the next
  // segment starts and is stepped at once. After the last segment stmt stays null, and every later
  // call returns false.
  while (stmt) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) Fail(statementText);
    FinishStatement();
    if (segments[static_cast<size_t>(segment)].LastOfMonth) DetachCurrent();
    if (segment + 1 < static_cast<int>(segments.size())) StartSegment(segment + 1);
  }
  return false;
}

QString TRecordReader::Value(int field) const {
  int size = 0;
  const char* text = Utf8(field, size);
  return QString::fromUtf8(text, size);
}

// The pointer holds only until the next step or finalize. A NULL column gives "" and size 0. The
// text is fetched before the byte count, the order SQLite requires for a correct size.
const char* TRecordReader::Utf8(int field, int& size) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, field));
  size = sqlite3_column_bytes(stmt, field);
  return text ? text : "";
}

bool TRecordReader::IsNull(int field) const {
  return sqlite3_column_type(stmt, field) == SQLITE_NULL;
}

qint64 TRecordReader::Integer(int field) const {
  return sqlite3_column_int64(stmt, field);
}

template <typename F>
void TRecordReader::ForEachTable(F perTable) {
  // On a connection of its own: this one's open read would keep a counted month attached.
  TRecordReader other;
  other.OpenConnection();
  other.files = files;
  perTable(other, QStringLiteral("main.IoData"));
  for (int month = 1; month <= files.size(); ++month) {
    other.Attach(month);
    perTable(other, other.attached + QStringLiteral(".IoData"));
    other.DetachCurrent();
  }
}

QString TRecordReader::DistinctRows(const QString& table, const QString& bounds) const {
  // Replaces the first seven characters of SelectPart's text with "select distinct ".
  return QStringLiteral("select distinct ") +
         TIODataOperater::SelectPart(table, description, condition + bounds).mid(7);
}

// Counts every row that matches the condition in each table; unlike Next, it does not merge equal
// rows.
qint64 TRecordReader::CountRows() {
  qint64 total = 0;
  ForEachTable([&total, this](TRecordReader& other, const QString& table) {
    other.Prepare(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where 1=1 ") +
                  condition);
    if (sqlite3_step(other.stmt) != SQLITE_ROW) other.Fail(other.statementText);
    total += sqlite3_column_int64(other.stmt, 0);
    other.FinishStatement();
  });
  return total;
}

std::vector<TPeriodCount> TRecordReader::CountByPeriod(TChartPeriod period) {
  std::vector<TPeriodCount> counts;
  // The period's numeric value becomes the number of leading IODate characters a row is grouped
  // by.
  const QString length = QString::number(static_cast<int>(period));
  ForEachTable([&](TRecordReader& other, const QString& table) {
    other.Prepare(QStringLiteral("select substr(IODate,1,") + length +
                  QStringLiteral("), DName, count(*) from ") + table +
                  QStringLiteral(" where 1=1 ") + condition +
                  QStringLiteral(" group by 1, 2 order by 1, 2"));
    int rc;
    while ((rc = sqlite3_step(other.stmt)) == SQLITE_ROW) {
      TPeriodCount count;
      count.Period = other.Value(0);
      count.Door = other.Value(1);
      count.Count = sqlite3_column_int64(other.stmt, 2);
      counts.push_back(count);
    }
    if (rc != SQLITE_DONE) other.Fail(other.statementText);
    other.FinishStatement();
  });
  // Each table's counts come back ordered, but the tables are concatenated. Sorting brings
  // together equal (Period, Door) pairs from different tables: example, (P, D, 3) from the main
  // table and (P, D, 5) from a month file become one entry of 8.
  std::stable_sort(counts.begin(), counts.end(), [](const TPeriodCount& a, const TPeriodCount& b) {
    return a.Period != b.Period ? a.Period < b.Period : a.Door < b.Door;
  });
  // The main table may share a period with a month file.
  std::vector<TPeriodCount> merged;
  for (const TPeriodCount& count : counts) {
    if (!merged.empty() && merged.back().Period == count.Period &&
        merged.back().Door == count.Door) {
      merged.back().Count += count.Count;
    } else {
      merged.push_back(count);
    }
  }
  return merged;
}
