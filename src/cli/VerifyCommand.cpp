/*
 * Implements the verify command. TakeArguments keeps the chosen device numbers and the --granted
 * flag. Run builds the door rows, runs TCommVerifyEngine over them, and prints one tab-separated
 * line per finding before choosing the exit code from the outcome.
 */
#include "VerifyCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "device/CommVerify.h"

TVerifyCommand::TVerifyCommand()
    : TCommand("verify", "gatewarden-cli verify [--device N]... [--granted]") {
  AddDeviceOption();
  AddFlag(QStringLiteral("granted"));
  TalkToControllers();
}

QString TVerifyCommand::HelpBody() const {
  return _("Reads back from the doors' controllers the entries whose deletion they confirmed "
           "and that were not checked yet. An entry still there is queued for deletion again. "
           "With --granted every entry the database grants at the door is checked too: one "
           "missing or under another control group is reported. Without --device every door is "
           "verified.") +
         QStringLiteral("\n\n") +
         _("Each door's status texts go to standard output, then one line per finding (device "
           "number, door name, finding, UID, card, user name, what the controller holds; "
           "tab-separated).") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every chosen door was on-line and nothing was found; 1 when an "
           "entry is still present or missing or different, a door was off-line or did not "
           "answer; 2 when the serial port cannot be opened or a device number has no door; 64 "
           "for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString TVerifyCommand::BadArgument(const QString& argument) const {
  return _("verify: unknown or incomplete argument '%1'").arg(argument);
}

int TVerifyCommand::TakeArguments(const QCommandLineParser& parser) {
  devices = Devices(parser);
  granted = parser.isSet(QStringLiteral("granted"));
  return kOk;
}

int TVerifyCommand::Run() {
  std::vector<TSyncRow> rows;
  if (!DoorRows(devices, _("verify: no door has the device number %1"), rows)) return kPortOrSetup;
  ConsoleHost host(rows);
  const TVerifyOutcome outcome = TCommVerifyEngine(host).Run(rows, granted);
  // Findings are printed before the port and Ctrl-C tests, so whatever was found before a stop
  // still reaches standard output.
  for (const TVerifyFinding& f : outcome.Findings) {
    Out(TabLine({QString::number(f.DeviceId), f.DoorName, VerifyFindingText(f.Kind), f.UID, f.Card,
                 f.UName, f.Held}));
  }
  // A port that did not open gives 2 and Ctrl-C gives 130, ahead of the findings; otherwise Clean
  // decides between 0 and 1.
  if (!outcome.PortOpened) return kPortOrSetup;
  if (Interrupted()) return kInterrupted;
  return outcome.Clean() ? kOk : kFailed;
}
