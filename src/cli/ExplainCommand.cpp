/*
 * Answers for one person at one door at one moment from the stored rules through TAccessExplainer,
 * and prints the verdict and its chain of rules. With --check it also runs the authority check
 * engine for that one entry and prints what the controller holds. The exit code follows the stored
 * verdict alone; the controller's answer is only printed.
 */
#include "ExplainCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "device/AuthorityCheck.h"
#include "model/AccessExplainer.h"

namespace {

// The one answer of the check.
class CheckedRow : public ICheckRows {
 public:
  // The check engine reports through this object. Only the last row seen is kept, and done tells
  // whether any row came at all.
  void RowChecked(int, const TCheckAnswer& checked) override {
    answer = checked;
    done = true;
  }
  TCheckAnswer answer;
  bool done = false;
};

QString AgreementWord(TAgreement agreement) {
  switch (agreement) {
    case TAgreement::Agrees:
      return QStringLiteral("yes");
    case TAgreement::Unknown:
      return QStringLiteral("unknown");
    // Every value other than Agrees and Unknown reads as "no".
    default:
      return QStringLiteral("no");
  }
}

}  // namespace

TExplainCommand::TExplainCommand()
    : TCommand("explain",
               "gatewarden-cli explain --uid NNNN --door DEVICE [--at \"yyyy-mm-dd HH:MM:SS\"] "
               "[--check]") {
  AddValue(QStringLiteral("uid"), QStringLiteral("NNNN"),
           [](const QString& value) { return !value.isEmpty(); });
  AddDoorOption();
  AddMomentOption();
  AddFlag(QStringLiteral("check"));
  TalkToControllers();     // only --check does
  messageStream = stderr;  // standard output carries the answer only
}

QString TExplainCommand::HelpBody() const {
  return _("Says whether the user with this certificate ID can pass the door with this device "
           "number at the moment given (now without --at), as the stored authorisations and "
           "time rules give it, and the chain of rules that leads there. The first line is one "
           "of: by card, by card and password, open, closed, denied: not authorised, denied: "
           "expired, denied: no card. With --check the door's controller is also asked which "
           "entry it holds for the user, as check does, and whether that agrees.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when the person can pass (by card, by card and password, open); 1 when "
           "not; 2 for an unknown UID or door, or when the serial port cannot be opened; 64 for "
           "wrong arguments.") +
         QLatin1Char('\n');
}

QString TExplainCommand::BadArgument(const QString& argument) const {
  return _("explain: unknown or incomplete argument '%1'").arg(argument);
}

int TExplainCommand::TakeArguments(const QCommandLineParser& parser) {
  uid = parser.value(QStringLiteral("uid"));
  device = parser.value(QStringLiteral("door")).toInt();
  at = Moment(parser);
  check = parser.isSet(QStringLiteral("check"));
  if (uid.isEmpty()) return UsageError(_("explain: --uid is needed"), Help());
  // --door accepts only 1..255, so 0 here means the option was not given.
  if (device == 0) return UsageError(_("explain: --door is needed"), Help());
  return kOk;
}

int TExplainCommand::Run() {
  const std::optional<TUserInfo> user = FindUserByUid(uid);
  if (!user) {
    Err(_("explain: no user has the certificate ID %1").arg(uid));
    return kPortOrSetup;
  }
  const std::optional<TDoor> door = FindDoorByDevice(device);
  if (!door) {
    Err(_("explain: no door has the device number %1").arg(device));
    return kPortOrSetup;
  }
  const TAccessAnswer answer = TAccessExplainer().Explain(*user, *door, at);
  for (const QString& line : answer.Lines()) Out(line);
  // Decided before the check, so --check cannot change the exit code except when the port cannot
  // be opened.
  const int code = CanPass(answer.Verdict) ? kOk : kFailed;
  if (!check) return code;

  // What the controller should hold: the authorisation's entry while the user is valid today,
  // and nothing for a person without an authorisation there.
  TRegUser reg;
  reg.DeviceId = door->DeviceId;
  reg.UID = user->UID;
  reg.UCard = user->UCard;
  // Without an authorisation at this door, the expected entry gets yesterday as its last valid
  // day. With one, the stored entry and the user's own last valid day are used instead.
  QString validUntil = FormatDate(Today().addDays(-1));
  if (answer.Person.Reg) {
    reg = *answer.Person.Reg;
    validUntil = user->UInvalidate;
  }
  // This host has no rows, so door status texts from the engine fall outside its range and are not
  // printed.
  ConsoleHost host;
  CheckedRow checked;
  if (TAuthorityCheckEngine(host, checked).Run({{reg, true}}, validUntil) ==
      TCheckResult::PortNotOpen)
    return kPortOrSetup;
  // No line is printed when the engine gave no answer for the row.
  if (checked.done) {
    Out(_("controller holds: %1; agrees: %2")
            .arg(checked.answer.Status, AgreementWord(checked.answer.Agreement)));
  }
  return code;
}
