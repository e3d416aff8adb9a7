// Random sequences of what operators do to users, cards, authorisations and doors, run against
// a real database and a line of simulated controllers, with the promise checked after every
// full synchronisation: each door's controller holds exactly the entries the database grants
// there, and each entry that left a controller's grants has a ledger entry that tells the truth.
//
// The pieces are separate so that another synchronisation mode runs the same property: the
// generator gives the steps of a seed, the world applies them (its `Sync` options are the mode),
// and RunOperatorSequence replays and shrinks a failure to its shortest failing prefix.
//
// The world needs an open installation (database, the delivered files) as the working folder;
// it starts its own kv60sim line on COM1 of <working folder>/ports.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "base/u_Function.h"
#include "device/CommSync.h"
#include "kv60sim/Kv60Sim.h"

namespace opseq {

enum class TOp {
  AddUser,              // a: user slot, b: card (0: none), c: days of validity from today
  ChangeValidity,       // a: user slot, c: days from today (negative: already expired)
  ChangePassword,       // a: user slot, b: a number for the new password
  DeleteUser,           // a: user slot (refused while the user has a card)
  GiveCard,             // a: user slot, b: card (the user has none)
  TakeCard,             // a: user slot, b: 1 reclaim, 0 delete
  ReplaceCard,          // a: user slot, b: the new card
  ChangeUid,            // a: user slot, b: a number for the new UID
  Authorise,            // a: user slot, b: door slot, c: control group
  RemoveAuthorisation,  // a: user slot, b: door slot
  AddDoor,              // b: door slot
  DeleteDoor,           // b: door slot (refused with authorisations; waiting removals sent first)
  RenumberDoor,         // b: door slot, c: the new device number (refused while removals wait)
  AdvanceClock,         // c: days (negative: the clock set back)
  SyncSome,             // c: bit mask of door slots
  SyncAll,              // every door: the invariant is checked afterwards
  StopSync,             // every door, stopped at the stop poll c
  VerifySome,           // c: bit mask of door slots
};

struct TStep {
  TOp op = TOp::SyncAll;
  int a = 0;
  int b = 0;
  int c = 0;
  QString Text() const;
};

constexpr int kUserSlots = 8;
constexpr int kDoorSlots = 3;
constexpr int kCards = 10;         // cards 00001001 ..
constexpr int kDeviceNumbers = 6;  // device numbers 1 ..

// The steps of `seed`; the same seed gives the same steps.
std::vector<TStep> Generate(unsigned seed, int count);

// The database and the controllers the steps act on.
class TWorld {
 public:
  TWorld();
  ~TWorld();
  // Empties the tables the steps touch, starts a fresh line and sets the clock to its start.
  void Reset();
  // Applies one step; after a full synchronisation also checks the invariant. Returns what is
  // wrong, empty when nothing is.
  QString Apply(const TStep& step);
  // The invariant, as seen now; empty when it holds.
  QString Check();

  // The synchronisation mode the steps run: the boxes of the Synchronize window.
  TSyncOptions SyncOptions;

 private:
  struct TEntry {
    QString uid, card, group, password;
    bool operator<(const TEntry& o) const;
    bool operator==(const TEntry& o) const;
  };
  std::vector<TSyncRow> Doors(int mask) const;
  QString RunSync(int mask, int stopAtPoll);
  void SyncDoor(int doorKey);
  int UserKey(int slot) const;  // 0: the slot is empty
  bool CardFree(const QString& card);
  kv60sim::Controller* ControllerOf(int deviceId);
  std::set<TEntry> Granted(int doorKey);  // what the database grants at the door now
  QString FreeUid(int hint);

  std::unique_ptr<kv60sim::Line> line;
  QString portsFolder;
  QDateTime clock;
  std::map<int, std::set<TEntry>> grantedAtLastCheck;  // door key -> entries
  std::map<int, std::set<int>> devicesSinceCheck;      // door key -> device numbers it had
  int controllersMade = 0;  // each controller on the line has a serial number of its own
  class TSink;
  std::unique_ptr<TSink> sink;
  IMessageSink* previousSink = nullptr;
};

struct TSequenceResult {
  bool Passed = true;
  int StepsRun = 0;
  QString Report;  // on failure: the seed, what is wrong, the shortest failing prefix
};

// Runs the steps of `seed` in `world`; on a failure bisects the prefixes ending in a full
// synchronisation, each replayed from a reset world, for the shortest one that fails, and
// reports it step by step.
// `found`, when given, hears of a failure at once, before the shrinking replays.
TSequenceResult RunOperatorSequence(TWorld& world, unsigned seed, int steps,
                                    const std::function<void(const QString&)>& found = {});

}  // namespace opseq
