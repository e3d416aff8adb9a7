#include "data/Backup.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "base/SingleInstance.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/DataFolderLock.h"
#include "data/bll_Tool.h"
#include "data/db_Connect.h"
#include "data/db_Exec.h"

namespace {

const QString kMainFile = QStringLiteral("Gatewarden.sqb");
const QString kTemplateFile = QStringLiteral("database/dbRecord.sqb");
const QString kJournal = QStringLiteral("-journal");
// Written once the backup's files are copied and checked, before the first file is moved; a
// restore that finds it finishes the moves (see FinishInterruptedRestore).
const QString kIntentFile = QStringLiteral("Gatewarden.restore");
const QString kStagingStem = QStringLiteral(".restore-");

// Pages per step of a copy: a step holds the source's read lock, and a writer of another
// process (the collection, which does not wait for locks) must rarely find it held.
constexpr int kStepPages = 64;
// A writer's commit between two steps makes SQLite start the copy again; after this many
// restarts the rest is copied in one step.
constexpr int kRestartsBeforeOneStep = 3;
// How long a step waits for a writer's commit to end.
constexpr int kSourceBusyMs = 5000;

QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

QString TimeStamp() {
  return Now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// `stem`, else stem-2, stem-3, ... whichever does not exist in `dir` yet.
QString FreeName(const QDir& dir, const QString& stem) {
  QString name = stem;
  for (int n = 2;
       dir.exists(name) || dir.exists(QLatin1Char('.') + name + QStringLiteral(".partial")); ++n)
    name = stem + QLatin1Char('-') + QString::number(n);
  return name;
}

qint64 TotalSize(const QString& folder, const QStringList& files) {
  qint64 total = 0;
  for (const QString& f : files) total += QFileInfo(QDir(folder).filePath(f)).size();
  return total;
}

// An open SQLite connection, closed when it goes.
class TSqliteFile {
 public:
  ~TSqliteFile() { sqlite3_close_v2(db); }
  bool Open(const QString& name, int flags) {
    return sqlite3_open_v2(QFile::encodeName(name).constData(), &db, flags, nullptr) == SQLITE_OK;
  }
  sqlite3* db = nullptr;
};

// A restored database is older than what the controllers hold now: what each door's controller
// last confirmed (the tables of the changes-only synchronisation, when the file has them) is no
// longer trusted, and the next synchronisation rewrites every door in full.
void ForgetControllerState(const QString& mainFile) {
  TSqliteFile file;
  if (!file.Open(mainFile, SQLITE_OPEN_READWRITE)) return;
  sqlite3_exec(file.db, "update ControllerDoor set UsersKnown=0, RulesKnown=0", nullptr, nullptr,
               nullptr);  // a file without the table has nothing to forget
}

QString SqliteError(int code, int systemError) {
  QString text = QString::fromUtf8(sqlite3_errstr(code));
  if (systemError != 0)
    text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(systemError)));
  return text;
}

bool NoSpace(int code, int systemError) {
  if ((code & 0xff) == SQLITE_FULL) return true;
#ifdef EDQUOT
  if (systemError == EDQUOT) return true;
#endif
  return systemError == ENOSPC || systemError == EFBIG;
}

// The rows of "pragma integrity_check", joined; "ok" for a sound file.
QString IntegrityCheck(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &statement, nullptr) != SQLITE_OK)
    return QString::fromUtf8(sqlite3_errmsg(db));
  QStringList rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
    rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  if (rc != SQLITE_DONE) rows << QString::fromUtf8(sqlite3_errmsg(db));
  sqlite3_finalize(statement);
  return rows.join(QStringLiteral("; "));
}

enum class TCopyFault { None, Stopped, Source, Target, NoSpace, Damaged };

struct TCopyResult {
  TCopyFault fault = TCopyFault::None;
  QString detail;
};

// Progress over the bytes of all files of a run.
class TByteProgress {
 public:
  TByteProgress(IProgress& bar, qint64 total) : bar(bar), total(qMax<qint64>(total, 1)) {
    bar.SetRange(0, 1000);
    bar.SetPosition(0);
  }
  void Show(qint64 withinFile) {
    bar.SetPosition(static_cast<int>((done + withinFile) * 1000 / total));
    bar.ProcessMessages();
  }
  void FileDone(qint64 size) {
    done += size;
    Show(0);
  }

