// What each door's controller holds as last confirmed: its user entries, its time-rule and port
// records and its serial number then, so that a synchronisation can send only what changed.
// The tables live in the main database beside the others, which stay as they are; they are
// made on first use. A row is "sure" when the controller confirmed exactly that content; an
// unsure row stands for something the controller may hold (a command sent without a confirmed
// reply, or a state no longer trusted): it is written again, or deleted, by the next run.
//
// Another program using the same file may send the queued deletions itself, and with them the
// rest of a full run this program does not see. A trigger on the deletion queue notices any
// deletion made while this program's own mark is not set and makes that door's state unknown,
// so that its next run rewrites it in full.
#pragma once

#include <QString>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/db_Exec.h"

// One user entry as "009" writes it.
struct TControllerEntry {
  QString Card;
  QString UID;
  QString GroupField;
  QString Password;
  bool Sure = true;

  bool SameContent(const TControllerEntry& other) const {
    return Card == other.Card && UID == other.UID && GroupField == other.GroupField &&
           Password == other.Password;
  }
};

// The kinds of parameter records; stored as numbers: keep them.
enum class TRuleKind {
  TimeZone = 0,
  WeekPlan = 1,
  Holiday = 2,
  HolidayPlan = 3,
  ControlGroup = 4,
  InPort = 5,
  OutPort = 6
};

// One parameter record: `Content` says everything its set command sends.
struct TControllerRule {
  int Id = 0;  // the record's id, the port number for ports
  QString Content;
  bool Sure = true;
};

struct TDoorState {
  bool Found = false;
  int DeviceId = 0;
  QString Serial;
  bool UsersKnown = false;  // the entry rows describe the controller (a full run made them)
  bool RulesKnown = false;  // the rule rows describe the controller
};

// A queued deletion as the controller sees it: UID and entry card.
using TQueuedEntry = std::pair<QString, QString>;

class TControllerStateOp {
 public:
  // Makes the tables and the trigger when the open database lacks them. Cheap after the first
  // call per file.
  static void EnsureTables();

  // Marks the start and the end of this program's own synchronisation: the queue deletions in
  // between are its own. A mark left set by a run that never ended makes every door unknown.
  static void BeginOwnRun();
  static void EndOwnRun();

  TDoorState Door(int doorKey);
  // The controller behind the door now: device number and serial number. A door row is made
  // when missing; another device or serial number makes everything held unknown.
  void SetController(int doorKey, int deviceId, const QString& serial);
  void SetUsersKnown(int doorKey, bool known);
  void SetRulesKnown(int doorKey, bool known);
  // Nothing held is trusted any more: every row unsure, users and rules unknown.
  void Forget(int doorKey);
  // Drops the state of doors that no longer exist.
  void PurgeDoorsGone();

  // ---- user entries (by card) ----
  std::map<QString, TControllerEntry> Entries(int doorKey);
  void MarkAllEntriesUnsure(int doorKey);
  // Before sending: rows for these entries (new ones included) become unsure.
  void MarkEntriesUnsure(int doorKey, const std::vector<TControllerEntry>& entries);
  // The controller confirmed writing these entries (one transaction).
  void ConfirmEntries(int doorKey, const std::vector<TControllerEntry>& entries);
  // The entries of the queue for this controller (UID, entry card).
  std::set<TQueuedEntry> QueuedDeletions(int deviceId);
  // These deletions were confirmed: the entry of that card and UID is gone.
  void ConfirmDeleted(int doorKey, const std::set<TQueuedEntry>& entries);

  // ---- parameter records ----
  std::map<int, TControllerRule> Rules(int doorKey, TRuleKind kind);
  void MarkAllRulesUnsure(int doorKey);
  void MarkRuleUnsure(int doorKey, TRuleKind kind, int id);
  void ConfirmRule(int doorKey, TRuleKind kind, const TControllerRule& rule);
  void ConfirmRuleDeleted(int doorKey, TRuleKind kind, int id);
  // The controller confirmed clearing every record of the kind; returns how many it held.
  int ConfirmKindCleared(int doorKey, TRuleKind kind);

 private:
  TQuery FQuery;
};
