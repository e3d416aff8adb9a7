/*
 * Builds seeded random sequences of operator steps and replays them against a TWorld, which drives
 * the program's database operators and a simulated controller line on one port. Generate draws
 * each step's kind by weight and its slot numbers. TWorld::Apply carries out one step the way the
 * user pages would, skipping steps those pages refuse. After each clean synchronisation of every
 * door, Check compares what each controller holds with what its door grants, and matches every
 * removed entry to the revocation ledger. RunOperatorSequence replays from a fresh Reset, and on a
 * failure bisects the earlier full synchronisations to find the shortest prefix that still fails.
 */
#include "support/OperatorSequences.h"

#include <QDir>
#include <QFile>

#include "comm/PortPool.h"
#include "comm/u_MjComm.h"
#include "data/bll_SerialPort.h"
#include "data/db_Exec.h"
#include "device/CommVerify.h"
#include "model/bll_Card.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "model/bll_User.h"
#include "model/bll_door.h"

namespace opseq {

namespace {

// Every simulated controller sits on this one port; Reset starts the line there and makes it the
// program's current port.
constexpr int kComNo = 1;
// The world's clock starts here on each Reset and stays frozen there; only AdvanceClock steps move
// it, in whole days.
const QDateTime kStart(QDate(2024, 6, 15), QTime(12, 0));

// Zero or less means no card and gives an empty string; otherwise the number is offset by 1000 and
// padded to eight digits, so 5 gives "00001005".
QString Card(int n) {
  return n <= 0 ? QString() : QStringLiteral("%1").arg(1000 + n, 8, 10, QLatin1Char('0'));
}

// Only the low byte is kept, as two upper-case hex digits: group 2 gives "02", the form compared
// with the first two characters of a controller's group field.
QString Hex2(int value) {
  return QString::asprintf("%02X", static_cast<unsigned>(value & 0xFF));
}

// Serials for controllers made by AddDoor, numbered in creation order: 1 gives "SIM000001".
QString Serial(int number) {
  return QStringLiteral("SIM%1").arg(number, 6, 10, QLatin1Char('0'));
}

// Steps with their weights: what operators do often comes often.
struct TWeighted {
  TOp op;
  int weight;
};
// The weights add up to 87, so a step is Authorise with chance 14/87 and AddDoor with chance 2/87.
const TWeighted kOps[] = {
    {TOp::AddUser, 10},       {TOp::ChangeValidity, 5},
    {TOp::ChangePassword, 3}, {TOp::DeleteUser, 3},
    {TOp::GiveCard, 5},       {TOp::TakeCard, 4},
    {TOp::ReplaceCard, 3},    {TOp::ChangeUid, 3},
    {TOp::Authorise, 14},     {TOp::RemoveAuthorisation, 7},
    {TOp::AddDoor, 2},        {TOp::DeleteDoor, 2},
    {TOp::RenumberDoor, 2},   {TOp::AdvanceClock, 4},
    {TOp::SyncSome, 5},       {TOp::SyncAll, 8},
    {TOp::StopSync, 3},       {TOp::VerifySome, 4},
};

// Only for the step texts in failure reports; "?" comes back only for a value outside the listed
// enumerators.
const char* OpName(TOp op) {
  switch (op) {
    case TOp::AddUser:
      return "add user";
    case TOp::ChangeValidity:
      return "change validity";
    case TOp::ChangePassword:
      return "change password";
    case TOp::DeleteUser:
      return "delete user";
    case TOp::GiveCard:
      return "give card";
    case TOp::TakeCard:
      return "take card";
    case TOp::ReplaceCard:
      return "replace card";
    case TOp::ChangeUid:
      return "change UID";
    case TOp::Authorise:
      return "authorise";
    case TOp::RemoveAuthorisation:
      return "remove authorisation";
    case TOp::AddDoor:
      return "add door";
    case TOp::DeleteDoor:
      return "delete door";
    case TOp::RenumberDoor:
      return "renumber door";
    case TOp::AdvanceClock:
      return "advance clock";
    case TOp::SyncSome:
      return "synchronise doors";
    case TOp::SyncAll:
      return "synchronise all doors";
    case TOp::StopSync:
      return "synchronise all doors, stopped";
    case TOp::VerifySome:
      return "verify doors";
  }
  return "?";
}

// Answers every question with yes, keeps quiet otherwise.
class TQuietHost : public IDeviceLoopHost, public IProgress {
 public:
  // With 0 no stop is ever requested; with n > 0 exactly the n-th poll asks the run to stop.
  explicit TQuietHost(int stopAtPoll = 0) : stopAt(stopAtPoll) {}
  // Empty texts are dropped; the rest are kept per row so RunSync can quote them when a run fails.
  void DoorStatus(int row, const QString& text) override {
    if (!text.isEmpty()) statuses[row] << text;
  }
  IProgress& Progress() override { return *this; }
  void ProcessMessages() override {}
  // polls keeps counting past stopAt, so the equality holds on one poll only and later polls
  // return false.
  bool StopRequested() override { return stopAt > 0 && ++polls == stopAt; }
  bool Ask(const QString&) override { return true; }
  void SetRange(int, int) override {}
  void SetPosition(int) override {}
  void Repaint() override {}

