/*
 * Implements the who command. TakeArguments reads the door's device number and the moment, and Run
 * finds the door, asks TAccessExplainer who may pass it at that moment, and prints one line per
 * answer.
 */
#include "WhoCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "model/AccessExplainer.h"

TWhoCommand::TWhoCommand()
    : TCommand("who", "gatewarden-cli who --door DEVICE [--at \"yyyy-mm-dd HH:MM:SS\"]") {
  AddDoorOption();
  AddMomentOption();
  messageStream = stderr;  // standard output carries the list only
}

QString TWhoCommand::HelpBody() const {
  return _("Lists everyone who can pass the door with this device number at the moment given "
           "(now without --at), as explain answers for each authorised person: one "
           "tab-separated line per person with the certificate ID, the name, how (by card, by "
           "card and password, open) and the control group.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when someone may pass; 1 when nobody may; 2 for an unknown door; 64 for "
           "wrong arguments.") +
         QLatin1Char('\n');
}

QString TWhoCommand::BadArgument(const QString& argument) const {
  return _("who: unknown or incomplete argument '%1'").arg(argument);
}

int TWhoCommand::TakeArguments(const QCommandLineParser& parser) {
  device = parser.value(QStringLiteral("door")).toInt();
  at = Moment(parser);
  // toInt gives 0 both for a missing --door and for a value that is no number, so either one is a
  // usage error.
  if (device == 0) return UsageError(_("who: --door is needed"), Help());
  return kOk;
}

int TWhoCommand::Run() {
  const std::optional<TDoor> door = FindDoorByDevice(device);
  if (!door) {
    Err(_("who: no door has the device number %1").arg(device));
    return kPortOrSetup;
  }
  const std::vector<TAccessAnswer> passing = TAccessExplainer().Who(*door, at);
  for (const TAccessAnswer& a : passing) {
    // The control group column is left empty for an answer that found no group.
    Out(TabLine({a.Person.User.UID, a.Person.User.UName, VerdictText(a.Verdict),
                 a.Day.GroupFound ? a.Day.Group.CGroupName : QString()}));
  }
  // An empty list gives exit code 1 and prints no message.
  return passing.empty() ? kFailed : kOk;
}