 private:
  IProgress& bar;
  qint64 total;
  qint64 done = 0;
};

// Copies the SQLite file `source` to the new file `target` with the online backup API and
// checks the copy.
TCopyResult CopyDatabaseFile(const QString& source, const QString& target, TByteProgress& progress,
                             IBackupHost& host) {
  TSqliteFile from;
  // Read-write, so that a hot journal of a killed writer is rolled back before copying.
  if (!from.Open(source, SQLITE_OPEN_READWRITE)) {
    return {TCopyFault::Source, QString::fromUtf8(sqlite3_errmsg(from.db))};
  }
  sqlite3_busy_timeout(from.db, kSourceBusyMs);
  TSqliteFile to;
  if (!to.Open(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {
    const int code = sqlite3_errcode(to.db);
    const int system = sqlite3_system_errno(to.db);
    return {NoSpace(code, system) ? TCopyFault::NoSpace : TCopyFault::Target,
            SqliteError(code, system)};
  }
  sqlite3_backup* copy = sqlite3_backup_init(to.db, "main", from.db, "main");
  if (!copy) return {TCopyFault::Target, QString::fromUtf8(sqlite3_errmsg(to.db))};

  const qint64 fileSize = QFileInfo(source).size();
  int pages = kStepPages;
  int restarts = 0;
  int lastRemaining = -1;
  int rc;
  bool stopped = false;
  int targetSystemError = 0;
  while ((rc = sqlite3_backup_step(copy, pages)) == SQLITE_OK || rc == SQLITE_BUSY ||
         rc == SQLITE_LOCKED) {
    if (rc != SQLITE_OK) sqlite3_sleep(5);
    const int remaining = sqlite3_backup_remaining(copy);
    const int count = sqlite3_backup_pagecount(copy);
    if (lastRemaining >= 0 && remaining > lastRemaining && ++restarts >= kRestartsBeforeOneStep)
      pages = -1;
    lastRemaining = remaining;
    if (count > 0) progress.Show(fileSize * (count - remaining) / count);
    if (host.StopRequested()) {
      stopped = true;
      break;
    }
  }
  const int finish = sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE && !stopped) {
    // The target's connection learns the system error when the copy is finished.
    targetSystemError = sqlite3_system_errno(to.db);
  }
  if (stopped) return {TCopyFault::Stopped, QString()};
  if (rc != SQLITE_DONE) {
    const int sourceSystemError = sqlite3_system_errno(from.db);
    if (NoSpace(rc, targetSystemError))
      return {TCopyFault::NoSpace, SqliteError(rc, targetSystemError)};
    // A file that is no database, or unreadable, fails in the source.
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT || (sourceSystemError && !targetSystemError))
      return {TCopyFault::Source, SqliteError(rc, sourceSystemError)};
    return {TCopyFault::Target, SqliteError(finish != SQLITE_OK ? finish : rc, targetSystemError)};
  }
  const QString check = IntegrityCheck(to.db);
  if (check != QLatin1String("ok")) return {TCopyFault::Damaged, check};
  return {};
}

// Moves `relative` (and its journal) from one folder to another; records what moved.
bool MoveFile(const QString& relative, const QDir& from, const QDir& to, QStringList& moved) {
  for (const QString& name : {relative, relative + kJournal}) {
    if (!QFileInfo::exists(from.filePath(name))) continue;
    to.mkpath(QFileInfo(name).path());
    if (!QFile::rename(from.filePath(name), to.filePath(name))) return false;
    moved << name;
  }
  return true;
}

void MoveBack(const QStringList& moved, const QDir& from, const QDir& to) {
  for (const QString& name : moved) QFile::rename(from.filePath(name), to.filePath(name));
}

// What a restore is about to do: the folders (relative to the installation folder) and the
// files to move aside and to put in place.
struct TRestoreIntent {
  QString from;  // the backup, for the messages
  QString staging;
  QString replaced;
  QStringList aside;
  QStringList place;
};

