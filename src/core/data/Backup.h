// Backup and restore of the database files of an installation folder: the main database
// Gatewarden.sqb and every file of database/ (the month files and their template).
//
// A backup copies each file with SQLite's online backup API, so a copy is consistent while the
// program or a collection writes, and checks every copy with "pragma integrity_check". It
// writes into a hidden folder beside the final one and renames it to
// gatewarden-yyyymmdd-hhmmss only when every copy is checked: a full disk, a file size limit,
// an unwritable target or a stop leaves nothing under a backup's name.
//
// A restore is refused while the program runs (its single-instance guard) or another run uses
// the installation folder (TDataFolderLock). It copies and checks the backup's files first;
// only then does it write its intent (Gatewarden.restore), move the current files into
// replaced-yyyymmdd-hhmmss/ and put the copies in their place; the next start finishes a restore
// killed after the intent was written.
#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <functional>

#include "base/u_Progress.h"

class IBackupHost {
 public:
  virtual ~IBackupHost() = default;
  // One line per step ("Copying database/200901.sqb"), translated.
  virtual void Status(const QString& text) = 0;
  // Over the bytes of all files, scaled to 0..1000.
  virtual IProgress& Progress() = 0;
  // True when the user asked to stop; checked between two steps of a copy.
  virtual bool StopRequested() = 0;
};

struct TBackupOutcome {
  bool Ok = false;
  bool Stopped = false;
  bool Refused = false;  // restore only: the folder is in use
  QString Folder;        // the backup made, or the folder of the replaced files
  QStringList Files;     // relative names of the files copied
  QString Message;       // what happened, translated; several lines for a restore
};

class TBackupEngine {
 public:
  explicit TBackupEngine(IBackupHost& host) : host(host) {}

  // Backs the database files of `installFolder` up into a new folder under `targetFolder`
  // (made when missing).
  TBackupOutcome Backup(const QString& installFolder, const QString& targetFolder);

  // Replaces the database files of `installFolder` by those of `backupFolder`. The program's
  // guard is looked for in `guardFolder`. Closes the connection of this process first.
  TBackupOutcome Restore(const QString& backupFolder, const QString& installFolder,
                         const QString& guardFolder);

  // Before anything opens the database files of `installFolder`: a restore that was killed after
  // it had copied and checked the backup (its intent file Gatewarden.restore is there) is
  // finished; one killed while it copied is undone (its staging folder removed). Empty when
  // there was nothing to do (or another run holds the folder), else what happened, translated.
  static QString FinishInterruptedRestore(const QString& installFolder);
  // Before the program opens the main database, which it would make anew, empty and with the
  // initial password, when it is missing: empty when it is there or the folder holds nothing
  // else of an installation in use, else what happened and what to do (translated).
  static QString MissingDatabaseProblem(const QString& installFolder);
  // The revocations recorded in `replacedMain` that `restoredMain` does not hold (queued after
  // the backup was taken, not closed): one line each, translated; empty when there are none or
  // the replaced file cannot be read.
  static QStringList LaterRevocations(const QString& restoredMain, const QString& replacedMain);

  // For tests: called with 0 once the intent is written and with 1, 2, ... after each move.
  static std::function<void(int)> AfterRestoreStep;

  // The database files of a folder, relative: Gatewarden.sqb first, then database/*.sqb.
  static QStringList DatabaseFiles(const QString& folder);
  // Name stem of the folders a backup makes ("gatewarden-").
  static QString BackupPrefix();

 private:
  // Removes the hidden folders of backups that were killed while they wrote (no backup holds
  // them any more).
  static void RemoveStalePartials(const QDir& target);
  // Copies and checks each file; empty when all went well, else the message (which names
  // `shownTarget` as the place written to).
  QString CopyAll(const QString& fromFolder, const QStringList& files, const QString& toFolder,
                  const QString& shownTarget, bool& stopped);

  IBackupHost& host;
};
