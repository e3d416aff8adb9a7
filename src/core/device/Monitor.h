// The live monitor of the doors: polls the current record ("065") of each chosen door in turn,
// turns every record into an event with the names of the database and the description of the
// record report, keeps the health of the line per door, and every N minutes collects the
// doors' stored records into the archive with the collection of the synchronisation (the
// monitor only shows; the collection stores, so every record is stored once). The window, the
// command-line tool, the tests and the benchmarks drive it through IDeviceLoopHost and hear of
// events through IMonitorSink; it runs on the caller's thread, one exchange per PollNext.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "device/DeviceLoopHost.h"

// One door the monitor polls.
struct TMonitorDoor {
  int DeviceId = 0;
  int DoorKey = 0;  // Door.Did
  QString DoorName;
  int DoorGroupId = 0;  // 0: ungrouped
};

// What an event is, for its colour, the filters and the alarm sound.
enum class TEventKind { Valid, Refused, UnknownCard, Alarm, DoorEvent };
constexpr int kEventKindCount = 5;

// The translated name of a kind ("Valid", "Refused", "Unknown card", "Alarm", "Door event").
QString EventKindText(TEventKind kind);
// A fixed key for scripts: "valid", "refused", "unknown", "alarm", "door".
QString EventKindKey(TEventKind kind);

struct TMonitorEvent {
  QDateTime Time;  // the record's time (the controller's clock)
  int Row = 0;     // the door's index among the monitored doors
  int DeviceId = 0;
  QString DoorName;
  int DoorGroupId = 0;
  QString Direction;  // translated "in" or "out"; empty for events without one
  QString UserId;     // the holder's UID, else the record's own when it names one
  QString UserName;   // empty when no user holds the card
  QString CardNo;
  int RecordType = 0;
  int CardType = 0;
  int WarnType = 0;
  int EventSrc = 0;
  QString Description;  // as the record report words it
  TEventKind Kind = TEventKind::DoorEvent;
  QString Record;  // the record text as read
};

// Mean reply time of a door over a short span, for the chart of the last hour.
struct TReplySample {
  QDateTime At;  // start of the span
  qint64 TotalMs = 0;
  int Count = 0;
  double MeanMs() const { return Count ? double(TotalMs) / Count : 0.0; }
};

// The health of one door's link.
struct TDoorHealth {
  int Answered = 0;    // exchanges a reply came to
  int Unanswered = 0;  // exchanges without a reply
  int Retries = 0;     // second attempts after a failed read
  qint64 TotalReplyMs = 0;
  int WorstReplyMs = 0;
  QDateTime LastAnswer;      // invalid: never
  int RecordsWaiting = -1;   // stored records the controller holds ("045"); -1: not known yet
  QDateTime LastCount;       // when RecordsWaiting was read
  QDateTime LastCollection;  // invalid: not collected since the monitor started
  bool Silent = false;       // the latest turn got no answer at all
  std::deque<TReplySample> Recent;  // one sample per span, the last hour

  double MeanReplyMs() const { return Answered ? double(TotalReplyMs) / Answered : 0.0; }
};

// The columns of the health table (catalogue keys, translated where shown) and one door's
// cells at `now`: answered, unanswered, retries, mean and worst reply time (ms), time of the
// last answer, records waiting, time since the last collection ("-" where nothing is known).
QStringList HealthColumns();
QStringList HealthCells(const TDoorHealth& health, const QDateTime& now);

class IMonitorSink {
 public:
  virtual ~IMonitorSink() = default;
  virtual void EventSeen(const TMonitorEvent& event) = 0;
  // The door of `row` has had an exchange; its health changed.
  virtual void HealthChanged(int row) { (void)row; }
};

struct TMonitorOptions {
  int CollectMinutes = 0;  // collect every N minutes; 0: never
  int CountSeconds = 60;   // ask each door for its stored records ("045") this often
};

class TMonitorEngine {
 public:
  // Spans of the reply-time chart and how far back it reaches.
  static constexpr int kSampleSeconds = 10;
  static constexpr int kChartSeconds = 3600;

  TMonitorEngine(IDeviceLoopHost& host, IMonitorSink& sink, std::vector<TMonitorDoor> doors,
                 TMonitorOptions options = {});

  // Opens the port CurrentComPort when needed and reads what the descriptions need. False,
  // after saying so (HintBox), when the port cannot be opened or the database cannot be read.
  bool Open();
  // The next door's turn: its current record (read again once when the read fails), its count
  // of stored records when that is due, and the collection of every door when that is due. A
  // silent door takes its turn only every few rounds, with one read.
  // A call made while a turn is under way (from ProcessMessages) returns at once.
  void PollNext();
  // Open, then PollNext until the host asks to stop, letting messages run between turns.
  // False when Open failed.
  bool Run();
  // Collects every door's stored records now (doors that are silent are left for later).
  void CollectNow();

  // Whether the door of `row` takes its turns (every door does at first).
  void SetPolled(int row, bool polled);
  bool Polled(int row) const { return polled[row]; }

  void SetCollectMinutes(int minutes);
  int CollectMinutes() const { return options.CollectMinutes; }
  // When the next periodic collection is due; invalid when collection is off.
  QDateTime NextCollection() const { return nextCollection; }

  const std::vector<TMonitorDoor>& Doors() const { return doors; }
  const std::vector<TDoorHealth>& Health() const { return health; }
  int Rounds() const { return rounds; }  // completed rounds over every door
  int RecordsCollected() const { return collected; }

  // The event of one record text read from the door of `row`; false for the empty record and
  // for a text that is no record. Database errors propagate.
  bool MakeEvent(int row, const QString& record, TMonitorEvent& event);

 private:
  void Turn(int row);
  void AdvanceTurn();
  int ReadCurrent(const TMonitorDoor& door, QString& record, TDoorHealth& h);
  void NoteReply(TDoorHealth& h, int ms);
  void SetSilent(int row, bool silent);
  void CountRecords(int row);
  void CollectDoor(int row);
  bool DueForCount(const TDoorHealth& h) const;

  IDeviceLoopHost& host;
  IMonitorSink& sink;
  std::vector<TMonitorDoor> doors;
  std::vector<TDoorHealth> health;
  std::vector<bool> polled;
  TMonitorOptions options;
  QString text68, text69;  // descriptions of the alarm inputs 68 and 69
  QDateTime nextCollection;
  size_t next = 0;
  int rounds = 0;
  int collected = 0;
  bool inTurn = false;
};
