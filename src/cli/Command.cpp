#include "Command.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <csignal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "Console.h"
#include "base/DataFolder.h"
#include "base/Translation.h"
#include "comm/LineAddress.h"
#include "comm/u_MjComm.h"
#include "data/Backup.h"
#include "data/DataFolderLock.h"
#include "data/bll_SerialPort.h"
#include "data/bll_config.h"
#include "model/bll_door.h"

namespace {

// ---- Ctrl-C -------------------------------------------------------------------------------

// The first Ctrl-C sets the flag; a second one ends the program at once.
volatile std::sig_atomic_t interrupted = 0;
// Written by the handler; translated before the handler is installed.
QByteArray stopNote;

void OnInterrupt(int) {
  if (interrupted) {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  interrupted = 1;
#ifdef Q_OS_UNIX
  if (::write(STDERR_FILENO, stopNote.constData(), static_cast<size_t>(stopNote.size())) < 0) {
  }
#endif
}

bool IsDeviceNumber(const QString& text) {
  bool ok = false;
  const int device = text.toInt(&ok);
  return ok && device >= 1 && device <= 255;
}

// A moment as --at takes it; invalid when the text is none.
QDateTime ParseMoment(const QString& text) {
  for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
    const QDateTime at = QDateTime::fromString(text.trimmed(), QLatin1String(format));
    if (at.isValid()) return at;
  }
  return QDateTime();
}

// Engine messages go to the command's stream while it runs.
class TSinkScope {
 public:
  explicit TSinkScope(FILE* stream) {
    sink.stream = stream;
    SetMessageSink(&sink);
  }
  ~TSinkScope() { SetMessageSink(nullptr); }
  TSinkScope(const TSinkScope&) = delete;
  TSinkScope& operator=(const TSinkScope&) = delete;

 private:
  ConsoleSink sink;
};

}  // namespace

int UsageError(const QString& message, const QString& help) {
  Err(message);
  std::fputs(help.toUtf8().constData(), stderr);
  return kUsage;
}

QString OpenInstallation(bool needsDatabase) {
  const QString dataFolderProblem = PrepareDataFolder();
  if (!dataFolderProblem.isEmpty()) return dataFolderProblem;
  AppPath = GetAppPath();
  gw::SetCatalogueFolder(AppPath + QStringLiteral("locale"));
  if (!QDir::setCurrent(AppPath)) return _("Cannot enter the installation folder %1.").arg(AppPath);
  // A restore killed half-way is finished before anything opens the database.
  const QString restoreNote = TBackupEngine::FinishInterruptedRestore(AppPath);
  if (!restoreNote.isEmpty()) Err(restoreNote);
  // A folder without the database is no installation; making a new, empty one there would
  // only hide a wrong GATEWARDEN_HOME.
  if (!QFile::exists(QStringLiteral("Gatewarden.sqb")))
    return needsDatabase ? _("There is no database Gatewarden.sqb in %1.").arg(AppPath) : QString();
  try {
    LanguageCode = TConfigOp().GetLanguage();
    gw::UseLanguage(LanguageCode);
  } catch (const std::exception& e) {
    // A damaged database is what a restore is for: it goes on in the default language.
    if (!needsDatabase) return QString();
    return _("The database cannot be opened.") + QStringLiteral("\n\n") +
           QString::fromUtf8(e.what());
  }
  return QString();
}

TCommand::TCommand(const char* name, const char* syntax) : name(name), syntax(syntax) {
  options.push_back(
      {QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}), {}});
}

QString TCommand::Help() const {
  QString help = Syntax() + QStringLiteral("\n\n") + HelpBody();
  if (talksToControllers) {
    help += QLatin1Char('\n') +
            _("--line ADDRESS reaches the controllers through a serial device server for this "
              "run instead of the line of the settings: tcp://HOST:PORT for one in raw TCP "
              "mode, rfc2217://HOST:PORT for one that speaks RFC 2217.") +
            QLatin1Char('\n');
  }
  return help;
}

void TCommand::TalkToControllers() {
  talksToControllers = true;
  AddValue(QStringLiteral("line"), QStringLiteral("ADDRESS"),
           [](const QString& text) { return !text.trimmed().isEmpty(); });
}

bool TCommand::Interrupted() {
  return interrupted != 0;
}

void TCommand::AddFlag(const QString& option) {
  options.push_back({QCommandLineOption(option), {}});
}

void TCommand::AddValue(const QString& option, const QString& valueName,
                        std::function<bool(const QString&)> accepts) {
  options.push_back({QCommandLineOption(option, QString(), valueName), std::move(accepts)});
}

void TCommand::AddDeviceOption() {
  AddValue(QStringLiteral("device"), QStringLiteral("N"), IsDeviceNumber);
}

QList<int> TCommand::Devices(const QCommandLineParser& parser) {
  QList<int> devices;
  for (const QString& device : parser.values(QStringLiteral("device"))) devices << device.toInt();
  return devices;
}

