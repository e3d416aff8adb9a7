/*
 * Runs TMonitorEngine over the chosen doors for two commands. The monitor command prints each
 * event as a tab-separated or JSON line until Ctrl-C. The health command stops after a number of
 * polling rounds and prints one line of figures per door. MonitorDoors picks the doors and checks
 * the --device numbers before either engine starts. The console hosts send events to standard
 * output and door status changes to standard error, and take their stop request from Ctrl-C or,
 * for health, from the engine's round count.
 */
#include "MonitorCommand.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "Console.h"
#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_door.h"

namespace {

// The bounds are inclusive, and text that is not a whole number fails, e.g. 1441 or "5m" for
// --collect.
bool IsWholeNumber(const QString& text, int minimum, int maximum) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok && value >= minimum && value <= maximum;
}

// Events to standard output; door status changes and collection texts to standard error.
class TMonitorConsole : public IDeviceLoopHost, public IMonitorSink {
 public:
  // Keeps a reference to the doors, so the vector must outlive the host; both Run methods declare
  // it before the host.
  TMonitorConsole(const std::vector<TMonitorDoor>& doors, bool json) : doors(doors), json(json) {}

  void DoorStatus(int row, const QString& text) override {
    // Unlike ConsoleHost, status changes go to standard error, which leaves standard output for
    // events only.
    if (text.isEmpty() || row < 0 || row >= static_cast<int>(doors.size())) return;
    Err(TabLine({QString::number(doors[row].DeviceId), doors[row].DoorName, text}));
  }
  IProgress& Progress() override { return progress; }
  void ProcessMessages() override { QCoreApplication::processEvents(); }
  bool StopRequested() override { return TCommand::Interrupted(); }
  bool Ask(const QString& question) override { return HintYesNo(question); }

  void EventSeen(const TMonitorEvent& e) override {
    const QString time = FormatDateTimeText(e.Time);
    // The text form leaves out the record type and the record that the JSON form carries.
    if (!json) {
      Out(TabLine({time, QString::number(e.DeviceId), e.DoorName, e.Direction, e.UserId, e.UserName,
                   e.CardNo, e.Description, EventKindKey(e.Kind)}));
      return;
    }
    const QJsonObject line{{QStringLiteral("time"), time},
                           {QStringLiteral("device"), e.DeviceId},
                           {QStringLiteral("door"), e.DoorName},
                           {QStringLiteral("direction"), e.Direction},
                           {QStringLiteral("uid"), e.UserId},
                           {QStringLiteral("user"), e.UserName},
                           {QStringLiteral("card"), e.CardNo},
                           {QStringLiteral("description"), e.Description},
                           {QStringLiteral("kind"), EventKindKey(e.Kind)},
                           {QStringLiteral("type"), e.RecordType},
                           {QStringLiteral("record"), e.Record}};
    // Compact JSON stays on one line, so each event is one line of output.
    Out(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
  }

 private:
  const std::vector<TMonitorDoor>& doors;
  bool json;
  TNoProgress progress;
};

// The health command's host: status changes to standard error; stops after the rounds asked
// for, or at Ctrl-C.
class THealthConsole : public TMonitorConsole {
 public:
  THealthConsole(const std::vector<TMonitorDoor>& doors, const TMonitorEngine*& engine, int rounds)
      : TMonitorConsole(doors, false), engine(engine), rounds(rounds) {}
  // engine is null until the engine is built, so until then only Ctrl-C stops the run.
  bool StopRequested() override {
    return TCommand::Interrupted() || (engine && engine->Rounds() >= rounds);
  }
  // Events are ignored; health reports only the figures the engine gathers.
  void EventSeen(const TMonitorEvent&) override {}

 private:
  // A reference to the caller's pointer, so the host sees the engine once the caller assigns it
  // after construction.
  const TMonitorEngine*& engine;
  int rounds;
};

}  // namespace

bool MonitorDoors(const QList<int>& devices, const QString& noDoor,
                  std::vector<TMonitorDoor>& doors) {
  QSet<int> found;
  // Every existing device number is recorded. A door is kept when no device was named or when its
  // number was named, and the kept doors follow the order of GetDoors(), not the order of
  // --device.
  for (const TDoor& door : TDoorOp().GetDoors()) {
    found.insert(door.DeviceId);
    if (devices.isEmpty() || devices.contains(door.DeviceId))
      doors.push_back({door.DeviceId, door.Did, door.DName, door.DGrpId});
  }
  // Only after the full scan can a named number be known to have no door; the first such number is
  // reported and fails the call.
  for (const int device : devices) {
    if (!found.contains(device)) {
      Err(noDoor.arg(device));
      return false;
    }
  }
  return true;
}

TMonitorCommand::TMonitorCommand()
    : TCommand("monitor", "gatewarden-cli monitor [--device N]... [--json] [--collect MINUTES]") {
  AddDeviceOption();
  AddFlag(QStringLiteral("json"));
  AddValue(QStringLiteral("collect"), QStringLiteral("MINUTES"),
           [](const QString& text) { return IsWholeNumber(text, 0, 1440); });
  TalkToControllers();
  messageStream = stderr;  // standard output carries the events only
}

