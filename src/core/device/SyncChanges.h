// Sending a controller only what changed: one door's part of a synchronisation that compares
// the database with what the controller last confirmed (model/bll_ControllerState.h), decides
// whether the door can be trusted with changes only, plans the user entries and parameter
// records to write and delete, records every confirmed reply, and reads a sample of entries
// back to check the trust. Anything doubtful makes the door fall back to the full rewrite.
#pragma once

#include <QString>
#include <map>
#include <set>
#include <vector>

#include "base/u_Progress.h"
#include "device/CommSync.h"
#include "model/bll_ControllerState.h"
#include "model/m_RegUser.h"

class TRegUserOperater;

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
  // Reads back a few held entries at random and every one written in this run. Empty when all
  // match, else why not (translated).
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
