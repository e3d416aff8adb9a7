/*
 * Implements the backup command: the help text, and a run that hands the installation folder and
 * the DIR taken by TFolderCommand to TBackupEngine with a console host, then turns the outcome
 * into an exit code.
 */
#include "BackupCommand.h"

#include <QDir>

#include "Console.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/Backup.h"

TBackupCommand::TBackupCommand() : TFolderCommand("backup", "gatewarden-cli backup DIR") {}

QString TBackupCommand::HelpBody() const {
  return _("Copies the main database and every month file into a new folder "
           "DIR/gatewarden-yyyymmdd-hhmmss (DIR is made when missing), consistently even while "
           "the program or a synchronisation writes, and checks every copy. A full disk or an "
           "unwritable DIR leaves no partial backup behind. Steps and progress go to standard "
           "error, the backup's folder to standard output.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when the backup is complete; 1 when it failed; 2 without an "
           "installation; 64 for wrong arguments; 75 while a restore runs; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

int TBackupCommand::Run() {
  BackupConsoleHost host;
  const TBackupOutcome outcome = TBackupEngine(host).Backup(AppPath, folder);
  // The engine's message goes to standard error whatever the outcome. The folder goes to standard
  // output only on success. A failure gives kInterrupted when the engine reports it stopped,
  // otherwise kFailed.
  Err(outcome.Message);
  if (outcome.Ok) {
    Out(QDir::toNativeSeparators(outcome.Folder));
    return kOk;
  }
  return outcome.Stopped ? kInterrupted : kFailed;
}
