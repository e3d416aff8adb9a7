/*
 * Implements the restore command on top of TFolderCommand, which supplies the backup folder given
 * on the command line. Run hands that folder, AppPath and the single-instance folder to
 * TBackupEngine::Restore and turns the outcome into an exit code.
 */
#include "RestoreCommand.h"

#include "Console.h"
#include "base/SingleInstance.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/Backup.h"

TRestoreCommand::TRestoreCommand()
    : TFolderCommand("restore", "gatewarden-cli restore DIR/gatewarden-yyyymmdd-hhmmss") {
  replacesFiles = true;
}

QString TRestoreCommand::HelpBody() const {
  return _("Puts the database files of a backup back into the installation folder. Refused "
           "while the program runs or another gatewarden-cli run uses the database. Every file "
           "of the backup is checked before anything is replaced; the replaced files are kept "
           "in replaced-yyyymmdd-hhmmss in the installation folder.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when the backup is restored; 1 when the backup is damaged or a file "
           "cannot be replaced (nothing is changed then); 64 for wrong arguments; 75 while the "
           "program or another run uses the database; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

int TRestoreCommand::Run() {
  BackupConsoleHost host;
  const TBackupOutcome outcome =
      TBackupEngine(host).Restore(folder, AppPath, TSingleInstance::DefaultFolder());
  if (outcome.Ok) {
    Out(outcome.Message);
    return kOk;
  }
  Err(outcome.Message);
  // Refused is tested before Stopped, so a restore refused because the database is in use gives 75
  // even if it was also interrupted. Otherwise Ctrl-C gives 130 and any other failure gives 1.
  if (outcome.Refused) return kInUse;
  return outcome.Stopped ? kInterrupted : kFailed;
}
