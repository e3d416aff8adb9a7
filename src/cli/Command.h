// One command of gatewarden-cli: its name, syntax and help, its options, and its run. The base
// does what every command shares: it parses the arguments, shows the help, refuses to run
// without an installation, installs the Ctrl-C stop, holds the installation folder against a
// restore, and for the commands that talk to controllers loads and closes the serial port.
#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <vector>

#include "device/CommSync.h"

enum ExitCode {
  kOk = 0,
  kFailed = 1,
  kPortOrSetup = 2,
  kUsage = 64,
  kInUse = 75,
  kInterrupted = 130
};

// Shows `message` and `help` on standard error; the exit code of wrong arguments.
int UsageError(const QString& message, const QString& help);

// Enters the installation folder and reads the language. Empty when that worked, else what
// is wrong. Without `needsDatabase` a folder without a usable database is fine.
QString OpenInstallation(bool needsDatabase);

class TCommand {
 public:
  virtual ~TCommand() = default;
  TCommand(const TCommand&) = delete;
  TCommand& operator=(const TCommand&) = delete;

  QString Name() const { return QLatin1String(name); }
  // The command's line of the usage, e.g. "gatewarden-cli backup DIR".
  QString Syntax() const { return QLatin1String(syntax); }
  QString Help() const;
  // A restore needs no database: it may bring a deleted or damaged one back.
  bool NeedsDatabase() const { return !replacesFiles; }

  // Parses `args` (those after the command's name) and runs the command; the exit code.
  // `startDir` is where the tool was started; `installationProblem` is what
  // OpenInstallation() said.
  int Execute(const QStringList& args, const QString& startDir, const QString& installationProblem);

  // Set by the first Ctrl-C and kept: the loops see it at each point where the window would
  // look at the Esc key, as if Esc were held down, so the run ends as soon as it can.
  static bool Interrupted();

 protected:
  TCommand(const char* name, const char* syntax);

  // An option without a value, e.g. AddFlag("no-users") for --no-users.
  void AddFlag(const QString& option);
  // An option with a value in the next argument; `accepts` says whether a value is right.
  void AddValue(const QString& option, const QString& valueName,
                std::function<bool(const QString&)> accepts);
  // --device N, repeatable: a device number 1..255.
  void AddDeviceOption();
  // The device numbers in the order given, so that a wrong one is named the same each run.
  static QList<int> Devices(const QCommandLineParser& parser);
  // --door DEVICE: the device number 1..255 of one door.
  void AddDoorOption();
  // --at "yyyy-mm-dd HH:MM:SS" (or "yyyy-mm-dd HH:MM", or a date for its start): a moment.
  void AddMomentOption();
  // The moment of --at; now when it is not given.
  static QDateTime Moment(const QCommandLineParser& parser);

  // The command talks to controllers: the serial port of the settings is loaded before the
  // run and closed after it. It takes --line ADDRESS, a device server for this run.
  void TalkToControllers();

  // What follows the syntax line in the help, ending with a line break.
  virtual QString HelpBody() const = 0;
  // The message for a wrong or incomplete argument `argument`.
  virtual QString BadArgument(const QString& argument) const = 0;
  // Whether `argument`, which is no option, is taken as a positional argument; `taken` are
  // those taken so far. None by default.
  virtual bool TakesPositional(const QString& argument, const QStringList& taken) const;
  // Takes the values of the parsed arguments and checks that the needed ones are there: kOk,
  // or the exit code after saying what is wrong. Not called when only help is asked for.
  virtual int TakeArguments(const QCommandLineParser& parser) = 0;
  // What the first Ctrl-C says on standard error.
  virtual QString StopNote() const;
  // The run after the arguments were taken; the exit code.
  virtual int Run() = 0;

  // A relative path as meant from where the tool was started, not the installation folder.
  QString FromStartDir(const QString& path) const;
  // Every door as a row, ticked when no device is named or its device is; false (after
  // saying so with `noDoor`, which takes the device number) when a named device number
  // belongs to no door.
  static bool DoorRows(const QList<int>& devices, const QString& noDoor,
                       std::vector<TSyncRow>& rows);

  // Where the engines' messages go: standard error when standard output carries data only.
  FILE* messageStream = stdout;
  // A restore replaces the database files: it needs no database and takes the installation
  // folder for itself instead of sharing it.
  bool replacesFiles = false;

 private:
  struct TOption {
    QCommandLineOption option;
    std::function<bool(const QString&)> accepts;  // empty: the option takes no value
  };

  int Parse(const QStringList& args, bool& help);
  const TOption* FindOption(const QString& argument) const;
  int RunOnPort();
  int RunGuarded();

  const char* name;
  const char* syntax;
  std::vector<TOption> options;  // --help first
  bool talksToControllers = false;
  QString lineForRun;  // --line: the line address for this run
  QString startDir;
};