void TCommand::AddDoorOption() {
  AddValue(QStringLiteral("door"), QStringLiteral("DEVICE"), IsDeviceNumber);
}

void TCommand::AddMomentOption() {
  AddValue(QStringLiteral("at"), QStringLiteral("yyyy-mm-dd HH:MM:SS"),
           [](const QString& value) { return ParseMoment(value).isValid(); });
}

QDateTime TCommand::Moment(const QCommandLineParser& parser) {
  const QString at = parser.value(QStringLiteral("at"));
  return at.isEmpty() ? Now() : ParseMoment(at);
}

bool TCommand::TakesPositional(const QString&, const QStringList&) const {
  return false;
}

QString TCommand::StopNote() const {
  return _("Stopping at the next point between two commands (Ctrl-C again ends at once).");
}

QString TCommand::FromStartDir(const QString& path) const {
  return QDir(startDir).absoluteFilePath(path);
}

bool TCommand::DoorRows(const QList<int>& devices, const QString& noDoor,
                        std::vector<TSyncRow>& rows) {
  QSet<int> found;
  for (const TDoor& door : TDoorOp().GetDoors()) {
    const bool ticked = devices.isEmpty() || devices.contains(door.DeviceId);
    rows.push_back({door.DeviceId, door.Did, door.DName, ticked});
    found.insert(door.DeviceId);
  }
  for (const int device : devices) {
    if (!found.contains(device)) {
      Err(noDoor.arg(device));
      return false;
    }
  }
  return true;
}

const TCommand::TOption* TCommand::FindOption(const QString& argument) const {
  for (const TOption& option : options) {
    for (const QString& name : option.option.names()) {
      const QString dashes = name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
      if (argument == dashes + name) return &option;
    }
  }
  return nullptr;
}

// The tool's grammar is stricter than QCommandLineParser's: an option is written only as
// --name (-h for help), its value is always the next argument, and "--name=value" or "--"
// are wrong arguments. The first wrong argument is named in the command's own words. So the
// arguments are checked here in order first; then the parser, which reads such a list the
// same way, holds the values.
int TCommand::Parse(const QStringList& args, bool& help) {
  QStringList positional;
  for (int i = 0; i < args.size(); ++i) {
    const QString& argument = args[i];
    const TOption* option = FindOption(argument);
    if (option && !option->accepts) continue;
    if (option && i + 1 < args.size() && option->accepts(args[i + 1])) {
      ++i;
      continue;
    }
    if (!option && TakesPositional(argument, positional)) {
      positional << argument;
      continue;
    }
    return UsageError(BadArgument(argument), Help());
  }
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  for (const TOption& option : options) parser.addOption(option.option);
  // A checked list always parses; should it not, the parser's own words say why.
  if (!parser.parse(QStringList{Name()} + args)) return UsageError(parser.errorText(), Help());
  help = parser.isSet(options.front().option);
  if (help) return kOk;
  if (talksToControllers && parser.isSet(QStringLiteral("line"))) {
    TLineAddress address;
    QString error;
    const QString text = parser.value(QStringLiteral("line"));
    if (!ParseLineAddress(text, address, &error) || !address.IsNetwork())
      return UsageError(error.isEmpty() ? BadArgument(text) : error, Help());
    lineForRun = address.Text();
  }
  return TakeArguments(parser);
}

int TCommand::Execute(const QStringList& args, const QString& startDir,
                      const QString& installationProblem) {
  this->startDir = startDir;
  const TSinkScope sink(messageStream);
  bool help = false;
  const int code = Parse(args, help);
  if (code != kOk) return code;
  if (help) {
    std::fputs(Help().toUtf8().constData(), stdout);
    return kOk;
  }
  if (!installationProblem.isEmpty()) {
    Err(installationProblem);
    return kPortOrSetup;
  }
  stopNote = (StopNote() + QLatin1Char('\n')).toUtf8();
  std::signal(SIGINT, OnInterrupt);
  if (replacesFiles) return RunGuarded();
  // Held for the whole run: a restore must not replace the files under it.
  TDataFolderLock folderLock(AppPath);
  if (!folderLock.TryShared()) {
    Err(_("A restore is running in %1. Try again when it has ended.").arg(AppPath));
    return kInUse;
  }
  return talksToControllers ? RunOnPort() : RunGuarded();
}

// The controllers are reached through the line of the settings (or the one given with
// --line), held for the run.
int TCommand::RunOnPort() {
  try {
    if (!lineForRun.isEmpty()) SetLineAddressForRun(lineForRun);
    LoadCurrentComPort();
  } catch (const std::exception&) {
    HintBox(_("Get current serial port error."));
    return kPortOrSetup;
  }
  const int code = RunGuarded();
  ClosePort(CurrentComPort);
  return code;
}

// An exception that reaches here ends the command with its message, not the program.
int TCommand::RunGuarded() {
  try {
    return Run();
  } catch (const std::exception& e) {
    Err(QString::fromUtf8(e.what()));
    return kFailed;
  }
}
