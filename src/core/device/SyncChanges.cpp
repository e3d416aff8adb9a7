/*
 * Works one door through a synchronisation run, keeping what the controller confirmed in the
 * TControllerStateOp ledger. Decide must come first: it reads the serial and chooses, per phase,
 * between a full rewrite and changes only. PlanUsers then picks the entries to write and queues
 * deletions. SendDeletions and EntryWritten record the confirmed replies. Rule records go between
 * BeginRules and EndRules, with RuleDiffers choosing what to write. CheckSample comes after the
 * writes because it flushes the buffered confirmations before reading entries back.
 */
#include "device/SyncChanges.h"

#include <QRandomGenerator>
#include <algorithm>

#include "base/Translation.h"
#include "comm/u_MjComm.h"
#include "model/bll_RegUser.h"

namespace {

// Confirmed writes are stored in batches: one transaction each, not one per entry.
constexpr size_t kFlushEvery = 100;

QString Hex2(int value) {
  // Keeps only the low byte, as two upper-case hex digits. For example, 300 becomes 0x2C, giving
  // "2C".
  return QStringLiteral("%1").arg(value & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

TControllerEntry EntryFor(const TRegUser& user) {
  TControllerEntry entry;
  entry.UID = EntryUserId(user.UID);
  entry.Card = EntryCard(user.UCard, entry.UID);
  // For example, CGrpId 5 gives "05FFFFFF".
  entry.GroupField = Hex2(user.CGrpId) + QStringLiteral("FFFFFF");
  // An empty password is sent as FFFFFF.
  entry.Password = user.UPSW.isEmpty() ? QStringLiteral("FFFFFF") : user.UPSW;
  return entry;
}

TDoorChanges::TDoorChanges(int port, const TSyncRow& door, bool fullChosen)
    : port(port), door(door), usersFull(fullChosen), rulesFull(fullChosen) {
  // This reason is kept, because Decide only fills fullReason when it is empty.
  if (fullChosen) fullReason = _("chosen");
}

void TDoorChanges::Decide(bool users, bool rules) {
  runsUsers = users;
  runsRules = rules;
  // The held state is read before SetController below replaces the stored identity.
  const TDoorState held = state.Door(door.DoorKey);
  QString serial;
  const bool serialRead = MjGetSerial(port, door.DeviceId, serial) == 0;
  QString reason;
  if (!serialRead) {
    reason = _("the serial number could not be read");
  } else if (!held.Found) {
    reason = _("never synchronised");
  } else if (held.DeviceId != door.DeviceId) {
    reason = _("device number %1, was %2").arg(door.DeviceId).arg(held.DeviceId);
  } else if (held.Serial != serial) {
    reason = _("serial number %1, was %2").arg(serial, held.Serial);
  } else if ((users && !held.UsersKnown) || (rules && !held.RulesKnown)) {
    reason = _("state unknown");
  }
  if (serialRead) state.SetController(door.DoorKey, door.DeviceId, serial);
  // Doubtful means the controller is the same as the one on record, and only the Known flags are
  // missing. In that case each phase goes full only where its own state is unknown. Every other
  // reason (serial unreadable, never synchronised, different device or serial) forces both phases
  // full.
  const bool doubtful = !reason.isEmpty() && held.Found && serialRead &&
                        held.DeviceId == door.DeviceId && held.Serial == serial;
  if (!reason.isEmpty() && !doubtful) {
    usersFull = rulesFull = true;  // another controller, or one never seen
  } else {
    usersFull = usersFull || !held.UsersKnown;
    rulesFull = rulesFull || !held.RulesKnown;
  }
  // The first reason wins, so "chosen" from the constructor outlives any found here.
  if (fullReason.isEmpty()) fullReason = reason;
}

bool TDoorChanges::AnyFull() const {
  // A phase that does not run is ignored even when it would be full.
  return (runsUsers && usersFull) || (runsRules && rulesFull);
}

void TDoorChanges::FallBack(const QString& reason) {
  // Forgetting the ledger makes the next Decide find the door never synchronised.
  state.Forget(door.DoorKey);
  usersFull = rulesFull = true;
  fullReason = reason;
}

std::vector<TControllerEntry> TDoorChanges::PlanUsers(const std::vector<TRegUser>& users,
                                                      TRegUserOperater& regs) {
  wanted.clear();
  std::map<QString, const TRegUser*> byCard;
  for (const TRegUser& user : users) {
    wanted.push_back(EntryFor(user));
    // byCard points into users and is used only within this call. For a duplicate card, the last
    // user stays in byCard while wanted keeps both entries.
    byCard[wanted.back().Card] = &user;
  }
  TTransactionGuard transaction;  // one commit for the whole plan
  // The ledger is read after this mark, so in a full rewrite no held entry is Sure and every
  // wanted entry is written.
  if (usersFull) state.MarkAllEntriesUnsure(door.DoorKey);
  const std::map<QString, TControllerEntry> held = state.Entries(door.DoorKey);

  // Held entries no authorisation gives any more go, whatever took them out of the database.
  const std::set<TQueuedEntry> queued = state.QueuedDeletions(door.DeviceId);
  for (const auto& [card, entry] : held) {
    if (byCard.count(card) || queued.count({entry.UID, card})) continue;
    // Each held card that no authorisation gives and that is not already queued under the same UID
    // and card gets a deletion queued.
    regs.AddWaitingDelete(entry.UID, card, door.DeviceId, TRevocationReason::AuthorisationRemoved);
  }

  // The queued deletions are sent before the writes: an entry of a card among them may be gone
  // by then, so it is written again whatever the state says.
  std::set<QString> queuedCards;
  for (const TQueuedEntry& entry : queued) queuedCards.insert(entry.second);
  std::vector<TControllerEntry> writes;
  for (const TControllerEntry& entry : wanted) {
    const auto it = held.find(entry.Card);
    if (usersFull || it == held.end() || !it->second.Sure || !it->second.SameContent(entry) ||
        queuedCards.count(entry.Card))
      writes.push_back(entry);
  }
  // A write whose reply never comes may still have been stored: until confirmed it is unsure.
  state.MarkEntriesUnsure(door.DoorKey, writes);
  // Users are marked known at planning time; the entries marked unsure just above cover writes
  // that are never confirmed.
  if (usersFull) state.SetUsersKnown(door.DoorKey, true);
  transaction.Commit();
  return writes;
}

bool TDoorChanges::SendDeletions(TRegUserOperater& regs, IProgress& progress) {
  const std::set<TQueuedEntry> before = state.QueuedDeletions(door.DeviceId);
  const bool allSent = regs.SendWaitingDeletes(port, door.DeviceId, progress);
  const std::set<TQueuedEntry> after = state.QueuedDeletions(door.DeviceId);
  std::set<TQueuedEntry> confirmed;
  // Both sets are sorted, so the difference is exactly the deletions that left the queue during
  // the send. For example, before {a,b,c} and after {c} confirms a and b. A deletion queued during
  // the send is in after only, and is not counted.
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::inserter(confirmed, confirmed.end()));
  state.ConfirmDeleted(door.DoorKey, confirmed);
  counts.EntriesDeleted += static_cast<int>(confirmed.size());
  return allSent;
}

void TDoorChanges::EntryWritten(const TControllerEntry& entry) {
  unflushed.push_back(entry);
  writtenCards.insert(entry.Card);
  ++counts.EntriesWritten;
  // Writes are stored every kFlushEvery confirmations; the last partial batch waits for Flush,
  // which CheckSample calls.
  if (unflushed.size() >= kFlushEvery) Flush();
}

void TDoorChanges::Flush() {
  state.ConfirmEntries(door.DoorKey, unflushed);
  unflushed.clear();
}

QString TDoorChanges::CheckSample() {
  // Flushing first makes the ledger include every confirmed write of this run.
  Flush();
  const std::map<QString, TControllerEntry> held = state.Entries(door.DoorKey);
  std::vector<const TControllerEntry*> sample;
  std::vector<const TControllerEntry*> others;
  for (const TControllerEntry& entry : wanted) {
    const auto it = held.find(entry.Card);
    if (it == held.end() || !it->second.Sure) continue;  // rewritten next time anyway
    (writtenCards.count(entry.Card) ? sample : others).push_back(&it->second);
  }
  // Up to kRandomSample further entries are picked without repeats, since each pick is erased from
  // the candidates.
  for (int k = 0; k < kRandomSample && !others.empty(); ++k) {
    const size_t pick = QRandomGenerator::global()->bounded(static_cast<quint32>(others.size()));
    sample.push_back(others[pick]);
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(pick));
  }
  for (const TControllerEntry* expected : sample) {
    QString kind, password, groupField, uid;
    const int result =
        MjGetUser(port, door.DeviceId, expected->Card, kind, password, groupField, uid);
    // Result 3 means the entry could not be read back; any other non-zero result counts as
    // missing. The first failure ends the check, and the remaining entries are not read.
    if (result != 0) {
      if (result == 3) return _("entry %1 could not be read back").arg(expected->Card);
      return _("the sample found entry %1 missing").arg(expected->Card);
    }
    // A matching entry must be of kind "01" and agree in password, group field and UID.
    if (kind != QLatin1String("01") || password != expected->Password ||
        groupField != expected->GroupField || uid != expected->UID) {
      return _("the sample found entry %1 different").arg(expected->Card);
    }
  }
  return CheckRuleSample();
}

// A controller emptied behind the program's back may hold no entry to sample: one control group
// the controller confirmed is read back too.
QString TDoorChanges::CheckRuleSample() {
  // Only the first sure control group is read back; when there is none, the rule check passes.
  for (const auto& [id, rule] : state.Rules(door.DoorKey, TRuleKind::ControlGroup)) {
    if (!rule.Sure) continue;
    int weekPlan = 0, plan = 0;
    bool enabled = false;
    const int result = MjGetControlGroup(port, door.DeviceId, id, weekPlan, enabled, plan);
    if (result == 3) return _("control group %1 could not be read back").arg(id);
    if (result != 0) return _("the sample found control group %1 missing").arg(id);
    if (Content(weekPlan, enabled, plan) != rule.Content)
      return _("the sample found control group %1 different").arg(id);
    break;
  }
  return QString();
}

void TDoorChanges::BeginRules() {
  // Reset for each run's rule phase, so that one unconfirmed clear marks this run's rules unknown.
  clearsConfirmed = true;
  if (rulesFull) state.MarkAllRulesUnsure(door.DoorKey);
}

std::map<int, TControllerRule> TDoorChanges::HeldRules(TRuleKind kind) {
  return state.Rules(door.DoorKey, kind);
}

bool TDoorChanges::RuleDiffers(const std::map<int, TControllerRule>& held,
                               const TControllerRule& rule) const {
  // In a full rewrite every record is written; otherwise only those missing, unsure or with other
  // content.
  if (rulesFull) return true;
  const auto it = held.find(rule.Id);
  return it == held.end() || !it->second.Sure || it->second.Content != rule.Content;
}

void TDoorChanges::RuleWritten(TRuleKind kind, const TControllerRule& rule, bool confirmed) {
  if (confirmed) {
    state.ConfirmRule(door.DoorKey, kind, rule);
    ++counts.RulesWritten;
  } else {
    // An unconfirmed write stays unsure in the ledger, so the next run writes it again.
    state.MarkRuleUnsure(door.DoorKey, kind, rule.Id);
  }
}

void TDoorChanges::RuleDeleted(TRuleKind kind, int id) {
  state.ConfirmRuleDeleted(door.DoorKey, kind, id);
  ++counts.RulesDeleted;
}

void TDoorChanges::KindCleared(TRuleKind kind, bool confirmed) {
  if (confirmed)
    counts.RulesDeleted += state.ConfirmKindCleared(door.DoorKey, kind);
  else
    clearsConfirmed = false;
}

// In a changes-only run RulesKnown is left as it was.
void TDoorChanges::EndRules() {
  // Records left by an unconfirmed clear are not known here: the next run clears again.
  if (rulesFull) state.SetRulesKnown(door.DoorKey, clearsConfirmed);
}

QString TDoorChanges::Summary() const {
  // The wording follows AnyFull; the four counts fill the placeholders in the order shown.
  const QString text =
      AnyFull()
          ? _("Full rewrite: %1 entries written, %2 deleted; %3 rule records written, %4 deleted")
          : _("Changes only: %1 entries written, %2 deleted; %3 rule records written, %4 "
              "deleted");
  return text.arg(counts.EntriesWritten)
      .arg(counts.EntriesDeleted)
      .arg(counts.RulesWritten)
      .arg(counts.RulesDeleted);
}
