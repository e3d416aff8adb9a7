/*
 * Opens one named Qt SQLite connection only when it is first needed, through a single TdbConnect
 * instance. The free gConn() calls EnsureOpen before it hands out the connection, so the first
 * access after Close or SetDatabaseName opens the file again. When the file does not exist yet,
 * the delivered scripts build it through the native SQLite handle. When it does exist, one query
 * reads it so that a file that is no database fails at once. If setup fails, the connection is
 * closed and a file this call created is removed.
 */
#include "data/db_Connect.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include "data/db_Exec.h"

namespace {

// With one fixed name, Close can remove the connection from Qt's registry and EnsureOpen can
// register it again.
const QString kConnectionName = QStringLiteral("gConn");
// How long a statement waits for a lock another process holds (the program and a scheduled
// run of the tool share the files; a backup reads them) before it fails with "database is
// locked".
constexpr int kBusyTimeoutMs = 5000;

QString ReadResource(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) {
    // A resource that cannot be opened ends the whole setup with an error that names it.
    throw EDatabaseError(QStringLiteral("The delivered SQL %1 is missing.").arg(name));
  }
  return QString::fromUtf8(file.readAll());
}

// Runs a text of several statements on the native handle (Qt's driver runs only one).
void ExecuteScript(sqlite3* handle, const QString& script) {
  char* error = nullptr;
  // sqlite3_exec stops at the first statement that fails. The message it allocates must go back
  // through sqlite3_free; when it gave none, the handle's last message is used instead.
  if (sqlite3_exec(handle, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(handle));
    sqlite3_free(error);
    throw EDatabaseError(message + QStringLiteral("\n\n") + script);
  }
}

}  // namespace

QString DeliveredMainDatabaseSql() {
  // The order is the main script, then the record script, then each portfunc_*.sql sorted by name.
  // Each part is joined with a line break, so a file without a final newline cannot run into the
  // next file's first line.
  QString sql = ReadResource(QStringLiteral(":/sql/Gatewarden.sql")) + QLatin1Char('\n') +
                DeliveredRecordDatabaseSql();
  QDir dir(QStringLiteral(":/sql"));
  for (const QString& name :
       dir.entryList({QStringLiteral("portfunc_*.sql")}, QDir::Files, QDir::Name)) {
    sql += QLatin1Char('\n') + ReadResource(QStringLiteral(":/sql/") + name);
  }
  return sql;
}

QString DeliveredRecordDatabaseSql() {
  return ReadResource(QStringLiteral(":/sql/dbRecord.sql"));
}

TdbConnect& TdbConnect::Instance() {
  static TdbConnect instance;
  return instance;
}

TdbConnect::TdbConnect() {}

QSqlDatabase& gConn() {
  TdbConnect& module = TdbConnect::Instance();
  // EnsureOpen returns at once when the connection is already open, so calling it on every access
  // costs little.
  module.EnsureOpen();
  return module.gConn;
}

bool TdbConnect::IsOpen() const {
  return gConn.isValid() && gConn.isOpen();
}

void TdbConnect::SetDatabaseName(const QString& fileName) {
  // Closing first makes the next access open the new file instead of keeping the old one.
  Close();
  databaseName = fileName;
}

void TdbConnect::EnsureOpen() {
  if (IsOpen()) return;
  if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
    throw EDatabaseError(QStringLiteral("The SQLite driver of Qt (QSQLITE) is not installed."));
  }
  QString fileName = databaseName;
  // Example: "Test" becomes "Test.sqb", and "data.db" stays as it is.
  if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".sqb");
  // This must be checked before open, because opening creates a missing file.
  const bool isNew = !QFileInfo::exists(fileName);

  // Close resets gConn to an invalid value, so every reopen after Close registers the connection
  // again.
  if (!gConn.isValid()) {
    gConn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
  }
  gConn.setDatabaseName(fileName);
  gConn.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=") +
                          QString::number(kBusyTimeoutMs));
  if (!gConn.open()) {
    throw EDatabaseError(QStringLiteral("Cannot open the database %1: %2")
                             .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()),
                                  gConn.lastError().text()));
  }
  inTransaction = false;
  // The counter goes up before the file is checked, so an open whose check fails still counts.
  ++openCount;
  try {
    if (isNew) {
      CreateFromDeliveredSql();
    } else {
      // SQLite reads the file lazily: make a file that is no database fail here, clearly.
      ExecuteScript(NativeHandle(), QStringLiteral("select count(*) from sqlite_master"));
    }
  } catch (const EDatabaseError& e) {
    gConn.close();
    // Only a file this call created is removed; an existing file is never deleted here.
    if (isNew) QFile::remove(fileName);
    throw EDatabaseError(
        QStringLiteral("Cannot use the database %1: %2")
            .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), e.Message()));
  }
}

void TdbConnect::CreateFromDeliveredSql() {
  ExecuteScript(NativeHandle(), DeliveredMainDatabaseSql());
}

void TdbConnect::Close() {
  if (gConn.isValid()) {
    gConn.close();
    gConn = QSqlDatabase();
    QSqlDatabase::removeDatabase(kConnectionName);
  }
  inTransaction = false;
}

sqlite3* TdbConnect::NativeHandle() {
  // During EnsureOpen's own setup, IsOpen is already true, so this call returns at once and does
  // not recurse.
  EnsureOpen();
  const QVariant v = gConn.driver()->handle();
  // The driver wraps the handle in a QVariant whose type name is "sqlite3*". The type is checked
  // before the pointer is taken out.
  if (v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0) {
    if (sqlite3* handle = *static_cast<sqlite3* const*>(v.constData())) return handle;
  }
  throw EDatabaseError(QStringLiteral("The database connection has no SQLite handle."));
}
