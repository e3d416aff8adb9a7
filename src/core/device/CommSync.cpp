#include "device/CommSync.h"

#include <QDir>
#include <QThread>
#include <algorithm>
#include <functional>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "data/bll_Tool.h"
#include "device/CommVerify.h"
#include "device/SyncChanges.h"
#include "model/bll_IOPort.h"
#include "model/bll_RegUser.h"
#include "model/bll_limit.h"

namespace {

// Collection loop: a record whose retries are used up is given up after this many reads.
constexpr int kLastAttempt = 6;
// More unanswered commands than this end a phase.
constexpr int kUnansweredLimit = 3;

// How the error log names a door: "device 3 (Front)".
QString LoggedDoor(const TSyncRow& door) {
  return QStringLiteral("device ") + QString::number(door.DeviceId) + QStringLiteral(" (") +
         door.DoorName + QLatin1Char(')');
}

// The first line of an error message: SQLite's own text, without the statement after it.
QString FirstLine(const char* what) {
  return QString::fromUtf8(what).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QTime TimeOfDay(const QString& text) {
  QTime t = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
  if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("HH:mm"));
  return t;
}

// One command of a parameter phase: the record's id (ports: the port number), how the error
// log names the record, everything the command sends (to compare with what the controller
// holds), and how to send it.
struct TPhaseCommand {
  int id = 0;
  QString record;
  QString content;
  std::function<int()> send;
};

// What a parameter phase shows and how the error log names its commands.
struct TPhaseTexts {
  QString clean, set, success, failure;
  QString clearCommand, setCommand;
};

// How a parameter phase talks to the controller: clearing the kind, deleting one record.
struct TPhaseDevice {
  TRuleKind kind;
  std::function<int()> clear;
  std::function<int(int)> deleteOne;
  QString deleteCommand;  // how the error log names the deletion of one record
};

// The collection ended at a record the controller would not deliver again: it stays there for
// the next run, and nothing after it was read.
constexpr int kRecordHeldBack = 106;
// The collection ended because the serial port closed under it (the line hung up, the adapter
// was unplugged): every later read would fail at once.
constexpr int kPortClosed = 107;

class TSyncRun {
 public:
  TSyncRun(IDeviceLoopHost& host, const TSyncOptions& options, TSyncOutcome& outcome)
      : host(host), options(options), outcome(outcome), port(CurrentComPort) {}

  // The steps for one ticked row.
  void SyncDoor(int row, const TSyncRow& door);
  // Before a door: a port that closed during an earlier door is opened again, once per run.
  // False when it stays closed (the door's row says so).
  bool PortReady(int row);
  // The collection step alone.
  void CollectOnly(int row, const TSyncRow& door) {
    currentRow = row;
    Collect(door);
  }

 private:
  void Status(const QString& text) { host.DoorStatus(currentRow, text); }
  // Shows a failed step and keeps it for the door's last status, which stays on screen.
  void Failure(const QString& text) {
    outcome.AnyFailure = true;
    doorFailures << text;
    Status(text);
  }
  // One line of the error log. A log that cannot be written never ends the run: the first
  // failure is shown once in the door's status, and the run goes on without the line.
  void Log(const QString& line);
  // One line of the error log for a command the controller did not carry out.
  void LogCommandFailure(const TSyncRow& door, const QString& command, const QString& record,
                         int result);
  void Collect(const TSyncRow& door);
  int CollectionLoop(const TSyncRow& door);
  bool StoreRecord(const QString& record, int doorKey);
  bool SetClock(int device);
  bool UserPhase(const TSyncRow& door, TDoorChanges& changes);
  void CheckChanges(const TSyncRow& door, TDoorChanges& changes);
  void VerifyDeletions(const TSyncRow& door);
  bool ParameterPhase(const TSyncRow& door, TDoorChanges& changes, const TPhaseTexts& texts,
                      const TPhaseDevice& device,
                      const std::function<std::vector<TPhaseCommand>()>& load, bool idLimited);
  void SendRuleChanges(const TSyncRow& door, TDoorChanges& changes, const TPhaseTexts& texts,
                       const TPhaseDevice& device, const std::vector<TPhaseCommand>& commands,
                       bool& allCarriedOut);
  void ParameterPhases(const TSyncRow& door, TDoorChanges& changes);

