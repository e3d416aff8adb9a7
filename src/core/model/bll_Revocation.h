// The revocation ledger: every controller entry queued for deletion, with who and where it
// was, why, when it was queued, when the controller confirmed the deletion (sent) and when a
// later read of the controller showed it gone (verified). It lives in its own table of the
// main database, beside WaitingDelete, which stays the queue the synchronisation sends; the
// table is made on first use in a file that lacks it, and what is waiting then enters it.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "data/db_Exec.h"

// Why an entry was queued. Stored as its number: keep the numbers.
enum class TRevocationReason {
  QueuedEarlier = 0,  // already waiting when the ledger was made
  AuthorisationRemoved = 1,
  CardDeleted = 2,
  CardReclaimed = 3,
  UserExpired = 4,
  UserDeleted = 5,
  UidChanged = 6,
  CardIssued = 7,  // the card-less entry of a user who has got a card
};
QString RevocationReasonText(TRevocationReason reason);  // translated

enum class TRevocationState {
  Pending = 0,   // queued, not yet confirmed by the controller
  Sent = 1,      // the controller confirmed the deletion
  Verified = 2,  // a read of the controller showed the entry gone
  Closed = 3,    // no longer to be sent: the door went, or the entry was granted again
};
QString RevocationStateText(TRevocationState state);  // translated

// Why an entry was closed.
// Replaced: the controller took another user's entry under the same card, which takes the place
// of the revoked one (a controller holds one entry per card).
enum class TRevocationClosure { None = 0, DoorGone = 1, GrantedAgain = 2, Replaced = 3 };

struct TRevocation {
  int Id = 0;
  QString UID;
  QString UCard;  // the entry card as queued
  int DeviceId = 0;
  QString UName;  // at the time of queueing
  QString DName;
  TRevocationReason Reason = TRevocationReason::QueuedEarlier;
  QString QueuedAt;  // yyyy-mm-dd HH:MM:SS; the later ones empty until they happen
  QString SentAt;
  QString VerifiedAt;
  QString FoundAt;  // the last verify that found the entry still on the controller
  int Requeued = 0;
  TRevocationClosure Closure = TRevocationClosure::None;
  QString ClosedAt;

  TRevocationState State() const;
};

// What the ledger list shows; empty fields do not filter.
struct TRevocationFilter {
  QString User;      // part of the UID or of the user's name, any letter case
  int DeviceId = 0;  // 0: every door
  QDate From;        // queued on or after
  QDate To;          // queued on or before
  bool PendingOnly = false;
};

class TRevocationOp {
 public:
  // Makes the ledger table when the open database lacks it, and enters the entries then
  // waiting in WaitingDelete (reason "queued earlier"). Cheap after the first call per file.
  static void EnsureLedger();
  // Enters the controller's queued entries that no open ledger entry stands for: a program
  // that keeps no ledger may have queued them since (reason "queued earlier").
  void RecordUnledgered(int deviceId);

  // Records one queued entry. Names left empty are looked up (the user by UID, the door by
  // device number). An entry of the same UID, card and controller that is not verified yet is
  // the same revocation: it becomes pending again and keeps its first reason and time. With
  // `expiredOn` (a user's last valid day), an expiry of that entry recorded after that day is
  // the same one too, even when verified: the synchronisation queues expired users each time.
  // Once the entry was written to the controller again (CloseRegranted), it is a new one.
  void Record(const QString& uid, const QString& card, int deviceId, TRevocationReason reason,
              const QString& userName = QString(), const QString& doorName = QString(),
              const QString& expiredOn = QString());
  // The controller confirmed the deletion of this entry.
  void MarkSent(const QString& uid, const QString& card, int deviceId);
  // A read of the controller showed these entries gone (one statement for them all).
  void MarkVerified(const std::vector<int>& ids);
  // A verify found the entry still on the controller (it has been queued again).
  void MarkFoundPresent(int id);
  // The entry is on the controller rightly: the user holds that door again.
  void CloseGrantedAgain(int id);
  // The controller confirmed storing these entries ("UID|entry card"): their verified
  // revocations no longer stand (closed as granted again), so a later removal of the same entry
  // is a new revocation, an expiry included; sent revocations of another UID under one of these
  // cards are closed as replaced (no read could prove them gone any more).
  void CloseRegranted(int deviceId, const QStringList& entries);
  // Closes the unverified entries of controllers no door has any more.
  void CloseDoorsGone();
  // A door's controller answers to another device number now: the deletions it confirmed under
  // the old one follow it, so that a verify of the door can still prove them and they are not
  // closed as gone with the old number. (Queued ones stay with their queue rows.)
  void FollowRenumberedDoor(int fromDeviceId, int toDeviceId);

  // Pending first, then sent, then verified, then closed; newest first within each.
  std::vector<TRevocation> List(const TRevocationFilter& filter);
  // What the door view shows: the entries of one controller not yet confirmed.
  std::vector<TRevocation> PendingForDevice(int deviceId);
  // What a verify checks: the entries of one controller confirmed but not yet verified.
  std::vector<TRevocation> SentUnverified(int deviceId);
  // A card number that no user, queued or recorded revocation, or card list of the database
  // knows, and that is no UID written twice: no controller entry of ours can be under it, so a
  // controller's answer for it is its answer for an entry it does not hold.
  QString UnissuedCard();

 private:
  std::vector<TRevocation> Read(const QString& where);
  // Enters the queued entries (of `deviceCondition`, a statement piece) without an open entry.
  static void RecordQueuedElsewhere(const QString& deviceCondition);
  TQuery FQuery;
};
