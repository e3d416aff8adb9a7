/*
 * Wraps the one connection for every caller. OpenQuery copies a whole result set into a TQuery's
 * column names and rows, so walking it is only a position in memory; TField converts each value
 * when asked and throws EConvertError for unreadable text. ExecSQL sends text through the native
 * handle, so it can run several statements at once. TdbConnect::inTransaction holds the
 * transaction state; commit and rollback also ask SQLite whether its transaction is still open.
 * TTransactionGuard begins a transaction only when none is open.
 */
#include "data/db_Exec.h"

#include <sqlite3.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/db_Connect.h"

namespace {

[[noreturn]] void RaiseStatementError(const QString& message, const QString& statement) {
  throw EDatabaseError(message + QStringLiteral("\n\n") + statement);
}

QString SqliteMessage(const QSqlError& error) {
  const QString text = error.databaseText();
  // databaseText is SQLite's own message; Qt's combined text is used only when that is empty.
  return text.isEmpty() ? error.text() : text;
}

}  // namespace

// ---- TField ----------------------------------------------------------------------------

QString TField::AsString() const {
  return value.isNull() ? QString() : value.toString();
}

qint64 TField::AsLargeInt() const {
  if (value.isNull()) return 0;
  // Integer types convert directly, and doubles are rounded (2.6 gives 3). Every other type falls
  // through to parsing as text.
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return value.toLongLong();
    case QMetaType::Double:
      return qRound64(value.toDouble());
    default:
      break;
  }
  // Example: " 42 " trims to "42" and reads as 42, while "4.2" or "abc" fails toLongLong and
  // throws.
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return 0;
  bool ok = false;
  const qint64 n = text.toLongLong(&ok);
  if (!ok) {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid integer value (column %2)").arg(text, name));
  }
  return n;
}

int TField::AsInteger() const {
  const qint64 n = AsLargeInt();
  // Example: 3000000000 is above INT_MAX and throws instead of wrapping.
  if (n < INT_MIN || n > INT_MAX) {
    throw EConvertError(QStringLiteral("%1 is out of range (column %2)").arg(n).arg(name));
  }
  return static_cast<int>(n);
}

double TField::AsFloat() const {
  if (value.isNull()) return 0;
  bool ok = false;
  const double d = value.toDouble(&ok);
  if (!ok) {
    throw EConvertError(
        QStringLiteral("'%1' is not a valid number (column %2)").arg(value.toString(), name));
  }
  return d;
}

QDateTime TField::AsDateTime() const {
  if (value.isNull()) return QDateTime();
  if (value.typeId() == QMetaType::QDateTime) return value.toDateTime();
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return QDateTime();
  // The formats are tried in order and the first valid one wins. After them come a date alone (at
  // midnight) and then a time alone.
  static const char* const dateTimeFormats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm:ss.zzz",
                                                "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm"};
  for (const char* format : dateTimeFormats) {
    const QDateTime dt = QDateTime::fromString(text, QLatin1String(format));
    if (dt.isValid()) return dt;
  }
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (date.isValid()) return QDateTime(date, QTime(0, 0));
  static const char* const timeFormats[] = {"HH:mm:ss", "H:mm:ss", "HH:mm:ss.zzz", "HH:mm"};
  for (const char* format : timeFormats) {
    const QTime time = QTime::fromString(text, QLatin1String(format));
    if (time.isValid()) return QDateTime(QDate(1899, 12, 30), time);
  }
  throw EConvertError(
      QStringLiteral("'%1' is not a valid date and time (column %2)").arg(text, name));
}

// ---- TQuery ----------------------------------------------------------------------------

void TQuery::Close() {
  columns.clear();
  rows.clear();
  position = 0;
  active = false;
}

void TQuery::First() {
  position = 0;
}

void TQuery::Next() {
  // Next stops at rows.size(), which is the Eof position.
  if (position < rows.size()) ++position;
}

bool TQuery::Eof() const {
  return position >= rows.size();
}

void TQuery::MoveTo(int row) {
  // Example: MoveTo(-1) gives 0, and MoveTo(rows.size() + 5) gives rows.size(), which is Eof.
  position = qBound(0, row, static_cast<int>(rows.size()));
}

int TQuery::IndexOf(const QString& name) const {
  for (int i = 0; i < columns.size(); ++i) {
    // When two columns differ only by case, the first one in column order wins.
    if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
  }
  return -1;
}