  IDeviceLoopHost& host;
  const TSyncOptions& options;
  TSyncOutcome& outcome;
  const int port;
  int currentRow = 0;
  QStringList doorFailures;  // the failed steps of the current door
  bool logFailureShown = false;
  bool reopenTried = false;
  TToolOp archive;
};

void TSyncRun::Log(const QString& line) {
  try {
    WriteErrorLog(line);
  } catch (const std::exception& e) {
    if (logFailureShown) return;
    logFailureShown = true;
    Status(_("The error log cannot be written: %1").arg(QString::fromUtf8(e.what())));
  }
}

void TSyncRun::LogCommandFailure(const TSyncRow& door, const QString& command,
                                 const QString& record, int result) {
  Log(QStringLiteral("Sync failure: ") + LoggedDoor(door) + QStringLiteral(", ") + command +
      QStringLiteral(" of ") + record + QStringLiteral(", result ") + QString::number(result));
}

bool TSyncRun::PortReady(int row) {
  if (IsPortOpen(port)) return true;
  if (!reopenTried) {
    reopenTried = true;
    OpenPort(port);
    if (IsPortOpen(port)) return true;
  }
  currentRow = row;
  outcome.AnyFailure = true;
  Status(_("The serial port has closed and cannot be opened again."));
  return false;
}

void TSyncRun::SyncDoor(int row, const TSyncRow& door) {
  currentRow = row;
  doorFailures.clear();
  if (MjTestOnline(port, door.DeviceId) != 0) {
    Status(_("Off-Line"));
    outcome.AnyOffline = true;
    return;
  }
  Status(_("On-Line"));
  outcome.SomeOnline = true;

  if (options.Collect) Collect(door);
  if (!IsPortOpen(port)) {
    // Nothing more can reach this controller; the next door opens the port again.
    if (doorFailures.isEmpty()) Failure(_("The serial port has closed."));
    Status(_("Sync operation Finish, but failed: %1").arg(doorFailures.join(QStringLiteral("; "))));
    return;
  }

  Status(_("Setting datetime..."));
  if (SetClock(door.DeviceId))
    Status(_("Set datetime success."));
  else
    Failure(_("Set datetime failure."));

  TDoorChanges changes(port, door, options.Full);
  if (options.Users || options.Params) {
    changes.Decide(options.Users, options.Params);
    if (changes.AnyFull()) Status(_("Full rewrite: %1").arg(changes.FullReason()));
  }
  if (options.Users) {
    // A phase that did not get through (stopped, unanswered) is not checked: the next run is.
    if (UserPhase(door, changes)) {
      Status(_("Regist user success"));
      if (!changes.UsersFull()) CheckChanges(door, changes);
    } else {
      Failure(_("Regist user failure"));
    }
  }
  if (options.Verify) VerifyDeletions(door);
  if (options.Params) ParameterPhases(door, changes);
  if (options.Users || options.Params) Status(changes.Summary());
  // The last status is the one left in the door's row: it must not hide a failed step.
  if (doorFailures.isEmpty())
    Status(_("Sync operation Finish"));
  else
    Status(_("Sync operation Finish, but failed: %1").arg(doorFailures.join(QStringLiteral("; "))));
}

// The deletions the controller has just confirmed are read back at once; one still there is
// queued again and makes the door's run a failure.
void TSyncRun::VerifyDeletions(const TSyncRow& door) {
  try {
    std::vector<TVerifyFinding> findings;
    const TVerifyDoorResult result =
        TCommVerifyEngine(host).VerifyDoor(currentRow, door, false, findings);
    if (result.Clean())
      Status(VerifySummary(result));
    else
      Failure(VerifySummary(result));
  } catch (const std::exception&) {
    Failure(_("Verify operation failure."));
  }
}

// A collection that fails (a record that cannot be stored, a month file that cannot be
// opened) ends this door's collection only: its other phases and the other doors still run.
void TSyncRun::Collect(const TSyncRow& door) {
  int count = 0;
  if (MjGetRecordCount(port, door.DeviceId, count) != 0) return;  // no collection, silently
  try {
    archive.OpenSnapshot();
    host.Progress().SetPosition(0);
    if (count > 0) {
      host.Progress().SetRange(0, count - 1);
      Status(_("Collecting record ..."));
      const int result = CollectionLoop(door);
      // Only a collection that reached the end says it is complete.
      if (result == 8 || result == 105) {
        Status(_("Complete collecting"));
        Status(_("Collection is complete."));
      } else if (result == 100) {
        Status(_("Collection has been interrupted"));
      } else if (result == kPortClosed) {
        Failure(_("Collection ended: the serial port has closed."));
      } else {
        Failure(_("Collection error,please check the device"));
      }
    } else {
      Status(_("On-line,but no record."));
    }
  } catch (const std::exception& e) {
    const QString problem = FirstLine(e.what());
    Log(QStringLiteral("Collection ends: ") + LoggedDoor(door) + QStringLiteral(": ") + problem);
    Failure(_("Collection error: %1").arg(problem));
  }
  try {
    archive.CloseSnapshot();
  } catch (const std::exception& e) {
    Log(QStringLiteral("Collection of ") + LoggedDoor(door) +
        QStringLiteral(": the month files cannot be detached: ") + FirstLine(e.what()));
  }
}

// The first read of a run and every retry read the current record again ("067"); the first
// read of every later pass moves on ("066"). Only a "066" answered with "no more records" ends
// the run normally: the first "067" of a run is not trusted with that answer. Each record is
// durable once stored, before the next "066" moves the controller past it.
int TSyncRun::CollectionLoop(const TSyncRow& door) {
  QString record;
  QString reply;      // the reply frame of the latest read, empty when nothing came
  QString lastReply;  // the latest reply frame that came at all
  int passes = 0;
  int result = 0;
  int attempt = 1;
  const QString where = LoggedDoor(door) + QStringLiteral(", record ");
  for (;;) {
    if (host.StopRequested() && host.Ask(_("Collecting record. Do you stop collecting?"))) {
      return 100;
    }
    ++passes;
    host.Progress().SetPosition(passes);
    bool stored = true;
    bool retry = false;  // a read of this pass after its first
    lastReply.clear();
    for (;;) {
      host.Progress().Repaint();
      host.ProcessMessages();
      if (attempt > 0) QThread::msleep(static_cast<unsigned long>(attempt) * 50);
      result = MjReadRecord(port, door.DeviceId, attempt > 0, record, &reply);
      if (!reply.isEmpty()) lastReply = reply;
      if (result == 1) {
        Log(QStringLiteral("Collection ends: ") + where + QString::number(passes) +
            QStringLiteral(": the serial port has closed"));
        return kPortClosed;
      }
      if (result == 0) {
        stored = StoreRecord(record, door.DoorKey);
        if (!stored) {
          Log(QStringLiteral("Collection ends: ") + where + QString::number(passes) +
              QStringLiteral(" cannot be read or stored: ") + record);
        }
      } else if (result == 8 && retry) {
        // The record the last read failed on was not stored: moving on with "066" would
        // skip it. It stays on the controller for the next run.
        Log(QStringLiteral("Collection ends: ") + where + QString::number(passes) +
            QStringLiteral(" was refused when read again (result 8), last reply: ") + lastReply);
        return kRecordHeldBack;
      } else if ((result == 8 || result == 105) && attempt > 0) {
        result = 0;  // nothing to store; the next pass asks for the next record
        stored = true;
      }
      ++attempt;
      retry = true;
      if (result == 0 || result == 8 || result == 105 || attempt > kLastAttempt) break;
    }
    if (!stored) return result;
    if (attempt > kLastAttempt && result == 3) return result;
    if (attempt > kLastAttempt && result != 0) {
      Log(QStringLiteral("Operation error, retry too much: ") + where + QString::number(passes) +
          QStringLiteral(", result ") + QString::number(result) + QStringLiteral(", last reply: ") +
          (lastReply.isEmpty() ? QStringLiteral("none") : lastReply));
      result = 0;  // the record is given up; the run moves on
    }
    attempt = 0;
    if (result != 0) return result;
  }
}

bool TSyncRun::StoreRecord(const QString& record, int doorKey) {
  TMjRecord f;
  const int parsed = MjParseRecord(record, f);
  if (parsed != 0 && parsed != 14) return false;
  bool stored = false;
  try {
    stored =
        archive.AddRecord(f.RecordType, f.UserId, f.CardNo, FormatDateTimeText(f.Time), doorKey,
                          f.InFlag ? 0 : 1, f.CardType, f.PassType, f.WarnType, f.EventSrc);
  } catch (const std::exception& e) {
    // Nothing of the record is stored; the operator needs to know which file failed.
    throw EDatabaseError(
        QDir::toNativeSeparators(TToolOp::MonthFileName(TToolOp::MonthSchema(f.Time.date()))) +
        QStringLiteral(": ") + FirstLine(e.what()));
  }
  if (stored) ++outcome.RecordsStored;
  return stored;
}

bool TSyncRun::SetClock(int device) {
  const QDateTime now = Now();
  const QDate d = now.date();
  const QTime t = now.time();
  return MjSetDateTime(port, device, d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                       d.dayOfWeek()) == 0;  // Monday 1 .. Sunday 7
}

// A revocation still queued, or an entry the controller did not answer for, makes the phase a
// failure: the controller may still open the door for someone it should not, or not yet for
// someone it should.
bool TSyncRun::UserPhase(const TSyncRow& door, TDoorChanges& changes) {
  try {
    TRegUserOperater regs;
    regs.QueueExpiredDeletes(door.DoorKey);
    const std::vector<TControllerEntry> entries =
        changes.PlanUsers(regs.GetValidDoorRegs(door.DoorKey), regs);
    Status(_("Clean invalid user data..."));
    const bool deletionsSent = changes.SendDeletions(regs, host.Progress());
    Status(_("Registing user..."));
    if (entries.empty()) return deletionsSent;
    host.Progress().SetRange(0, static_cast<int>(entries.size()) - 1);
    host.Progress().SetPosition(0);
    int unanswered = 0;
    bool refused = false;  // any command not carried out, unanswered ones included
    bool stopped = false;
    QStringList written;  // entries the controller confirmed storing ("UID|entry card")
    for (size_t k = 0; k < entries.size(); ++k) {
      host.Progress().Repaint();
      host.ProcessMessages();
      if (unanswered > kUnansweredLimit ||
          (host.StopRequested() && host.Ask(_("Registing user. Do you stop Registing?")))) {
        stopped = true;
        break;
      }
      host.Progress().SetPosition(static_cast<int>(k));
      const TControllerEntry& entry = entries[k];
      const int result = MjAddUser(port, door.DeviceId, QStringLiteral("01"), entry.GroupField,
                                   entry.Password, entry.Card, entry.UID);
      if (result == 3) ++unanswered;
      if (result == 0) {
        changes.EntryWritten(entry);
        written << entry.UID + QLatin1Char('|') + entry.Card;
      } else {
        // An entry the controller refused is not stored there: no success for the phase.
        refused = true;
        LogCommandFailure(
            door, QStringLiteral("MjAddUser"),
            QStringLiteral("card ") + entry.Card + QStringLiteral(" UID ") + entry.UID, result);
      }
    }
    changes.Flush();
    TRevocationOp().CloseRegranted(door.DeviceId, written);
    return !stopped && deletionsSent && !refused;
  } catch (const std::exception& e) {
    HintBox(_("Exception: ") + QString::fromUtf8(e.what()));
    return false;
  }
}

// A changes-only user phase trusts what the controller confirmed earlier: a sample read back
// shows whether it still holds it. When it does not, the door is rewritten in full at once.
void TSyncRun::CheckChanges(const TSyncRow& door, TDoorChanges& changes) {
  QString doubt;
  try {
    doubt = changes.CheckSample();
  } catch (const std::exception& e) {
    doubt = QString::fromUtf8(e.what());
  }
  if (doubt.isEmpty()) return;
  WriteErrorLog(QStringLiteral("Sync: ") + LoggedDoor(door) +
                QStringLiteral(" rewritten in full, the check failed: ") + doubt);
  changes.FallBack(doubt);
  Status(_("Full rewrite: %1").arg(doubt));
  if (UserPhase(door, changes))
    Status(_("Regist user success"));
  else
    Failure(_("Regist user failure"));
}

bool TSyncRun::ParameterPhase(const TSyncRow& door, TDoorChanges& changes, const TPhaseTexts& texts,
                              const TPhaseDevice& device,
                              const std::function<std::vector<TPhaseCommand>()>& load,
                              bool idLimited) {
  bool clearConfirmed = true;
  bool allCarriedOut = true;
  try {
    std::vector<TPhaseCommand> commands = load();
    if (idLimited) {  // the controller holds ids 1..99
      commands.erase(std::remove_if(commands.begin(), commands.end(),
                                    [](const TPhaseCommand& c) { return c.id >= 100; }),
                     commands.end());
    }
    if (changes.RulesFull()) {
      Status(texts.clean);
      // An unconfirmed clear may have left rules the operator deleted: the records are still
      // written, but the phase is no success.
      const int cleared = device.clear();
      changes.KindCleared(device.kind, cleared == 0);
      if (cleared != 0) {
        clearConfirmed = false;
        LogCommandFailure(door, texts.clearCommand, QStringLiteral("all records"), cleared);
      }
    }
    Status(texts.set);
    SendRuleChanges(door, changes, texts, device, commands, allCarriedOut);
  } catch (const std::exception& e) {
    allCarriedOut = false;
    Log(QStringLiteral("Sync failure: ") + LoggedDoor(door) + QStringLiteral(", ") +
        texts.setCommand + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
  const bool ok = clearConfirmed && allCarriedOut;
  if (ok) {
    Status(texts.success);
  } else {
    Failure(clearConfirmed ? texts.failure
                           : texts.failure + QStringLiteral(": ") +
                                 _("the controller did not confirm clearing its old data"));
  }
  return ok;
}

// Deletes the records of the kind the controller holds and no longer needs (changes only),
// then writes those that differ from what it holds (all of them in a full rewrite).
void TSyncRun::SendRuleChanges(const TSyncRow& door, TDoorChanges& changes,
                               const TPhaseTexts& texts, const TPhaseDevice& device,
                               const std::vector<TPhaseCommand>& commands, bool& allCarriedOut) {
  const std::map<int, TControllerRule> held = changes.HeldRules(device.kind);
  std::vector<int> stale;
  if (!changes.RulesFull()) {
    for (const auto& [id, rule] : held) {
      const bool needed = std::any_of(commands.begin(), commands.end(),
                                      [id = id](const TPhaseCommand& c) { return c.id == id; });
      if (!needed) stale.push_back(id);
    }
  }
  std::vector<const TPhaseCommand*> writes;
  for (const TPhaseCommand& command : commands) {
    if (changes.RuleDiffers(held, {command.id, command.content})) writes.push_back(&command);
  }
  const int total = static_cast<int>(stale.size() + writes.size());
  if (total > 0) {
    host.Progress().SetRange(0, total - 1);
    host.Progress().SetPosition(0);
  }
  int unanswered = 0;
  int position = 0;
  for (const int id : stale) {
    host.ProcessMessages();
    if (unanswered > kUnansweredLimit) return;
    host.Progress().SetPosition(position++);
    const int result = device.deleteOne(id);
    if (result == 3) ++unanswered;
    if (result == 0) {
      changes.RuleDeleted(device.kind, id);
    } else {
      allCarriedOut = false;
      LogCommandFailure(door, device.deleteCommand, QString::number(id), result);
    }
  }
  for (const TPhaseCommand* command : writes) {
    host.ProcessMessages();
    if (unanswered > kUnansweredLimit) {
      allCarriedOut = false;
      return;
    }
    host.Progress().SetPosition(position++);
    // A refusal or a missing answer: the record is not stored in the controller.
    const int result = command->send();
    if (result == 3) ++unanswered;
    changes.RuleWritten(device.kind, {command->id, command->content}, result == 0);
    if (result != 0) {
      allCarriedOut = false;
      LogCommandFailure(door, texts.setCommand, command->record, result);
    }
  }
}

void TSyncRun::ParameterPhases(const TSyncRow& door, TDoorChanges& changes) {
  const int dev = door.DeviceId;
  const QString devText = QString::number(dev);
  IProgress& progress = host.Progress();
  auto report = [&](bool ok) {
    if (!ok) outcome.AnyFailure = true;
  };
  auto named = [](const char* kind, int id) {
    return QLatin1String(kind) + QLatin1Char(' ') + QString::number(id);
  };
  changes.BeginRules();

  TTimeZoneOp zones;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid time zone data..."), _("Setting time zone..."), _("Set time zone success"),
       _("Set time zone failure"), QStringLiteral("MjDeleteTimeZone(255)"),
       QStringLiteral("MjSetTimeZone")},
      {TRuleKind::TimeZone, [&] { return zones.ClearDevice(port, devText, progress); },
       [&](int id) { return MjDeleteTimeZone(port, dev, id); }, QStringLiteral("MjDeleteTimeZone")},
      [&] {
        std::vector<TTimeZone> records;
        zones.GetAll(records);
        std::vector<TPhaseCommand> commands;
        for (const TTimeZone& z : records) {
          std::array<QTime, 5> begin;
          std::array<int, 5> mode;
          QString record = named("time zone", z.ZoneId);
          for (int k = 0; k < 5; ++k) {
            begin[k] = TimeOfDay(z.Slots[k].Bgn);
            mode[k] = z.Slots[k].Flow - 1;
            if (!begin[k].isValid()) {
              record += QStringLiteral(", begin ") + QString::number(k + 1) +
                        QStringLiteral(" is no time: '") + z.Slots[k].Bgn + QLatin1Char('\'');
            }
          }
          commands.push_back({z.ZoneId, record, Content(begin, mode),
                              [=] { return MjSetTimeZone(port, dev, z.ZoneId, begin, mode); }});
        }
        return commands;
      },
      true));

