/*
 * Writes all users to the --out file through ExportUsers() and reports how many were written. A
 * false return and a thrown exception both end with exit code 1 and the message on standard error.
 */
#include "ExportUsersCommand.h"

#include <QDir>

#include "Console.h"
#include "base/Translation.h"
#include "export/UserExport.h"

TExportUsersCommand::TExportUsersCommand()
    : TCommand("export-users", "gatewarden-cli export-users --out FILE") {
  // An empty value is refused at parsing, so --out always names something.
  AddValue(QStringLiteral("out"), QStringLiteral("FILE"),
           [](const QString& text) { return !text.isEmpty(); });
}

QString TExportUsersCommand::HelpBody() const {
  return _("Writes every user, with card, group, doors and control group, to FILE as CSV in "
           "UTF-8, in the columns import-users reads, so that the file imports back "
           "unchanged. Exit code 0 when the file was written; 1 when it could not be; 2 when "
           "the installation cannot be used; 64 for wrong arguments.") +
         QLatin1Char('\n');
}

QString TExportUsersCommand::BadArgument(const QString& argument) const {
  return _("%1: unknown or incomplete argument '%2'").arg(Name(), argument);
}

int TExportUsersCommand::TakeArguments(const QCommandLineParser& parser) {
  if (!parser.isSet(QStringLiteral("out")))
    return UsageError(_("%1: --out is needed").arg(Name()), Help());
  // Resolved against the folder where the tool was started, because the run itself works in the
  // installation folder.
  out = FromStartDir(parser.value(QStringLiteral("out")));
  return kOk;
}

int TExportUsersCommand::Run() {
  QString error;
  int count = 0;
  try {
    if (!ExportUsers(out, error, &count)) {
      Err(error);
      return kFailed;
    }
  } catch (const std::exception& e) {
    Err(_("Export error.") + QLatin1Char('\n') + QString::fromUtf8(e.what()));
    return kFailed;
  }
  Out(_("%1 users written to %2.").arg(count).arg(QDir::toNativeSeparators(out)));
  return kOk;
}