bool WriteIntent(const QDir& install, const TRestoreIntent& intent) {
  QStringList lines{QStringLiteral("from ") + intent.from,
                    QStringLiteral("staging ") + intent.staging,
                    QStringLiteral("replaced ") + intent.replaced};
  for (const QString& f : intent.aside) lines << QStringLiteral("aside ") + f;
  for (const QString& f : intent.place) lines << QStringLiteral("place ") + f;
  const QString partial = install.filePath(kIntentFile + QStringLiteral(".part"));
  QFile out(partial);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  bool ok = out.write(text) == text.size() && out.flush();
#ifdef Q_OS_UNIX
  ok = ok && ::fsync(out.handle()) == 0;
#endif
  out.close();
  ok = ok && QFile::rename(partial, install.filePath(kIntentFile));
  if (!ok) QFile::remove(partial);
  SyncFolder(install.absolutePath());
  return ok;
}

bool ReadIntent(const QDir& install, TRestoreIntent& intent) {
  QFile in(install.filePath(kIntentFile));
  if (!in.open(QIODevice::ReadOnly)) return false;
  for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
    const QString key = line.section(QLatin1Char(' '), 0, 0);
    const QString value = line.section(QLatin1Char(' '), 1);
    if (key == QLatin1String("from")) intent.from = value;
    if (key == QLatin1String("staging")) intent.staging = value;
    if (key == QLatin1String("replaced")) intent.replaced = value;
    if (key == QLatin1String("aside")) intent.aside << value;
    if (key == QLatin1String("place")) intent.place << value;
  }
  return !intent.staging.isEmpty() && !intent.replaced.isEmpty() &&
         intent.place.contains(kMainFile);
}

// The moves of a restore, each done only when still to do, so that a restore killed at any
// point is finished by running them again: the current files go aside (unless the backup's
// copy is already in their place), then the copies come in. `moved` and `placed` record what
// this call moved, for undoing a failure.
bool MoveIntoPlace(const QDir& install, const TRestoreIntent& intent, QStringList& moved,
                   QStringList& placed, const std::function<void()>& afterStep) {
  const QDir staging(install.filePath(intent.staging));
  const QDir replaced(install.filePath(intent.replaced));
  for (const QString& file : intent.aside) {
    if (intent.place.contains(file) && !QFileInfo::exists(staging.filePath(file))) continue;
    if (!MoveFile(file, install, replaced, moved)) return false;
    if (afterStep) afterStep();
  }
  for (const QString& file : intent.place) {
    if (!QFileInfo::exists(staging.filePath(file))) continue;
    if (!MoveFile(file, staging, install, placed)) return false;
    if (afterStep) afterStep();
  }
  SyncFolder(install.absolutePath());
  SyncFolder(install.filePath(QStringLiteral("database")));
  return true;
}

}  // namespace

std::function<void(int)> TBackupEngine::AfterRestoreStep;