  TWeekSchemeOp weeks;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid week plan data..."), _("Setting week plan..."), _("Set week plan success"),
       _("Set week plan failure"), QStringLiteral("MjDeleteWeekScheme(255)"),
       QStringLiteral("MjSetWeekScheme")},
      {TRuleKind::WeekPlan, [&] { return weeks.ClearDevice(port, devText, progress); },
       [&](int id) { return MjDeleteWeekScheme(port, dev, id); },
       QStringLiteral("MjDeleteWeekScheme")},
      [&] {
        std::vector<TWeekScheme> records;
        weeks.GetAll(records);
        std::vector<TPhaseCommand> commands;
        for (const TWeekScheme& w : records) {
          commands.push_back({w.WkSchemeId, named("week plan", w.WkSchemeId), Content(w.Wk),
                              [=] { return MjSetWeekScheme(port, dev, w.WkSchemeId, w.Wk); }});
        }
        return commands;
      },
      true));

  THolidayOp holidays;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid holiday data..."), _("Setting holiday..."), _("Setting holiday success"),
       _("Setting holiday failure"), QStringLiteral("MjDeleteHoliday(255)"),
       QStringLiteral("MjSetHoliday")},
      {TRuleKind::Holiday, [&] { return holidays.ClearDevice(port, devText, progress); },
       [&](int id) { return MjDeleteHoliday(port, dev, id); }, QStringLiteral("MjDeleteHoliday")},
      [&] {
        std::vector<THoliday> records;
        holidays.GetAll(records);
        std::vector<TPhaseCommand> commands;
        for (const THoliday& h : records) {
          const QDate b = h.HolidayBgn.date();
          const QDate e = h.HolidayEnd.date();
          commands.push_back(
              {h.HolidayId, named("holiday", h.HolidayId),
               Content(h.ZoneId, b.year(), b.month(), b.day(), e.year(), e.month(), e.day()), [=] {
                 return MjSetHoliday(port, dev, h.HolidayId, h.ZoneId, b.year(), b.month(), b.day(),
                                     e.year(), e.month(), e.day());
               }});
        }
        return commands;
      },
      true));

  Status(_("Setting holiday plan..."));
  THolidayPlanOp plans;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid holiday plan data..."), _("Setting holiday plan..."),
       _("Set holiday plan success"), _("Set holiday plan failure"),
       QStringLiteral("MjDeleteHolidayPlan(255)"), QStringLiteral("MjSetHolidayPlan")},
      {TRuleKind::HolidayPlan, [&] { return plans.ClearDevice(port, devText, progress); },
       [&](int id) { return MjDeleteHolidayPlan(port, dev, id); },
       QStringLiteral("MjDeleteHolidayPlan")},
      [&] {
        std::vector<THolidayPlan> records;
        plans.GetAll(records);
        std::vector<TPhaseCommand> commands;
        for (const THolidayPlan& p : records) {
          commands.push_back(
              {p.HolidayPlanId, named("holiday plan", p.HolidayPlanId), Content(p.HolidayId),
               [=] { return MjSetHolidayPlan(port, dev, p.HolidayPlanId, p.HolidayId); }});
        }
        return commands;
      },
      true));

  Status(_("Setting group..."));
  TControlGroupOp groups;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid group data..."), _("Setting group data..."), _("Set group success"),
       _("Set group failure"), QStringLiteral("MjDeleteControlGroup(255)"),
       QStringLiteral("MjSetControlGroup")},
      {TRuleKind::ControlGroup, [&] { return groups.ClearDevice(port, devText, progress); },
       [&](int id) { return MjDeleteControlGroup(port, dev, id); },
       QStringLiteral("MjDeleteControlGroup")},
      [&] {
        std::vector<TControlGroup> records;
        groups.GetAll(records);
        std::vector<TPhaseCommand> commands;
        for (const TControlGroup& g : records) {
          const bool enabled = g.HldPlanEnabled.startsWith(QLatin1Char('1'));
          const int plan = (!enabled && g.HolidayPlanId > 99) ? 1 : g.HolidayPlanId;
          commands.push_back({g.CGrpId, named("control group", g.CGrpId),
                              Content(g.WkSchemeId, enabled, plan), [=] {
                                return MjSetControlGroup(port, dev, g.CGrpId, g.WkSchemeId, enabled,
                                                         plan);
                              }});
        }
        return commands;
      },
      true));

  Status(_("Setting input port..."));
  TInPortOperater inPorts;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid input port data..."), _("Setting input port..."),
       _("Set input port success"), _("Set input port failure"),
       QStringLiteral("MjClearInPort(1..3)"), QStringLiteral("MjSetInPort")},
      {TRuleKind::InPort, [&] { return inPorts.ClearDeviceInPorts(port, devText, progress); },
       [&](int id) { return MjClearInPort(port, dev, id); }, QStringLiteral("MjClearInPort")},
      [&] {
        std::vector<TPhaseCommand> commands;
        for (const TInPort& p : inPorts.LoadInPorts(door.DoorKey)) {
          const QTime begin = TimeOfDay(p.Bgntime);
          const QTime end = TimeOfDay(p.Endtime);
          QString record = named("input port", p.Portnum);
          if (!begin.isValid() || !end.isValid()) {
            record += QStringLiteral(", valid times are no times: '") + p.Bgntime +
                      QStringLiteral("' to '") + p.Endtime + QLatin1Char('\'');
          }
          commands.push_back({p.Portnum, record,
                              Content(p.Fncid, p.Isenable == QLatin1String("1"),
                                      p.Ishigh == QLatin1String("1"), begin, end),
                              [=] {
                                return MjSetInPort(port, dev, p.Portnum, p.Fncid,
                                                   p.Isenable == QLatin1String("1"),
                                                   p.Ishigh == QLatin1String("1"), begin, end);
                              }});
        }
        return commands;
      },
      false));

  Status(_("Setting output port..."));
  TOutPortOperater outPorts;
  report(ParameterPhase(
      door, changes,
      {_("Clean invalid output port data..."), _("Setting output port..."),
       _("Set output port success"), _("Set output port failure"),
       QStringLiteral("MjClearOutPort(1..3)"), QStringLiteral("MjSetOutPort")},
      {TRuleKind::OutPort, [&] { return outPorts.ClearDeviceOutPorts(port, devText, progress); },
       [&](int id) { return MjClearOutPort(port, dev, id); }, QStringLiteral("MjClearOutPort")},
      [&] {
        std::vector<TPhaseCommand> commands;
        for (const TOutPort& p : outPorts.LoadOutPorts(door.DoorKey)) {
          commands.push_back(
              {p.Portnum, named("output port", p.Portnum), Content(p.Fncid, p.delaytime),
               [=] { return MjSetOutPort(port, dev, p.Portnum, p.Fncid, p.delaytime); }});
        }
        return commands;
      },
      false));
  changes.EndRules();
}

