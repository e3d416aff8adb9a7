// gatewarden-cli: the synchronisation and the parameter read-back without a window, for
// scripts and scheduled runs. Same installation folder, database, language and serial port
// setting as the program, and the same engines. Each command is a TCommand of its own; main
// only finds the command and hands it the arguments.
#include <QCoreApplication>
#include <QDir>
#include <memory>

#include "BackupCommand.h"
#include "CheckCommand.h"
#include "Console.h"
#include "ExpiringCommand.h"
#include "ExplainCommand.h"
#include "ExportUsersCommand.h"
#include "ImportUsersCommand.h"
#include "MonitorCommand.h"
#include "ReportCommand.h"
#include "RestoreCommand.h"
#include "RevocationsCommand.h"
#include "SearchCommand.h"
#include "SyncCommand.h"
#include "VerifyCommand.h"
#include "WhoCommand.h"
#include "base/DataFolder.h"
#include "base/Translation.h"
#include "base/u_Function.h"

namespace {

using TCommands = std::vector<std::unique_ptr<TCommand>>;

// Every command, in the order of the usage. A new command is its class and a line here.
TCommands AllCommands() {
  TCommands commands;
  commands.push_back(std::make_unique<TSyncCommand>());
  commands.push_back(std::make_unique<TSearchCommand>());
  commands.push_back(std::make_unique<TCheckCommand>());
  commands.push_back(std::make_unique<TBackupCommand>());
  commands.push_back(std::make_unique<TRestoreCommand>());
  commands.push_back(std::make_unique<TReportCommand>());
  commands.push_back(std::make_unique<TVerifyCommand>());
  commands.push_back(std::make_unique<TRevocationsCommand>());
  commands.push_back(std::make_unique<TExplainCommand>());
  commands.push_back(std::make_unique<TWhoCommand>());
  commands.push_back(std::make_unique<TExpiringCommand>());
  commands.push_back(std::make_unique<TImportUsersCommand>());
  commands.push_back(std::make_unique<TExportUsersCommand>());
  commands.push_back(std::make_unique<TMonitorCommand>());
  commands.push_back(std::make_unique<THealthCommand>());
  return commands;
}

TCommand* FindCommand(const TCommands& commands, const QString& name) {
  for (const std::unique_ptr<TCommand>& command : commands)
    if (command->Name() == name) return command.get();
  return nullptr;
}

QString UsageText(const TCommands& commands) {
  QString text = _("Usage:") + QLatin1Char('\n');
  QString helps = QStringLiteral("  gatewarden-cli --help");
  for (const std::unique_ptr<TCommand>& command : commands) {
    text += QStringLiteral("  ") + command->Syntax() + QLatin1Char('\n');
    helps += QStringLiteral(" | ") + command->Name() + QStringLiteral(" --help");
  }
  return text + helps + QLatin1Char('\n');
}

QString MainHelp(const TCommands& commands) {
  return UsageText(commands) + QLatin1Char('\n') +
         _("Synchronises the controllers with the database, or reads back what one controller "
           "holds, with the installation folder, database, language and serial port setting of "
           "the program. The installation folder is $GATEWARDEN_HOME, else the folder of the "
           "program. -debug writes the debug log of the serial traffic.") +
         QLatin1Char(' ') +
         _("The report command exports the collected event records to a workbook or a text "
           "file.") +
         QLatin1Char(' ') +
         _("explain, who and expiring answer who may pass which door when, from the database.") +
         QLatin1Char('\n');
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  UsePrivateFileModes();
  QStringList args = QCoreApplication::arguments().mid(1);
  if (args.removeAll(QStringLiteral("-debug")) > 0) DebugMode = true;
  const QString name = args.isEmpty() ? QString() : args.takeFirst();
  const QString startDir = QDir::currentPath();
  const TCommands commands = AllCommands();
  TCommand* const command = FindCommand(commands, name);
  // Help comes in the installation's language when there is one, and needs none.
  const QString installationProblem = OpenInstallation(!command || command->NeedsDatabase());

  if (name.isEmpty()) {
    std::fputs(UsageText(commands).toUtf8().constData(), stderr);
    return kUsage;
  }
  if (name == QLatin1String("--help") || name == QLatin1String("-h")) {
    std::fputs(MainHelp(commands).toUtf8().constData(), stdout);
    return kOk;
  }
  if (!command) return UsageError(_("unknown command '%1'").arg(name), UsageText(commands));
  return command->Execute(args, startDir, installationProblem);
}