QString TBackupEngine::MissingDatabaseProblem(const QString& installFolder) {
  const QDir install(installFolder);
  if (QFileInfo::exists(install.filePath(kMainFile))) return QString();
  const bool records = !QDir(install.filePath(QStringLiteral("database")))
                            .entryList({QStringLiteral("2?????.sqb")}, QDir::Files)
                            .isEmpty();
  const bool restoreLeft =
      QFileInfo::exists(install.filePath(kIntentFile)) ||
      !install
           .entryList({kStagingStem + QLatin1Char('*'), QStringLiteral("replaced-*")},
                      QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
           .isEmpty();
  if (!records && !restoreLeft) return QString();
  return _("The database Gatewarden.sqb is missing in %1, although the folder holds collected "
           "records or the files of a restore. A new, empty database would lose every user, "
           "door and authorisation. Restore a backup (gatewarden-cli restore), or put "
           "Gatewarden.sqb back (a replaced-... folder keeps the files a restore replaced).")
      .arg(Native(install.absolutePath()));
}

QStringList TBackupEngine::LaterRevocations(const QString& restoredMain,
                                            const QString& replacedMain) {
  QStringList lines;
  TSqliteFile db;
  if (!QFileInfo::exists(replacedMain) || !db.Open(restoredMain, SQLITE_OPEN_READONLY))
    return lines;
  const auto hasLedger = [&db](const char* schema) {
    const QByteArray sql = QByteArray("select 1 from ") + schema +
                           ".sqlite_master where type='table' and name='RevocationLedger'";
    bool found = false;
    sqlite3_exec(
        db.db, sql.constData(),
        [](void* flag, int, char**, char**) {
          *static_cast<bool*>(flag) = true;
          return 0;
        },
        &found, nullptr);
    return found;
  };
  const QByteArray attach = "attach '" + QuotedSql(replacedMain).toUtf8() + "' as replaced";
  if (sqlite3_exec(db.db, attach.constData(), nullptr, nullptr, nullptr) != SQLITE_OK ||
      !hasLedger("replaced"))
    return lines;
  QByteArray sql =
      "select DeviceId, coalesce(DName,''), coalesce(UID,''), coalesce(UCard,''), "
      "coalesce(UName,'') from replaced.RevocationLedger l where Closed=0";
  if (hasLedger("main"))
    sql +=
        " and not exists (select 1 from main.RevocationLedger m where m.UID=l.UID and "
        "m.UCard=l.UCard and m.DeviceId=l.DeviceId and m.QueuedAt=l.QueuedAt)";
  sql += " order by LedgerId";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
    return lines;
  const auto text = [statement](int column) {
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
  };
  while (sqlite3_step(statement) == SQLITE_ROW) {
    lines << _("device %1 (%2): UID %3, card %4, %5")
                 .arg(sqlite3_column_int(statement, 0))
                 .arg(text(1), text(2), text(3), text(4));
  }
  sqlite3_finalize(statement);
  return lines;
}

QString TBackupEngine::FinishInterruptedRestore(const QString& installFolder) {
  const QDir install(installFolder);
  const QStringList leftovers = install.entryList({kStagingStem + QLatin1Char('*')},
                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  const bool intentThere = QFileInfo::exists(install.filePath(kIntentFile));
  if (!intentThere && leftovers.isEmpty()) return QString();
  TDataFolderLock lock(installFolder);
  if (!lock.TryExclusive()) return QString();  // the run that holds the folder sees to it
  QString message;
  TRestoreIntent intent;
  if (intentThere) {
    QStringList moved, placed;
    if (!ReadIntent(install, intent)) {
      return _("An interrupted restore left %1, which cannot be read. Restore the backup again.")
          .arg(Native(install.filePath(kIntentFile)));
    }
    if (!MoveIntoPlace(install, intent, moved, placed, nullptr)) {
      return _("An interrupted restore from %1 cannot be finished: %2. Restore the backup again.")
          .arg(Native(intent.from), QString::fromLocal8Bit(std::strerror(errno)));
    }
    QDir replaced(install.filePath(intent.replaced));
    if (replaced.exists() && replaced.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
      replaced.removeRecursively();
    message = _("An interrupted restore from %1 was finished.").arg(Native(intent.from));
  } else {
    message = _("An interrupted restore was undone; nothing was changed.");
  }
  // A staging folder without intent is a restore killed while it copied: nothing was moved.
  for (const QString& folder : leftovers) QDir(install.filePath(folder)).removeRecursively();
  QFile::remove(install.filePath(kIntentFile));
  SyncFolder(install.absolutePath());
  return message;
}

void TBackupEngine::RemoveStalePartials(const QDir& target) {
  const QStringList partials =
      target.entryList({QLatin1Char('.') + BackupPrefix() + QStringLiteral("*.partial")},
                       QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : partials) {
    TDataFolderLock writer(target.filePath(name));
    if (writer.TryExclusive()) QDir(target.filePath(name)).removeRecursively();
  }
}

QString TBackupEngine::BackupPrefix() {
  return QStringLiteral("gatewarden-");
}

QStringList TBackupEngine::DatabaseFiles(const QString& folder) {
  const QDir dir(folder);
  QStringList files;
  if (QFileInfo(dir.filePath(kMainFile)).isFile()) files << kMainFile;
  for (const QString& name : QDir(dir.filePath(QStringLiteral("database")))
                                 .entryList({QStringLiteral("*.sqb")}, QDir::Files, QDir::Name))
    files << QStringLiteral("database/") + name;
  return files;
}

QString TBackupEngine::CopyAll(const QString& fromFolder, const QStringList& files,
                               const QString& toFolder, const QString& shownTarget, bool& stopped) {
  TByteProgress progress(host.Progress(), TotalSize(fromFolder, files));
  const QDir from(fromFolder);
  const QDir to(toFolder);
  for (const QString& file : files) {
    if (host.StopRequested()) {
      stopped = true;
      return _("Stopped.");
    }
    host.Status(_("Copying %1").arg(Native(file)));
    to.mkpath(QFileInfo(file).path());
    const TCopyResult r = CopyDatabaseFile(from.filePath(file), to.filePath(file), progress, host);
    switch (r.fault) {
      case TCopyFault::None:
        break;
      case TCopyFault::Stopped:
        stopped = true;
        return _("Stopped.");
      case TCopyFault::Source:
        return _("%1 cannot be read: %2.").arg(Native(from.filePath(file)), r.detail);
      case TCopyFault::Damaged:
        return _("%1 failed the integrity check: %2.").arg(Native(from.filePath(file)), r.detail);
      case TCopyFault::NoSpace:
        return _("There is not enough space in %1 (the disk is full or a file size limit was "
                 "reached).")
            .arg(Native(shownTarget));
      case TCopyFault::Target:
        return _("Cannot write into %1: %2.").arg(Native(shownTarget), r.detail);
    }
    progress.FileDone(QFileInfo(from.filePath(file)).size());
  }
  return QString();
}

TBackupOutcome TBackupEngine::Backup(const QString& installFolder, const QString& targetFolder) {
  TBackupOutcome out;
  const QStringList files = DatabaseFiles(installFolder);
  if (!files.contains(kMainFile)) {
    out.Message = _("There is no database Gatewarden.sqb in %1.").arg(Native(installFolder));
    return out;
  }
  const QString nothingKept = QLatin1Char(' ') + _("Nothing was kept.");
  QDir target(targetFolder);
  RemoveStalePartials(target);
  const QString finalName = FreeName(target, BackupPrefix() + TimeStamp());
  // Hidden while it is written; it gets the backup's name only when complete.
  const QString partialName = QLatin1Char('.') + finalName + QStringLiteral(".partial");
  // Held while the backup is written: a later backup removes a hidden folder only when no
  // backup holds it (its writer was killed).
  TDataFolderLock writing(target.filePath(partialName));
  if (!QDir().mkpath(target.absolutePath()) || !target.mkpath(partialName) ||
      !writing.TryExclusive()) {
    if (target.exists(partialName)) QDir(target.filePath(partialName)).removeRecursively();
    out.Message =
        _("Cannot write into %1: %2.")
            .arg(Native(target.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))) +
        nothingKept;
    return out;
  }
  const QString partial = target.absoluteFilePath(partialName);
  const QStorageInfo storage(partial);
  if (storage.isValid() && storage.bytesAvailable() < TotalSize(installFolder, files)) {
    QDir(partial).removeRecursively();
    out.Message = _("There is not enough space in %1 (the disk is full or a file size limit was "
                    "reached).")
                      .arg(Native(target.absolutePath())) +
                  nothingKept;
    return out;
  }
  const QString problem =
      CopyAll(installFolder, files, partial, target.absolutePath(), out.Stopped);
  QFile::remove(writing.FileName());  // the lock stays held through its open descriptor
  if (problem.isEmpty() && !target.rename(partialName, finalName)) {
    out.Message =
        _("Cannot write into %1: %2.")
            .arg(Native(target.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))) +
        nothingKept;
    QDir(partial).removeRecursively();
    return out;
  }
  if (!problem.isEmpty()) {
    QDir(partial).removeRecursively();
    out.Message = problem + nothingKept;
    return out;
  }
  out.Ok = true;
  out.Folder = target.absoluteFilePath(finalName);
  out.Files = files;
  out.Message = _("The backup of %1 files is in %2; every copy passed the integrity check.")
                    .arg(files.size())
                    .arg(Native(out.Folder));
  return out;
}

TBackupOutcome TBackupEngine::Restore(const QString& backupFolder, const QString& installFolder,
                                      const QString& guardFolder) {
  TBackupOutcome out;
  const QStringList files = DatabaseFiles(backupFolder);
  if (!files.contains(kMainFile)) {
    out.Message = _("%1 is no backup: it holds no Gatewarden.sqb.").arg(Native(backupFolder));
    return out;
  }
  // Held until the end, so that neither the program nor another run starts meanwhile.
  TSingleInstance guard(QString::fromLatin1(kProgramInstanceName), guardFolder);
  if (!guard.TryAcquire()) {
    out.Refused = true;
    out.Message = _("The program is running. Close it, then restore.");
    return out;
  }
  TDataFolderLock lock(installFolder);
  if (!lock.TryExclusive()) {
    out.Refused = true;
    out.Message = _("Another run of the program or of gatewarden-cli uses the database in %1. "
                    "Restore when it has ended.")
                      .arg(Native(installFolder));
    return out;
  }
  TdbConnect::Instance().Close();

  const QString nothingChanged = QLatin1Char(' ') + _("Nothing was changed.");
  const QDir install(installFolder);
  const QString stamp = TimeStamp();
  // The backup's files are copied and checked into the installation folder first (the same
  // file system, so that putting them in place is a rename).
  const QString stagingName = FreeName(install, kStagingStem + stamp);
  if (!install.mkpath(stagingName)) {
    out.Message =
        _("Cannot write into %1: %2.")
            .arg(Native(install.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))) +
        nothingChanged;
    return out;
  }
  QDir staging(install.filePath(stagingName));
  const QString problem =
      CopyAll(backupFolder, files, staging.absolutePath(), install.absolutePath(), out.Stopped);
  if (!problem.isEmpty()) {
    staging.removeRecursively();
    out.Message = problem + nothingChanged;
    return out;
  }
  ForgetControllerState(staging.filePath(kMainFile));

  // The current files go aside; a backup without the month template keeps the current one.
  QStringList current = DatabaseFiles(installFolder);
  if (!files.contains(kTemplateFile)) current.removeAll(kTemplateFile);
  const QString replacedName = FreeName(install, QStringLiteral("replaced-") + stamp);
  const QDir replaced(install.filePath(replacedName));
  const TRestoreIntent intent{backupFolder, stagingName, replacedName, current, files};
  QStringList movedAside;
  QStringList placed;
  int step = 0;
  const auto afterStep = [&step] {
    if (AfterRestoreStep) AfterRestoreStep(++step);
  };
  // From the intent on, a restore killed at any step is finished by the next start.
  bool ok = WriteIntent(install, intent);
  if (ok && AfterRestoreStep) AfterRestoreStep(0);
  ok = ok && MoveIntoPlace(install, intent, movedAside, placed, afterStep);
  if (!ok) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    for (const QString& name : placed) QFile::remove(install.filePath(name));
    MoveBack(movedAside, replaced, install);
    QDir(replaced).removeRecursively();
    staging.removeRecursively();
    QFile::remove(install.filePath(kIntentFile));
    out.Message =
        _("Cannot write into %1: %2.").arg(Native(install.absolutePath()), reason) + nothingChanged;
    return out;
  }
  staging.removeRecursively();
  QFile::remove(install.filePath(kIntentFile));
  SyncFolder(install.absolutePath());
  out.Ok = true;
  out.Files = files;
  QStringList lines{
      _("Restored %1 database files from %2.").arg(files.size()).arg(Native(backupFolder))};
  lines << _(
      "The authorisations and pending removals of the backup are back; removals queued "
      "after the backup was taken are not.");
  const QStringList later =
      LaterRevocations(install.filePath(kMainFile), replaced.filePath(kMainFile));
  if (!later.isEmpty()) {
    lines << _(
        "Revocations recorded after the backup was taken; repeat them (remove these "
        "authorisations or users again), or the next synchronisation writes the entries "
        "back:");
    for (const QString& line : later) lines << QStringLiteral("  ") + line;
  }
  if (movedAside.isEmpty()) {
    QDir(replaced).removeRecursively();
  } else {
    out.Folder = replaced.absolutePath();
    lines << _("The replaced files are kept in %1.").arg(Native(out.Folder));
  }
  out.Message = lines.join(QLatin1Char('\n'));
  return out;
}