// The run's queue deletions are its own while this lives (see TControllerStateOp).
class TOwnRun {
 public:
  TOwnRun() { TControllerStateOp::BeginOwnRun(); }
  ~TOwnRun() {
    try {
      TControllerStateOp::EndOwnRun();
    } catch (const std::exception&) {
      // Left set, the mark makes every door's state unknown to the next run: safe.
    }
  }
  TOwnRun(const TOwnRun&) = delete;
  TOwnRun& operator=(const TOwnRun&) = delete;
};

}  // namespace

int TCommSyncEngine::CollectRecords(int row, const TSyncRow& door) {
  TSyncOutcome outcome;
  const TSyncOptions options;
  TSyncRun run(host, options, outcome);
  run.CollectOnly(row, door);
  return outcome.RecordsStored;
}

TSyncOutcome TCommSyncEngine::Run(const std::vector<TSyncRow>& rows, const TSyncOptions& options) {
  TSyncOutcome outcome;
  try {
    if (!IsPortOpen(CurrentComPort)) OpenPort(CurrentComPort);
    if (!IsPortOpen(CurrentComPort)) {
      HintBox(PortOpenFailure(CurrentComPort, _("The current serial port (COM") +
                                                  QString::number(CurrentComPort) +
                                                  _(") can not be opened.")));
      return outcome;
    }
    outcome.PortOpened = true;
    TOwnRun ownRun;
    TSyncRun run(host, options, outcome);
    host.StopRequested();  // an earlier press does not count
    for (size_t row = 0; row < rows.size(); ++row) {
      const TSyncRow& door = rows[row];
      if (host.StopRequested() &&
          host.Ask(_("Setting ") + door.DoorName + _(". Do you stop Setting?"))) {
        outcome.Stopped = true;
        return outcome;
      }
      host.DoorStatus(static_cast<int>(row), QString());
      if (!door.Ticked) continue;
      if (!run.PortReady(static_cast<int>(row))) continue;
      run.SyncDoor(static_cast<int>(row), door);
    }
    TRegUserOperater().PurgeWaitingDeletes();
    TControllerStateOp().PurgeDoorsGone();
    if (outcome.SomeOnline) HintBox(_("Sync operation Finish"));
  } catch (const std::exception& e) {
    outcome.Failed = true;
    HintBox(_("Sync operation failure.") + QString::fromUtf8(e.what()));
  }
  return outcome;
}
