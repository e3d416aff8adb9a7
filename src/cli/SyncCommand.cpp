/*
 * Implements the sync command. The constructor registers repeatable --device numbers and four
 * flags, and TakeArguments turns the flags into TSyncOptions. Run builds one row per door with
 * DoorRows, runs TCommSyncEngine over them, and reduces the outcome to an exit code. The
 * ConsoleHost gets the same rows so that each door status line can name its door.
 */
#include "SyncCommand.h"

#include "Console.h"
#include "base/Translation.h"

TSyncCommand::TSyncCommand()
    : TCommand("sync",
               "gatewarden-cli sync [--device N]... [--no-collect] [--no-users] [--no-params] "
               "[--full]") {
  AddDeviceOption();
  AddFlag(QStringLiteral("no-collect"));
  AddFlag(QStringLiteral("no-users"));
  AddFlag(QStringLiteral("no-params"));
  AddFlag(QStringLiteral("full"));
  TalkToControllers();
}

QString TSyncCommand::HelpBody() const {
  return _("Synchronises the doors' controllers on the serial port of the settings: collects "
           "their stored event records (--no-collect skips this), sets their clocks, writes "
           "their users (--no-users skips this) and their time rules and port settings "
           "(--no-params skips this). Without --device every door is synchronised; --device N "
           "(repeatable) picks the doors with these device numbers.") +
         QStringLiteral("\n\n") +
         _("Only what changed since a controller last confirmed it is sent, and a sample of its "
           "entries is read back; a door never synchronised, replaced, reset or of unknown state "
           "is rewritten in full. --full rewrites every chosen door in full.") +
         QStringLiteral("\n\n") +
         _("Each door's status texts go to standard output (device number, door name, status, "
           "tab-separated), progress to standard error. Ctrl-C stops the run between two "
           "controller commands, as Esc does in the window; a second Ctrl-C ends the program at "
           "once.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every chosen door was on-line and every phase succeeded; 1 when a "
           "door was off-line or a phase failed; 2 when the serial port cannot be opened or a "
           "device number has no door; 64 for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString TSyncCommand::BadArgument(const QString& argument) const {
  return _("sync: unknown or incomplete argument '%1'").arg(argument);
}

int TSyncCommand::TakeArguments(const QCommandLineParser& parser) {
  devices = Devices(parser);
  // Each of the three phases is on unless its --no- flag is given, while --full is off unless
  // given.
  options.Collect = !parser.isSet(QStringLiteral("no-collect"));
  options.Users = !parser.isSet(QStringLiteral("no-users"));
  options.Params = !parser.isSet(QStringLiteral("no-params"));
  options.Full = parser.isSet(QStringLiteral("full"));
  return kOk;
}

int TSyncCommand::Run() {
  std::vector<TSyncRow> rows;
  // A device number that no door has stops the run with 2 before the serial port is touched.
  if (!DoorRows(devices, _("sync: no door has the device number %1"), rows)) return kPortOrSetup;
  ConsoleHost host(rows);
  const TSyncOutcome outcome = TCommSyncEngine(host).Run(rows, options);
  // The tests run in a fixed order. A port that did not open gives 2 even after Ctrl-C. Next,
  // Ctrl-C gives 130 even though the engine reports it as Stopped. Only then does any failure,
  // stop or off-line door give 1.
  if (!outcome.PortOpened) return kPortOrSetup;
  if (Interrupted()) return kInterrupted;
  if (outcome.Failed || outcome.Stopped || outcome.AnyOffline || outcome.AnyFailure) return kFailed;
  return kOk;
}