QString TMonitorCommand::HelpBody() const {
  return _("Shows the doors' events as they happen: polls the current record of every door "
           "(--device N, repeatable: the doors with these device numbers) in turn and prints "
           "one line per event until Ctrl-C: time, device number, door, direction, UID, user, "
           "card, description and kind (valid, refused, unknown, alarm, door), tab-separated, "
           "or one JSON object per line with --json. --collect MINUTES collects every door's "
           "stored records into the archive that often (0, the default: never).") +
         QStringLiteral("\n\n") +
         _("A door that stops answering, and one that answers again, is named on standard "
           "error. Exit code 130 after Ctrl-C; 2 when the serial port cannot be opened or a "
           "device number has no door; 64 for wrong arguments.") +
         QLatin1Char('\n');
}

QString TMonitorCommand::BadArgument(const QString& argument) const {
  return _("monitor: unknown or incomplete argument '%1'").arg(argument);
}

int TMonitorCommand::TakeArguments(const QCommandLineParser& parser) {
  devices = Devices(parser);
  json = parser.isSet(QStringLiteral("json"));
  // An unset --collect gives an empty value, which is read as 0: no collection.
  collectMinutes = parser.value(QStringLiteral("collect")).toInt();
  return kOk;
}

QString TMonitorCommand::StopNote() const {
  return _("Stopping the monitor (Ctrl-C again ends at once).");
}

int TMonitorCommand::Run() {
  std::vector<TMonitorDoor> doors;
  if (!MonitorDoors(devices, _("monitor: no door has the device number %1"), doors))
    return kPortOrSetup;
  TMonitorConsole host(doors, json);
  TMonitorEngine engine(host, host, doors, {collectMinutes, 60});
  // A false result from the engine counts as a port or setup failure, which is exit code 2.
  if (!engine.Run()) return kPortOrSetup;
  return kInterrupted;  // the monitor ends only at Ctrl-C
}

THealthCommand::THealthCommand()
    : TCommand("health", "gatewarden-cli health [--device N]... [--rounds N]") {
  AddDeviceOption();
  AddValue(QStringLiteral("rounds"), QStringLiteral("N"),
           [](const QString& text) { return IsWholeNumber(text, 1, 100000); });
  TalkToControllers();
  messageStream = stderr;
}

QString THealthCommand::HelpBody() const {
  return _("Polls every door (--device N, repeatable: the doors with these device numbers) for "
           "a few rounds (--rounds N, 3 by default) as the monitor does, then prints the health "
           "of the line per door after a header line, tab-separated: device number, door, "
           "answered and unanswered exchanges, retries, mean and worst reply time in ms, time "
           "of the last answer, records waiting in the controller, time since the last "
           "collection.") +
         QStringLiteral("\n\n") +
         _("Exit code 0 when every door answered in the last round; 1 when one did not; 2 when "
           "the serial port cannot be opened or a device number has no door; 130 after Ctrl-C.") +
         QLatin1Char('\n');
}

QString THealthCommand::BadArgument(const QString& argument) const {
  return _("health: unknown or incomplete argument '%1'").arg(argument);
}

int THealthCommand::TakeArguments(const QCommandLineParser& parser) {
  devices = Devices(parser);
  if (parser.isSet(QStringLiteral("rounds")))
    rounds = parser.value(QStringLiteral("rounds")).toInt();
  return kOk;
}

int THealthCommand::Run() {
  std::vector<TMonitorDoor> doors;
  if (!MonitorDoors(devices, _("health: no door has the device number %1"), doors))
    return kPortOrSetup;
  const TMonitorEngine* running = nullptr;
  THealthConsole host(doors, running, rounds);
  TMonitorEngine engine(host, host, doors, {0, 3600});
  // This must happen before Run, or StopRequested would never see the round count and only Ctrl-C
  // would end the run.
  running = &engine;
  if (!engine.Run()) return kPortOrSetup;
  // After Ctrl-C no table is printed, even for rounds already polled.
  if (Interrupted()) return kInterrupted;
  QStringList header{_("Device Number"), _("Door Name")};
  for (const QString& column : HealthColumns()) header << _(column);
  Out(TabLine(header));
  bool allAnswered = true;
  // Taken once, so every row's time since the last answer and since the last collection is
  // measured against the same moment.
  const QDateTime now = Now();
  for (size_t row = 0; row < doors.size(); ++row) {
    // Health() is indexed like doors, the vector the engine was given.
    const TDoorHealth& h = engine.Health()[row];
    // Any door marked Silent makes the exit code 1.
    if (h.Silent) allAnswered = false;
    Out(TabLine(QStringList{QString::number(doors[row].DeviceId), doors[row].DoorName} +
                HealthCells(h, now)));
  }
  return allAnswered ? kOk : kFailed;
}
