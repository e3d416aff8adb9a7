/*
 * Lists the users whose validity ends within the --days window, one tab-separated line each from
 * ExpiringUsers(), and sets the exit code to 1 when any listed user has already expired.
 */
#include "ExpiringCommand.h"

#include "Console.h"
#include "base/Translation.h"
#include "model/AccessExplainer.h"

TExpiringCommand::TExpiringCommand() : TCommand("expiring", "gatewarden-cli expiring --days N") {
  // Only a whole number 0..3650 is accepted, so TakeArguments can convert it again without
  // checking it.
  AddValue(QStringLiteral("days"), QStringLiteral("N"), [](const QString& value) {
    bool ok = false;
    const int days = value.toInt(&ok);
    return ok && days >= 0 && days <= 3650;
  });
  messageStream = stderr;  // standard output carries the list only
}

QString TExpiringCommand::HelpBody() const {
  return _("Lists the users whose validity ends within N days from today (0: today), with "
           "their doors, and before them the users whose validity has ended while a controller "
           "may still hold their entry (no removal confirmed since their last valid day), with "
           "those doors. One tab-separated line per user: expired or expires, the certificate "
           "ID, the name, the last valid day and the doors.") +
         QStringLiteral("\n\n") +
         _("Exit code 0; 1 when an expired user's entry may still be on a controller (a "
           "synchronisation of that door removes it); 64 for wrong arguments.") +
         QLatin1Char('\n');
}

QString TExpiringCommand::BadArgument(const QString& argument) const {
  return _("expiring: unknown or incomplete argument '%1'").arg(argument);
}

int TExpiringCommand::TakeArguments(const QCommandLineParser& parser) {
  if (!parser.isSet(QStringLiteral("days")))
    return UsageError(_("expiring: --days is needed"), Help());
  days = parser.value(QStringLiteral("days")).toInt();
  return kOk;
}

int TExpiringCommand::Run() {
  int code = kOk;
  for (const TExpiringUser& entry : ExpiringUsers(days)) {
    QStringList doors;
    for (const TExpiringUser::TDoorEntry& door : entry.Doors) {
      const QString name = QStringLiteral("%1 (%2)").arg(door.Reg.DName).arg(door.Reg.DeviceId);
      // A user who is still valid lists every door. An expired one lists only the doors whose
      // controller may still hold the entry, marked by whether the removal is already queued.
      if (!entry.Expired)
        doors << name;
      else if (door.StillHeld)
        doors << (door.Pending ? _("%1 removal pending") : _("%1 not queued yet")).arg(name);
    }
    Out(TabLine({entry.Expired ? _("expired") : _("expires"), entry.User.UID, entry.User.UName,
                 entry.User.UInvalidate, doors.join(QStringLiteral(", "))}));
    // Any expired line makes the whole run fail, but the listing still goes on to the end.
    if (entry.Expired) code = kFailed;
  }
  return code;
}
