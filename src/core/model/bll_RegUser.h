// The authorisation store, and the queue of user entries still to be deleted from the
// controllers (WaitingDelete), which the next synchronisation of each controller sends.
#pragma once

#include <QString>
#include <vector>

#include "base/u_Progress.h"
#include "data/db_Exec.h"
#include "model/bll_Revocation.h"
#include "model/m_RegUser.h"

// The card that identifies a user entry on a controller: the user's card, or for a user
// without a card the UID written twice.
QString EntryCard(const QString& card, const QString& uid);
// The user id of a user's entry on a controller: the UID, or "FFFF" for a user without one.
QString EntryUserId(const QString& uid);

class TRegUserOperater {
 public:
  // RecordId, UKey, DId, CGrpId of the user's authorisations.
  std::vector<TRegUser> GetUserRegs(int userKey);
  // With user, door and control group names; no UPSW, no UInvalidate.
  std::vector<TRegUser> GetUserRegsDetailed(int userKey);
  // Every field; UInvalidate as stored.
  std::vector<TRegUser> GetDoorRegs(int doorId);
  // Those of GetDoorRegs whose user is valid today or later.
  std::vector<TRegUser> GetValidDoorRegs(int doorId);
  // The key of the stored row of reg's user and door; -1 when there is none.
  int FindRegRecordId(const TRegUser& reg);
  void AddReg(const TRegUser& reg);
  void UpdateReg(const TRegUser& reg);
  void DeleteReg(int recordId);
  void DeleteUserRegs(int userKey);
  void DeleteDoorRegs(int doorId);

  // Queues one controller entry for deletion and records it in the revocation ledger, both or
  // neither. An empty UID is queued as the entry was written: "FFFF".
  void AddWaitingDelete(const QString& uid, const QString& card, int deviceId,
                        TRevocationReason reason = TRevocationReason::AuthorisationRemoved);
  // Drops the queued entries of controllers no door has any more.
  void PurgeWaitingDeletes();
  // The deletions queued for one controller and not yet confirmed by it. While there are any,
  // its door must keep its device number, or they would never reach the controller.
  int WaitingDeleteCount(int deviceId);
  // Sends the queued deletions of one controller, UID then entry card. A confirmed row is
  // removed together with its duplicates; the others stay queued. Gives up at the row after
  // the fourth unanswered command. True when no deletion of the controller is left queued.
  bool SendWaitingDeletes(int comNo, int deviceId, IProgress& progress);
  // Queues the entries of the door's users whose validity ended before today. Database errors
  // are rolled back and swallowed.
  void QueueExpiredDeletes(int doorId);
  // Queues the card-less entries (UID written twice) of a user who is getting a card, one per
  // authorisation; run before the card is stored, in the same transaction. Database errors go
  // to the caller (a card stored without them would leave those entries on the controllers).
  void QueueCardlessDeletes(int userKey);
  // Queues the entries of a user whose card is being taken away (deleted or reclaimed): one
  // per authorisation, when the user has a card. Database errors go to the caller.
  void QueueCardDeletes(int userKey, TRevocationReason reason = TRevocationReason::CardDeleted);
  // Queues every entry the controllers may hold for the user as stored now (its UID with its
  // card, or the UID written twice), one per authorisation: before the user goes, or before
  // its UID changes. Database errors go to the caller.
  void QueueUserEntries(int userKey, TRevocationReason reason);
  // Deletes the given authorisations and queues their controller entries, after asking
  // "Are you sure delete?". True when they were deleted (the caller reloads its list); false
  // when the operator said no or it failed (then nothing is kept and the failure was shown).
  bool RemoveAuthorization(const std::vector<TRegUser>& regs);

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();

 private:
  std::vector<TRegUser> ReadRegs(bool dateAsRead);
  void QueueSelectedEntries(const QString& statement, bool cardless, TRevocationReason reason);
  bool UserExists(int userKey);
  void Queue(const QString& uid, const QString& card, int deviceId, TRevocationReason reason,
             const QString& userName, const QString& doorName,
             const QString& expiredOn = QString());

  TQuery FQuery;
};
