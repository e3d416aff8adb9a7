/*
 * Implements the check command. --uid names the user, and repeatable --device values narrow the
 * doors. Run looks up the user and builds one check row per registration, ticking every row or
 * only those of the chosen devices. It refuses any chosen device the user has no registration at.
 * TAuthorityCheckEngine then asks the controllers over the port TCommand holds for the run and
 * reports each answer to PrintedChecks, which prints it and notes any disagreement. The engine's
 * result and that note decide the exit code.
 */
#include "CheckCommand.h"

#include <QSet>

#include "Console.h"
#include "base/Translation.h"
#include "device/AuthorityCheck.h"
#include "model/AccessExplainer.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"

namespace {

// The answers of an authority check, one line per door as it comes.
class PrintedChecks : public ICheckRows {
 public:
  // Keeps a reference, so the rows must outlive this object. The engine's row index points into
  // them.
  explicit PrintedChecks(const std::vector<TCheckRow>& rows) : rows(rows) {}
  void RowChecked(int row, const TCheckAnswer& answer) override {
    const TRegUser& reg = rows[row].Reg;
    const bool agrees = answer.Agreement == TAgreement::Agrees;
    // Once set the flag stays set, so one disagreeing door among many still makes the whole check
    // fail.
    if (!agrees) disagreements = true;
    Out(TabLine({QString::number(reg.DeviceId), reg.DName, reg.CGroupName, answer.Status,
                 agrees ? QStringLiteral("yes") : QStringLiteral("no")}));
  }
  bool disagreements = false;

 private:
  const std::vector<TCheckRow>& rows;
};

}  // namespace

TCheckCommand::TCheckCommand()
    : TCommand("check", "gatewarden-cli check --uid NNNN [--device N]...") {
  // An empty value is refused during argument checking. TakeArguments still catches a missing
  // --uid.
  AddValue(QStringLiteral("uid"), QStringLiteral("NNNN"),
           [](const QString& value) { return !value.isEmpty(); });
  AddDeviceOption();
  TalkToControllers();
  // The answers printed as tab lines can then be piped apart from the engine's messages.
  messageStream = stderr;  // standard output carries the answers only
}

QString TCheckCommand::HelpBody() const {
  return _("Asks the controllers of the doors the user with this certificate ID is authorised "
           "for which entry they hold for the user, as \"Check\" does in the user card window. "
           "Without --device every authorised door is asked; --device N (repeatable) picks the "
           "doors with these device numbers. Writes nothing. Messages go to standard error.") +
         QStringLiteral("\n\n") +
         _("One tab-separated line per door: device number, door name, the control group of "
           "the database, what the controller holds (the name of its control group, \"Off-Line\" "
           "or \"No Info.\"), and yes or no: whether the controller agrees with the database (an "
           "expired user should have no entry).") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every door agrees; 1 when a door disagrees, is off-line or gives no "
           "usable answer; 2 when the serial port cannot be opened, there is no such user or a "
           "device number is no door of the user; 64 for wrong arguments; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString TCheckCommand::BadArgument(const QString& argument) const {
  return _("check: unknown or incomplete argument '%1'").arg(argument);
}

int TCheckCommand::TakeArguments(const QCommandLineParser& parser) {
  uid = parser.value(QStringLiteral("uid"));
  devices = Devices(parser);
  // --uid is optional to the parser, so its absence is reported here with the help text.
  if (uid.isEmpty()) return UsageError(_("check: --uid is needed"), Help());
  return kOk;
}

int TCheckCommand::Run() {
  const std::optional<TUserInfo> named = FindUserByUid(uid);
  if (!named) {
    Err(_("check: no user has the certificate ID %1").arg(uid));
    return kPortOrSetup;
  }
  const TUserInfo& user = *named;
  std::vector<TCheckRow> rows;
  QSet<int> found;
  // A row is ticked when no --device was given or its device is listed. found collects every
  // device the user is registered at.
  for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(user.UKey)) {
    rows.push_back({reg, devices.isEmpty() || devices.contains(reg.DeviceId)});
    found.insert(reg.DeviceId);
  }
  // For example, --device 3 for a user registered only at devices 1 and 2 ends here with
  // kPortOrSetup before any controller is asked.
  for (const int device : devices) {
    if (!found.contains(device)) {
      Err(_("check: the user is not authorised at a door with the device number %1").arg(device));
      return kPortOrSetup;
    }
  }
  // Reached only without --device, since any listed device would have failed above. A user with no
  // doors is not an error.
  if (rows.empty()) {
    Err(_("check: the user is authorised for no door"));
    return kOk;
  }
  ConsoleHost host;
  PrintedChecks printed(rows);
  // Done yields kFailed if any printed row disagreed. Error falls out of the switch to kFailed.
  switch (TAuthorityCheckEngine(host, printed).Run(rows, user.UInvalidate)) {
    case TCheckResult::Done:
      return printed.disagreements ? kFailed : kOk;
    case TCheckResult::PortNotOpen:
      return kPortOrSetup;
    case TCheckResult::Stopped:
      return kInterrupted;
    case TCheckResult::Error:
      break;
  }
  return kFailed;
}