  std::map<int, QStringList> statuses;

 private:
  int stopAt;
  int polls = 0;
};

}  // namespace

// An Authorise step with a=3, b=1, c=2 reads "authorise (a=3 b=1 c=2)".
QString TStep::Text() const {
  return QStringLiteral("%1 (a=%2 b=%3 c=%4)").arg(QLatin1String(OpName(op))).arg(a).arg(b).arg(c);
}

// The generator is seeded once per call, so the same seed and count give the same steps with the
// same standard library.
std::vector<TStep> Generate(unsigned seed, int count) {
  std::mt19937 random(seed);
  int total = 0;
  for (const TWeighted& w : kOps) total += w.weight;
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::vector<TStep> steps;
  steps.reserve(count);
  for (int i = 0; i < count; ++i) {
    // The roll walks down the table by subtracting weights: roll 12 passes AddUser (10), leaves 2,
    // which is below 5, so ChangeValidity. Since the roll is below the total, the loop always
    // picks, and the SyncAll default is never left standing.
    int roll = pick(0, total - 1);
    TOp op = TOp::SyncAll;
    for (const TWeighted& w : kOps) {
      if (roll < w.weight) {
        op = w.op;
        break;
      }
      roll -= w.weight;
    }
    // Field a is the user slot for every step; b and c default to zero and are filled per kind
    // below.
    TStep step{op, pick(0, kUserSlots - 1), 0, 0};
    switch (op) {
      case TOp::AddUser:
        // Half the new users get a card and half none (b = 0 gives an empty card); c offsets the
        // validity date, so some users start already expired.
        step.b = pick(0, 1) ? pick(1, kCards) : 0;
        step.c = pick(-2, 12);
        break;
      case TOp::ChangeValidity:
        step.c = pick(-3, 12);
        break;
      case TOp::ChangePassword:
      case TOp::ChangeUid:
        step.b = pick(1, 60);
        break;
      case TOp::GiveCard:
      case TOp::ReplaceCard:
        step.b = pick(1, kCards);
        break;
      case TOp::TakeCard:
        // 1 makes TakeCard a reclaim and 0 a plain delete.
        step.b = pick(0, 1);
        break;
      case TOp::Authorise:
        step.b = pick(0, kDoorSlots - 1);
        // Group 1 or 2, the two ControlGroup rows Reset inserts.
        step.c = pick(1, 2);
        break;
      case TOp::RemoveAuthorisation:
      case TOp::AddDoor:
      case TOp::DeleteDoor:
        step.b = pick(0, kDoorSlots - 1);
        break;
      case TOp::RenumberDoor:
        step.b = pick(0, kDoorSlots - 1);
        // The device number the door's controller is renumbered to.
        step.c = pick(1, kDeviceNumbers);
        break;
      case TOp::AdvanceClock:
        // One step in five moves the clock back 1 to 3 days, the others forward 1 to 3.
        step.c = pick(0, 4) == 0 ? -pick(1, 3) : pick(1, 3);
        break;
      case TOp::SyncSome:
      case TOp::VerifySome:
        // A bit mask of doors, never zero: bit i selects door i + 1, as Doors reads it.
        step.c = pick(1, (1 << kDoorSlots) - 1);
        break;
      case TOp::StopSync:
        // The poll at which TQuietHost asks the full synchronisation to stop.
        step.c = pick(1, 12);
        break;
      default:
        break;
    }
    steps.push_back(step);
  }
  return steps;
}

namespace {

// What the ledger says of one entry, for a failure report.
QString LedgerOf(const std::vector<TRevocation>& ledger, const QString& uid, const QString& card) {
  // One row for each ledger entry whose UID and card match, with its id, device, reason, state and
  // queue time; card and UID are compared in the form EntryCard gives.
  QStringList rows;
  for (const TRevocation& r : ledger)
    if (r.UID == uid && EntryCard(r.UCard, r.UID) == card)
      rows << QStringLiteral("#%1 device %2 %3, %4, queued %5")
                  .arg(r.Id)
                  .arg(r.DeviceId)
                  .arg(RevocationReasonText(r.Reason), RevocationStateText(r.State()), r.QueuedAt);
  return rows.isEmpty() ? QStringLiteral("no ledger entry") : rows.join(QStringLiteral(", "));
}

}  // namespace

// ---- the world ------------------------------------------------------------------------------

class TWorld::TSink : public IMessageSink {
 public:
  void ShowHint(const QString&) override {}
  bool AskYesNo(const QString&) override { return true; }
};

// The order covers all four fields, so a change of group or password alone makes a different entry
// in the sets Check compares.
bool TWorld::TEntry::operator<(const TEntry& o) const {
  return std::tie(uid, card, group, password) < std::tie(o.uid, o.card, o.group, o.password);
}
bool TWorld::TEntry::operator==(const TEntry& o) const {
  return !(*this < o) && !(o < *this);
}

// Installs a sink that answers every question with yes and shows nothing; the destructor puts the
// previous sink back.
TWorld::TWorld() : portsFolder(QDir::current().filePath(QStringLiteral("ports"))), sink(new TSink) {
  previousSink = MessageSink();
  SetMessageSink(sink.get());
  SyncOptions.Collect = false;
  SyncOptions.Params = false;
}

// The port is closed before the line it is linked to stops; then the environment and the message
// sink are restored.
TWorld::~TWorld() {
  if (Frm_MjComm()) ClosePort(kComNo);
  if (line) line->Stop();
  qunsetenv("GATEWARDEN_PORTS");
  SetMessageSink(previousSink);
}

// Ends with a fresh line started in the ports folder, GATEWARDEN_PORTS naming that folder, emptied
// tables and two control groups. Each door slot is then added through Apply, so every door starts
// with its own controller. The bookkeeping maps are cleared before those doors are added, because
// AddDoor fills them.
void TWorld::Reset() {
  if (Frm_MjComm()) ClosePort(kComNo);
  if (line) line->Stop();
  line = std::make_unique<kv60sim::Line>();
  qputenv("GATEWARDEN_PORTS", QFile::encodeName(portsFolder));
  line->Start(portsFolder, kComNo);
  TComOperater().SetComPort(QString::number(kComNo));
  CurrentComPort = kComNo;
  clock = kStart;
  FreezeClock(clock);
  TRevocationOp::EnsureLedger();
  for (const char* table : {"UserInfo", "RegUser", "Door", "WaitingDelete", "RevocationLedger",
                            "WaitingCard", "Cards", "ControlGroup"})
    ExecSQL(QStringLiteral("delete from ") + QLatin1String(table));
  for (int group = 1; group <= 2; ++group)
    ExecSQL(QStringLiteral("insert into ControlGroup(CGrpId, CGroupName, WkSchemeId, "
                           "HolidayPlanId, HldPlanEnabled) values(%1, 'Group %1', 1, 1, '0')")
                .arg(group));
  grantedAtLastCheck.clear();
  devicesSinceCheck.clear();
  controllersMade = 0;
  for (int slot = 0; slot < kDoorSlots; ++slot) Apply({TOp::AddDoor, 0, slot, 0});
}

// Users are tied to slots by the first name "Slot<n>"; 0 when the slot holds no user.
int TWorld::UserKey(int slot) const {
  TQuery query;
  OpenQuery(QStringLiteral("select UKey from UserInfo where UFName='Slot%1'").arg(slot), query);
  return query.IsEmpty() ? 0 : query.Field(0).AsInteger();
}

bool TWorld::CardFree(const QString& card) {
  return !TCardOperater().CardUsedByOther(card, -1);
}

// A linear search of the line's controllers by device number; nullptr when none has it.
kv60sim::Controller* TWorld::ControllerOf(int deviceId) {
  for (kv60sim::Controller* c : line->Controllers())
    if (c->DevNo() == deviceId) return c;
  return nullptr;
}

// Candidates run from hint upward, mapped by n % 9000 + 1 into 1..9000, so hint 9000 tries number
// 1 first; the first UID no user has is returned.
QString TWorld::FreeUid(int hint) {
  TUserOperater users;
  for (int n = hint;; ++n) {
    const QString uid = FormatUserId(n % 9000 + 1);
    if (!users.UserIdExists(uid, -1)) return uid;
  }
}

// Each door becomes a row, selected when its bit is set: mask 5 (binary 101) selects doors 1 and
// 3.
std::vector<TSyncRow> TWorld::Doors(int mask) const {
  std::vector<TSyncRow> rows;
  for (const TDoor& door : TDoorOp().GetDoors())
    rows.push_back({door.DeviceId, door.Did, door.DName, ((mask >> (door.Did - 1)) & 1) != 0});
  return rows;
}

// The door's valid registrations, in the form a controller holds them: an empty password becomes
// "FFFFFF" and the group two hex digits.
std::set<TWorld::TEntry> TWorld::Granted(int doorKey) {
  std::set<TEntry> entries;
  for (const TRegUser& reg : TRegUserOperater().GetValidDoorRegs(doorKey)) {
    const QString id = EntryUserId(reg.UID);
    entries.insert({id, EntryCard(reg.UCard, id), Hex2(reg.CGrpId),
                    reg.UPSW.isEmpty() ? QStringLiteral("FFFFFF") : reg.UPSW});
  }
  return entries;
}

void TWorld::SyncDoor(int doorKey) {
  TQuietHost host;
  TCommSyncEngine(host).Run(Doors(1 << (doorKey - 1)), SyncOptions);
}

// Only a run over every door, with no stop requested, is followed by Check; all other runs return
// an empty string and so never fail a sequence.
QString TWorld::RunSync(int mask, int stopAtPoll) {
  const bool all = mask == (1 << kDoorSlots) - 1;
  // A stop asked for ends a phase or the run half-way: only a whole run promises anything. A
  // run that missed an answer (the 150 ms probe on a loaded machine) is run again, as an
  // operator would; one that never succeeds is a failure.
  QString failure;
  for (int attempt = 0; attempt < 3; ++attempt) {
    TQuietHost host(stopAtPoll);
    const TSyncOutcome outcome = TCommSyncEngine(host).Run(Doors(mask), SyncOptions);
    if (!all || stopAtPoll > 0) return QString();
    if (!outcome.AnyFailure && !outcome.AnyOffline && !outcome.Failed) return Check();
    QStringList said;
    // Each door row's status texts are joined, so the failure names what each door reported.
    for (const auto& [row, texts] : host.statuses) said << texts.join(QStringLiteral(" / "));
    failure = QStringLiteral("a synchronisation of every door did not succeed: ") +
              said.join(QStringLiteral(" | "));
  }
  // After three unclean runs, the text from the last attempt is the failure.
  return failure;
}

// The slot's user and door b + 1 are loaded first. A case that the user pages would refuse just
// breaks and returns an empty string. A thrown database error becomes a non-empty text, which
// FailingStep counts as a failure.
QString TWorld::Apply(const TStep& step) {
  TUserOperater users;
  TRegUserOperater regs;
  const int key = UserKey(step.a);
  TUserInfo user;
  const bool exists = key > 0 && users.LoadUser(key, user);
  const int doorKey = step.b + 1;
  const std::optional<TDoor> door = TDoorOp().LoadDoor(doorKey);
  try {
    switch (step.op) {
      case TOp::AddUser: {
        // Skipped when the slot already has a user or the drawn card belongs to someone.
        if (exists || (!Card(step.b).isEmpty() && !CardFree(Card(step.b)))) break;
        TUserInfo u;
        u.UID = FreeUid(step.a * 7 + 1);
        u.UFName = QStringLiteral("Slot%1").arg(step.a);
        u.ULName = u.UID;
        u.UName = u.UFName + QLatin1Char(' ') + u.ULName;
        u.UCard = Card(step.b);
        u.UPSW = QStringLiteral("123456");
        u.USex = QStringLiteral("0");
        // Validity is counted from the frozen clock, so c = -2 gives a user already expired two
        // days ago.
        u.UInvalidate = FormatDate(clock.date().addDays(step.c));
        users.AddUser(u);
        break;
      }
      case TOp::ChangeValidity:
        if (!exists) break;
        user.UInvalidate = FormatDate(clock.date().addDays(step.c));
        users.UpdateUser(user);
        break;
      case TOp::ChangePassword:
        if (!exists) break;
        // b = 1 gives 100000 + 7919 = 107919; b is at most 60, so the product stays below 800000
        // and the password keeps six digits.
        user.UPSW = QStringLiteral("%1").arg(100000 + step.b * 7919 % 800000);
        users.UpdateUser(user);
        break;
      case TOp::DeleteUser: {
        // Users with a card are left alone; otherwise the revocations are queued and the user and
        // their registrations deleted in one transaction.
        if (!exists || users.UserHasCard(key)) break;  // the user page refuses
        TTransactionGuard transaction;
        regs.QueueUserEntries(key, TRevocationReason::UserDeleted);
        users.DeleteUser(key);
        regs.DeleteUserRegs(key);
        transaction.Commit();
        break;
      }
      case TOp::GiveCard: {  // card issuing
        if (!exists || !user.UCard.isEmpty() || !CardFree(Card(step.b))) break;
        TTransactionGuard transaction;
        // The queueing and the new card are written in one transaction.
        regs.QueueCardlessDeletes(key);
        users.SetUserCard(key, Card(step.b));
        transaction.Commit();
        break;
      }
      case TOp::TakeCard:
      case TOp::ReplaceCard: {  // the user page's delete or reclaim; replace gives a new one
        if (!exists || user.UCard.isEmpty()) break;
        // TakeCard with b = 1 is a reclaim; every other case, including ReplaceCard, deletes the
        // card.
        const bool reclaim = step.op == TOp::TakeCard && step.b == 1;
        {
          TTransactionGuard transaction;
          regs.QueueCardDeletes(
              key, reclaim ? TRevocationReason::CardReclaimed : TRevocationReason::CardDeleted);
          if (reclaim)
            users.ReclaimUserCard(key);
          else
            users.ClearUserCard(key);
          transaction.Commit();
        }
        // The new card goes through GiveCard, which skips it if another user holds that card,
        // leaving the user without one.
        if (step.op == TOp::ReplaceCard) Apply({TOp::GiveCard, step.a, step.b, 0});
        break;
      }
      case TOp::ChangeUid: {  // the user dialog's modify
        if (!exists) break;
        TTransactionGuard transaction;
        // Revocations are queued while the user still has the old UID, before the update replaces
        // it.
        regs.QueueUserEntries(key, TRevocationReason::UidChanged);
        user.UID = FreeUid(step.b * 13);
        users.UpdateUser(user);
        transaction.Commit();
        break;
      }
      case TOp::Authorise: {
        if (!exists || !door) break;
        TRegUser reg;
        reg.UKey = key;
        reg.DId = doorKey;
        reg.CGrpId = step.c;
        // An existing registration for this user and door is changed to the new group rather than
        // added twice.
        reg.RecordId = regs.FindRegRecordId(reg);
        if (reg.RecordId > 0)
          regs.UpdateReg(reg);
        else
          regs.AddReg(reg);
        break;
      }
      case TOp::RemoveAuthorisation: {
        if (!exists) break;
        std::vector<TRegUser> removed;
        for (const TRegUser& reg : regs.GetUserRegsDetailed(key))
          if (reg.DId == doorKey) removed.push_back(reg);
        // Every registration of this user at this door is removed in one call.
        if (!removed.empty()) regs.RemoveAuthorization(removed);
        break;
      }
      case TOp::AddDoor: {
        if (door) break;
        std::set<int> taken;
        for (const TDoor& d : TDoorOp().GetDoors()) taken.insert(d.DeviceId);
        // The door key is tried first, then the next number, wrapping after kDeviceNumbers to 1:
        // door 2 with devices 2 and 3 taken gets device 4.
        int device = doorKey;
        while (taken.count(device)) device = device % kDeviceNumbers + 1;
        // A controller is created only when the line has none with that number.
        if (!ControllerOf(device)) line->AddController(device, Serial(++controllersMade));
        ExecSQL(QStringLiteral("insert into Door(Did, DeviceId, DName, DGrpId, SNR, Version) "
                               "values(%1, %2, 'Door %1', 0, '%3', 'V1')")
                    .arg(doorKey)
                    .arg(device)
                    .arg(ControllerOf(device)->Serial()));
        // A new door starts with no grants, and its device counts for ledger matching until the
        // next Check.
        grantedAtLastCheck[doorKey] = {};
        devicesSinceCheck[doorKey] = {device};
        break;
      }
      case TOp::DeleteDoor: {  // the door page: refused with authorisations
        if (!door || TDoorOp().DoorHasAuthorizations(doorKey)) break;
        // Removals still waiting are sent first, as the page offers.
        if (regs.WaitingDeleteCount(door->DeviceId) > 0) SyncDoor(doorKey);
        if (regs.WaitingDeleteCount(door->DeviceId) > 0) break;
        TTransactionGuard transaction;
        regs.DeleteDoorRegs(doorKey);
        TDoorOp().DeleteDoor(doorKey);
        transaction.Commit();
        grantedAtLastCheck.erase(doorKey);
        devicesSinceCheck.erase(doorKey);
        break;
      }
      case TOp::RenumberDoor: {  // "Set  DeviceNo" on the controller, then the door setup
        // Skipped when the number is unchanged or already used by a controller on the line.
        if (!door || step.c == door->DeviceId || ControllerOf(step.c)) break;
        if (TDoorOp().DeviceIdExists(step.c, doorKey)) break;
        if (regs.WaitingDeleteCount(door->DeviceId) > 0) break;  // refused
        // The controller is renumbered over the line first; the door row changes only when that
        // command returns 0.
        if (!EnsurePortOpen(kComNo) ||
            MjSetDeviceNo(kComNo, door->DeviceId, step.c, door->SNR) != 0)
          break;
        TDoor renumbered = *door;
        renumbered.DeviceId = step.c;
        TDoorOp().UpdateDoor(renumbered);
        // The old and new numbers both stay in the set until the next Check, so a revocation
        // recorded under either device counts.
        devicesSinceCheck[doorKey].insert(step.c);
        break;
      }
      case TOp::AdvanceClock:
        clock = clock.addDays(step.c);
        FreezeClock(clock);
        break;
      case TOp::SyncSome:
        // Synchronisation steps return the result of Check, or a failure text, which ends the
        // sequence.
        return RunSync(step.c, 0);
      case TOp::SyncAll:
        return RunSync((1 << kDoorSlots) - 1, 0);
      case TOp::StopSync:
        return RunSync((1 << kDoorSlots) - 1, step.c);
      case TOp::VerifySome: {
        TQuietHost host;
        // A verification run over the selected doors; its outcome is not checked here.
        TCommVerifyEngine(host).Run(Doors(step.c), false);
        break;
      }
    }
  } catch (const std::exception& e) {
    return QStringLiteral("database error: ") + QString::fromUtf8(e.what());
  }
  return QString();
}

QString TWorld::Check() {
  QStringList wrong;
  // The ledger is read once and shared by every door's checks.
  const std::vector<TRevocation> ledger = TRevocationOp().List(TRevocationFilter());
  std::map<int, std::set<TEntry>> grantedNow;
  for (const TDoor& door : TDoorOp().GetDoors()) {
    const std::set<TEntry> granted = Granted(door.Did);
    grantedNow[door.Did] = granted;
    kv60sim::Controller* controller = ControllerOf(door.DeviceId);
    std::set<TEntry> held;
    if (controller) {
      // Held entries are built in the same form as Granted, with the group cut to two characters,
      // so the sets compare field by field.
      for (const auto& [card, u] : controller->Users())
        held.insert({u.userId, u.cardNo, u.groupField.left(2), u.password});
    }
    // The comparison runs both ways: a granted entry missing from the controller, and a held entry
    // that isn't granted.
    for (const TEntry& e : granted)
      if (!held.count(e))
        wrong << QStringLiteral("%1: granted %2/%3 group %4 not held as granted")
                     .arg(door.DName, e.uid, e.card, e.group);
    for (const TEntry& e : held)
      if (!granted.count(e))
        wrong << QStringLiteral("%1: holds %2/%3 group %4 not granted")
                     .arg(door.DName, e.uid, e.card, e.group);

    // Every entry that left the door's grants since the last check has a true ledger entry:
    // sent, verified, or replaced by another user's entry under its card (which the comparison
    // of the held entries above shows).
    const std::set<int>& devices = devicesSinceCheck[door.Did];
    // An entry has left when no current grant has its UID and card; a change of group or password
    // alone does not count as leaving.
    for (const TEntry& before : grantedAtLastCheck[door.Did]) {
      bool stillGranted = false;
      for (const TEntry& now : granted)
        stillGranted = stillGranted || (now.uid == before.uid && now.card == before.card);
      if (stillGranted) continue;
      bool recorded = false;
      for (const TRevocation& r : ledger) {
        // Counted when the ledger has this UID and card on the door's current device or any device
        // it had since the last check, and the entry is sent, verified or closed as replaced.
        recorded = recorded || (r.UID == before.uid && EntryCard(r.UCard, r.UID) == before.card &&
                                (devices.count(r.DeviceId) || r.DeviceId == door.DeviceId) &&
                                (r.State() == TRevocationState::Sent ||
                                 r.State() == TRevocationState::Verified ||
                                 r.Closure == TRevocationClosure::Replaced));
      }
      if (!recorded)
        wrong << QStringLiteral(
                     "%1: %2/%3 left the grants without a sent, verified or replaced "
                     "revocation (%4)")
                     .arg(door.DName, before.uid, before.card,
                          LedgerOf(ledger, before.uid, before.card));
    }
    // A verified revocation says the entry is gone.
    for (const TRevocation& r : ledger) {
      // Only verified revocations for the door's current device are checked against what it holds.
      if (r.State() != TRevocationState::Verified || r.DeviceId != door.DeviceId) continue;
      const QString card = EntryCard(r.UCard, r.UID);
      for (const TEntry& e : held)
        if (e.uid == r.UID && e.card == card)
          wrong << QStringLiteral("%1: %2/%3 verified gone but held").arg(door.DName, r.UID, card);
    }
  }
  // The grants just read become the baseline, and each door's device set restarts with its current
  // device.
  grantedAtLastCheck = grantedNow;
  devicesSinceCheck.clear();
  for (const TDoor& door : TDoorOp().GetDoors()) devicesSinceCheck[door.Did] = {door.DeviceId};
  return wrong.join(QStringLiteral("; "));
}

// ---- running and shrinking -------------------------------------------------------------------

namespace {

// The step at which the steps fail from a reset world, -1 when they do not.
int FailingStep(TWorld& world, const std::vector<TStep>& steps, int count, QString& what) {
  // Each replay starts from a fresh Reset, so a prefix's outcome does not depend on earlier
  // replays.
  world.Reset();
  for (int i = 0; i < count; ++i) {
    what = world.Apply(steps[i]);
    if (!what.isEmpty()) return i;
  }
  return -1;
}

}  // namespace

TSequenceResult RunOperatorSequence(TWorld& world, unsigned seed, int count,
                                    const std::function<void(const QString&)>& found) {
  const std::vector<TStep> steps = Generate(seed, count);
  TSequenceResult result;
  QString what;
  const int failed = FailingStep(world, steps, count, what);
  // A failure at index 4 counts 5 steps run.
  result.StepsRun = failed < 0 ? count : failed + 1;
  if (failed < 0) return result;
  result.Passed = false;
  if (found)
    found(QStringLiteral("seed %1 failed at step %2 (%3): %4")
              .arg(seed)
              .arg(failed + 1)
              .arg(steps[failed].Text(), what));
  // The shortest prefix that fails on its own ends with a full synchronisation (where the
  // invariant is checked) or is the whole run up to the failure. A state gone wrong stays wrong,
  // so the full synchronisations before the failure are bisected: a few replays, not one per
  // step.
  std::vector<int> ends;  // prefix lengths that end with a full synchronisation
  // Only prefixes ending with a SyncAll step before the failing one are candidates, since Check
  // runs only after a full synchronisation.
  for (int n = 1; n <= failed; ++n)
    if (steps[n - 1].op == TOp::SyncAll) ends.push_back(n);
  int shortest = failed + 1;
  QString shortestWhat = what;
  int low = 0;
  // ends holds the candidate prefixes in increasing length; the failing run itself is the fallback
  // if none of them fails.
  int high = static_cast<int>(ends.size());  // ends[high] would be the failure itself
  // With ends = [3, 8, 14], 8 steps are replayed first; if they fail, 3 steps are tried next, and
  // the shortest failing length is kept.
  while (low < high) {
    const int middle = (low + high) / 2;
    QString w;
    if (FailingStep(world, steps, ends[middle], w) >= 0) {
      shortest = ends[middle];
      shortestWhat = w;
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  QStringList lines;
  // The report names the failure of the shortest prefix, which can differ from the one first
  // found.
  lines << QStringLiteral("seed %1: %2").arg(seed).arg(shortestWhat);
  lines << QStringLiteral("shortest failing prefix (%1 of %2 steps):").arg(shortest).arg(count);
  for (int i = 0; i < shortest; ++i)
    lines << QStringLiteral("  %1. %2").arg(i + 1).arg(steps[i].Text());
  result.Report = lines.join(QLatin1Char('\n'));
  return result;
}

}  // namespace opseq