TField TQuery::FieldByName(const QString& name) const {
  const int index = IndexOf(name);
  if (index < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
  return Field(index);
}

TField TQuery::Field(int index) const {
  if (index < 0 || index >= columns.size()) {
    throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
  }
  // At Eof, a valid column gives a NULL field instead of throwing, so it reads as 0 or empty.
  if (Eof()) return TField(columns[index], QVariant());
  return TField(columns[index], rows[position][index]);
}

// ---- access functions ---------------------------------------------------------------------

bool OpenQuery(const QString& statement, TQuery& query) {
  // The old result is cleared first, so a statement that fails leaves the query empty and
  // inactive.
  query.Close();
  query.SQL = statement;
  QSqlQuery q(gConn());
  q.setForwardOnly(true);
  if (!q.exec(statement)) RaiseStatementError(SqliteMessage(q.lastError()), statement);
  const QSqlRecord record = q.record();
  for (int i = 0; i < record.count(); ++i) query.columns << record.fieldName(i);
  while (q.next()) {
    QVector<QVariant> row(record.count());
    for (int i = 0; i < record.count(); ++i) row[i] = q.value(i);
    query.rows.push_back(std::move(row));
  }
  // An error met while stepping through rows shows only after the loop. Checking for it stops a
  // partial result from passing as complete.
  if (q.lastError().isValid()) RaiseStatementError(SqliteMessage(q.lastError()), statement);
  // finish ends the statement, so no reader is left open on the connection while the copied rows
  // are walked.
  q.finish();
  query.active = true;
  query.position = 0;
  return true;
}

bool ExecSQL(const QString& statement) {
  // The native handle is used because Qt's driver runs only one statement per call.
  sqlite3* handle = TdbConnect::Instance().NativeHandle();
  char* error = nullptr;
  if (sqlite3_exec(handle, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
    sqlite3_free(error);
    RaiseStatementError(message, statement);
  }
  return true;
}

namespace {

QVariant FirstValue(const QString& statement) {
  TQuery query;
  OpenQuery(statement, query);
  return query.IsEmpty() ? QVariant() : query.Field(0).Value();
}

}  // namespace

int NextId(const QString& table, const QString& column) {
  const QVariant v =
      FirstValue(QStringLiteral("select max(") + column + QStringLiteral(") from ") + table);
  const QString text = v.isNull() ? QString() : v.toString();
  // An empty table gives max() as NULL, so the result is 1. Example: a max of 41 gives 42.
  if (text.isEmpty()) return 1;
  return TField(column, v).AsInteger() + 1;
}

int MaxId(const QString& table, const QString& column) {
  const QVariant v =
      FirstValue(QStringLiteral("select max(") + column + QStringLiteral(") from ") + table);
  // An empty table and a table whose largest value is 1 both give 1.
  if (v.isNull() || v.toString().isEmpty()) return 1;
  return TField(column, v).AsInteger();
}

int NextSequence(const QString& table) {
  TQuery query;
  // sqlite_sequence keeps the last AUTOINCREMENT value for each table that has one. With no row
  // for the table, the result is 1.
  OpenQuery(QStringLiteral("select seq from sqlite_sequence where name ='") + table +
                QStringLiteral("' "),
            query);
  if (query.IsEmpty()) return 1;
  return query.FieldByName(QStringLiteral("seq")).AsInteger() + 1;
}

void BeginTrans() {
  TdbConnect& module = TdbConnect::Instance();
  module.EnsureOpen();
  // A nested BeginTrans does nothing, so only the outermost commit or rollback ends the
  // transaction.
  if (module.inTransaction) return;
  // Immediate: the write lock is taken (waiting for it as long as the busy timeout allows)
  // before anything is read. A deferred transaction that read first and then meets another
  // process's write lock fails at once with "database is locked": SQLite cannot wait there
  // without risking a deadlock.
  ExecSQL(QStringLiteral("begin immediate transaction"));
  module.inTransaction = true;
}

namespace {

// SQLite ends a transaction by itself after some errors; then there is nothing to end.
bool SqliteHasOpenTransaction() {
  // An autocommit value of 0 means SQLite still has a transaction open.
  return sqlite3_get_autocommit(TdbConnect::Instance().NativeHandle()) == 0;
}

}  // namespace

void CommitTrans() {
  TdbConnect& module = TdbConnect::Instance();
  if (!module.inTransaction) return;
  if (!SqliteHasOpenTransaction()) {
    // SQLite rolled the transaction back after an error someone swallowed (an I/O error, a
    // full disk): its work is gone, and the caller must not report it as done.
    module.inTransaction = false;
    throw EDatabaseError(
        QStringLiteral("The transaction was rolled back by SQLite after an earlier error; "
                       "nothing of it was stored.\n\ncommit transaction"));
  }
  ExecSQL(QStringLiteral("commit transaction"));
  module.inTransaction = false;
}

void RollbackTrans() {
  TdbConnect& module = TdbConnect::Instance();
  if (!module.inTransaction) return;
  // The flag is cleared before ExecSQL, so a rollback that throws does not leave it set.
  module.inTransaction = false;
  if (SqliteHasOpenTransaction()) ExecSQL(QStringLiteral("rollback transaction"));
}

bool InTrans() {
  return TdbConnect::Instance().inTransaction;
}

// ---- TTransactionGuard ------------------------------------------------------------------

TTransactionGuard::TTransactionGuard() {
  // Inside a caller's transaction, the guard does not own it, and Commit and the destructor leave
  // it alone.
  if (!InTrans()) {
    BeginTrans();
    owns = true;
  }
}

TTransactionGuard::~TTransactionGuard() {
  // A guard that is destroyed without Commit rolls back. Exceptions are swallowed here because the
  // destructor may be running during unwinding.
  if (owns && !done) {
    try {
      RollbackTrans();
    } catch (...) {
      // The original error is already on its way to the caller.
    }
  }
}

void TTransactionGuard::Commit() {
  if (owns && !done) CommitTrans();
  // When CommitTrans throws, this line is not reached: done stays false, and the destructor then
  // calls RollbackTrans.
  done = true;
}

QString QuotedSql(const QString& text) {
  QString doubled = text;
  // Example: O'Brien becomes O''Brien. The surrounding quotes are not added here.
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return doubled;
}
