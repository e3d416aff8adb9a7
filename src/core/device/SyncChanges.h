// Sending a controller only what changed: one door's part of a synchronisation that compares
// the database with what the controller last confirmed (model/bll_ControllerState.h), decides
// whether the door can be trusted with changes only, plans the user entries and parameter
// records to write and delete, records every confirmed reply, and reads a sample of entries
// back to check the trust. Anything doubtful makes the door fall back to the full rewrite.
#pragma once

#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <map>
#include <set>
#include <vector>

#include "base/u_Progress.h"
#include "device/CommSync.h"
#include "model/bll_ControllerState.h"
#include "model/m_RegUser.h"

class TRegUserOperater;

// The content of a parameter record: its parts as its set command sends them, joined, for
// comparing it with what the controller holds.
namespace rulecontent {
inline QString Part(int value) {
  return QString::number(value);
}
inline QString Part(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}
inline QString Part(const QTime& time) {
  return time.toString(QStringLiteral("HH:mm"));
}
template <size_t N>
QString Part(const std::array<int, N>& values) {
  QStringList parts;
  for (const int value : values) parts << Part(value);
  return parts.join(QLatin1Char(','));
}
template <size_t N>
QString Part(const std::array<QTime, N>& times) {
  QStringList parts;
  for (const QTime& time : times) parts << Part(time);
  return parts.join(QLatin1Char(','));
}
template <class... T>
QString Content(const T&... parts) {
  return QStringList{Part(parts)...}.join(QLatin1Char('|'));
}
}  // namespace rulecontent
using rulecontent::Content;

// The user entry an authorisation puts on the controller.
TControllerEntry EntryFor(const TRegUser& user);

// How many records a door's run wrote and deleted.
struct TChangeCounts {
  int EntriesWritten = 0;
  int EntriesDeleted = 0;
  int RulesWritten = 0;
  int RulesDeleted = 0;
};

class TDoorChanges {
 public:
  // Entries read back at random besides those written in the run.
  static constexpr int kRandomSample = 3;

  TDoorChanges(int port, const TSyncRow& door, bool fullChosen);

  // Reads the controller's serial number and decides, for the user entries and for the
  // parameter records, between changes only and the full rewrite.
  void Decide(bool users, bool rules);
  bool UsersFull() const { return usersFull; }
  bool RulesFull() const { return rulesFull; }
  // Some phase that runs rewrites the door in full.
  bool AnyFull() const;
  // Why the door is rewritten in full (translated); empty for changes only.
  QString FullReason() const { return fullReason; }
  // The check failed: the door is rewritten in full from now on.
  void FallBack(const QString& reason);

  // ---- user entries ----
  // The entries to write for these authorisations: all of them in a full rewrite, otherwise
  // those that differ from what the controller confirmed. Queues, each with its ledger entry,
  // the deletion of every entry the controller holds that the authorisations no longer give.
  std::vector<TControllerEntry> PlanUsers(const std::vector<TRegUser>& users,
                                          TRegUserOperater& regs);
  // Sends the controller's queued deletions; the confirmed ones leave the held entries.
  bool SendDeletions(TRegUserOperater& regs, IProgress& progress);
  void EntryWritten(const TControllerEntry& entry);
  // Stores the confirmed writes not yet stored.
  void Flush();
  // Reads back a few held entries at random, every one written in this run and one held control
  // group. Empty when all match, else why not (translated).
  QString CheckSample();

  // ---- parameter records ----
  void BeginRules();  // before the first kind
  // The records of the kind the controller holds and the records no longer needed.
  std::map<int, TControllerRule> HeldRules(TRuleKind kind);
  // True when the record must be written.
  bool RuleDiffers(const std::map<int, TControllerRule>& held, const TControllerRule& rule) const;
  void RuleWritten(TRuleKind kind, const TControllerRule& rule, bool confirmed);
  void RuleDeleted(TRuleKind kind, int id);
  void KindCleared(TRuleKind kind, bool confirmed);
  void EndRules();  // after the last kind

  // "Changes only: ..." or "Full rewrite: ...": what was written and deleted.
  QString Summary() const;

 private:
  QString CheckRuleSample();

  const int port;
  const TSyncRow door;
  bool runsUsers = true;
  bool runsRules = true;
  bool usersFull;
  bool rulesFull;
  bool clearsConfirmed = true;
  QString fullReason;
  TControllerStateOp state;
  std::vector<TControllerEntry> wanted;     // what the authorisations give, this run
  std::vector<TControllerEntry> unflushed;  // confirmed writes not stored yet
  std::set<QString> writtenCards;           // confirmed in this run
  TChangeCounts counts;
};
