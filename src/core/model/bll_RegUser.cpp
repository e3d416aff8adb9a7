/*
 * Reads and writes the registrations that give a user access to a door, and keeps the queue of
 * entries each controller must delete. Every queued deletion goes through Queue, which writes the
 * queue row and its revocation ledger record together. SendWaitingDeletes later sends one
 * controller's queued rows and removes each confirmed row along with its ledger mark. Entries are
 * named as the controller holds them: a user without a UID as "FFFF", and a user without a card as
 * the UID written twice. The methods share one query member, so each call replaces the statement
 * that the previous call left open.
 */
#include "model/bll_RegUser.h"

#include <set>
#include <tuple>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "comm/u_MjComm.h"
#include "model/bll_Rows.h"

namespace {

QString Num(int value) {
  return QString::number(value);
}

// Left outer joins keep a registration whose user, door or group row is missing, with those
// columns empty. The text ends at the door condition, so the door id, and any further conditions,
// follow it.
const char* const kDoorRegs =
    "SELECT RegUser.RecordId, RegUser.UKey, RegUser.DId, RegUser.CGrpId, UserInfo.UID, "
    "UserInfo.UName, UserInfo.UCard, UserInfo.UPSW, Door.DName, Door.DeviceId, "
    "ControlGroup.CGroupName, UserInfo.UInvalidate FROM RegUser left outer join UserInfo on "
    "RegUser.UKey = UserInfo.UKey left outer join Door on RegUser.DId = Door.DId left outer join "
    "ControlGroup on RegUser.CGrpId = ControlGroup.CGrpId where reguser.Did=";

// Ends at "where " so that each caller appends its own condition; UName, DName and UInvalidate are
// read only for the ledger record.
const char* const kQueuedEntries =
    "SELECT UserInfo.UID, UserInfo.UCard, Door.DeviceId, UserInfo.UName, Door.DName, "
    "UserInfo.UInvalidate FROM RegUser left outer join UserInfo on "
    "RegUser.UKey = UserInfo.UKey left outer join Door on RegUser.DId = Door.DId where ";

}  // namespace

// A cardless entry is written with the UID doubled: UID "12AB" gives "12AB12AB". A non-empty card
// is returned as it is.
QString EntryCard(const QString& card, const QString& uid) {
  return card.isEmpty() ? uid + uid : card;
}

// Callers apply this before EntryCard, so a user with neither UID nor card becomes "FFFF" with
// card "FFFFFFFF".
QString EntryUserId(const QString& uid) {
  return uid.isEmpty() ? QStringLiteral("FFFF") : uid;
}

// Fills the fields the open statement selects; `dateAsRead` keeps UInvalidate as stored,
// otherwise it is read as a date and written back in the fixed date format.
std::vector<TRegUser> TRegUserOperater::ReadRegs(bool dateAsRead) {
  // The fields read depend on the columns the open statement selected. UID marks the joined door
  // and group columns; UPSW marks the password and expiry that only the door statements select.
  // Fields that were not selected keep their defaults.
  auto has = [this](const char* name) { return FQuery.HasField(QLatin1String(name)); };
  const bool detailed = has("UID");
  const bool withUser = has("UPSW");
  std::vector<TRegUser> regs;
  regs.reserve(FQuery.RecordCount());
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    auto field = [this](const char* name) { return FQuery.FieldByName(QLatin1String(name)); };
    TRegUser reg;
    reg.RecordId = field("RecordId").AsInteger();
    reg.UKey = field("UKey").AsInteger();
    reg.DId = field("DId").AsInteger();
    reg.CGrpId = field("CGrpId").AsInteger();
    if (detailed) {
      reg.UID = field("UID").AsString();
      reg.UName = field("UName").AsString();
      reg.UCard = field("UCard").AsString();
      reg.DName = field("DName").AsString();
      reg.DeviceId = field("DeviceId").AsInteger();
      reg.CGroupName = field("CGroupName").AsString();
    }
    if (withUser) {
      reg.UPSW = field("UPSW").AsString();
      // With dateAsRead false, the stored expiry is parsed and rewritten in the fixed format, so
      // two differently stored forms of one date come out the same.
      reg.UInvalidate = dateAsRead ? field("UInvalidate").AsString()
                                   : FormatDate(field("UInvalidate").AsDateTime().date());
    }
    regs.push_back(reg);
  }
  return regs;
}

std::vector<TRegUser> TRegUserOperater::GetUserRegs(int userKey) {
  // Only the four registration columns are selected, so ReadRegs leaves the names, card and device
  // id empty.
  OpenQuery(
      QStringLiteral("SELECT RecordId, UKey, DId, CGrpId FROM RegUser where UKey=") + Num(userKey),
      FQuery);
  return ReadRegs(true);
}

std::vector<TRegUser> TRegUserOperater::GetUserRegsDetailed(int userKey) {
  // Joins user, door and group but selects neither password nor expiry, so UPSW and UInvalidate
  // stay empty.
  OpenQuery(QStringLiteral("SELECT RegUser.RecordId, RegUser.UKey, RegUser.DId, RegUser.CGrpId, "
                           "UserInfo.UID, UserInfo.UName, UserInfo.UCard, Door.DName, "
                           "Door.DeviceId, ControlGroup.CGroupName  FROM RegUser left outer join "
                           "UserInfo on  RegUser.UKey = UserInfo.UKey left outer join Door on  "
                           "RegUser.DId = Door.DId left outer join ControlGroup on RegUser.CGrpId "
                           "= ControlGroup.CGrpId where RegUser.UKey=") +
                Num(userKey) + QStringLiteral(" "),
            FQuery);
  return ReadRegs(true);
}

std::vector<TRegUser> TRegUserOperater::GetDoorRegs(int doorId) {
  OpenQuery(QLatin1String(kDoorRegs) + Num(doorId), FQuery);
  return ReadRegs(true);
}

std::vector<TRegUser> TRegUserOperater::GetValidDoorRegs(int doorId) {
  // Compares the stored expiry text with today's formatted date. A registration whose user row is
  // missing has a null expiry and is not selected.
  OpenQuery(QLatin1String(kDoorRegs) + Num(doorId) +
                QStringLiteral(" and UserInfo.UInvalidate>='") + FormatDate(Today()) +
                QStringLiteral("' "),
            FQuery);
  return ReadRegs(false);
}

int TRegUserOperater::FindRegRecordId(const TRegUser& reg) {
  OpenQuery(QStringLiteral("SELECT Recordid FROM RegUser where UKey=") + Num(reg.UKey) +
                QStringLiteral(" and DId=") + Num(reg.DId),
            FQuery);
  // Returns -1 when the user has no registration at that door; when there are several, the first
  // row returned is used.
  if (FQuery.IsEmpty()) return -1;
  return FQuery.FieldByName(QStringLiteral("Recordid")).AsInteger();
}

void TRegUserOperater::AddReg(const TRegUser& reg) {
  // RecordId is not written; the statement sets only the user, door and group.
  ExecSQL(QStringLiteral("insert into RegUser (UKey, DId, CGrpId) values(") + Num(reg.UKey) +
          QStringLiteral(",") + Num(reg.DId) + QStringLiteral(",") + Num(reg.CGrpId) +
          QStringLiteral(")"));
}

void TRegUserOperater::UpdateReg(const TRegUser& reg) {
  // Keyed by RecordId, so the user and the door may both change.
  ExecSQL(QStringLiteral("update RegUser set UKey=") + Num(reg.UKey) + QStringLiteral(",") +
          QStringLiteral("DId=") + Num(reg.DId) + QStringLiteral(",") + QStringLiteral("CGrpId=") +
          Num(reg.CGrpId) + QStringLiteral(" where RecordId=") + Num(reg.RecordId));
}

void TRegUserOperater::DeleteReg(int recordId) {
  ExecSQL(QStringLiteral("delete from RegUser where RecordId=") + Num(recordId));
}

void TRegUserOperater::DeleteUserRegs(int userKey) {
  // Removes registrations only; unlike RemoveAuthorization, nothing is queued for the controllers.
  ExecSQL(QStringLiteral("delete from RegUser where Ukey=") + Num(userKey));
}

void TRegUserOperater::DeleteDoorRegs(int doorId) {
  ExecSQL(QStringLiteral("delete from RegUser where DID=") + Num(doorId));
}

void TRegUserOperater::AddWaitingDelete(const QString& uid, const QString& card, int deviceId,
                                        TRevocationReason reason) {
  // Queued with no user name, door name or expiry in its ledger record.
  Queue(uid, card, deviceId, reason, QString(), QString());
}

void TRegUserOperater::Queue(const QString& uid, const QString& card, int deviceId,
                             TRevocationReason reason, const QString& userName,
                             const QString& doorName, const QString& expiredOn) {
  // A user without a UID was written as "FFFF"; an empty card is sent as that written twice.
  const QString id = EntryUserId(uid);
  TRevocationOp::EnsureLedger();  // before the queue row, which a new ledger would take in
  // The queue row and its ledger record are committed together at Commit.
  TTransactionGuard transaction;
  ExecSQL(QStringLiteral("Insert into WaitingDelete (UID, UCard, DeviceId) Values('") +
          QuotedSql(id) + QStringLiteral("','") + QuotedSql(card) + QStringLiteral("',") +
          Num(deviceId) + QStringLiteral(")"));
  TRevocationOp().Record(id, card, deviceId, reason, userName, doorName, expiredOn);
  transaction.Commit();
}

void TRegUserOperater::PurgeWaitingDeletes() {
  // The ledger records of removed doors are closed before their queue rows are dropped.
  TRevocationOp().CloseDoorsGone();
  ExecSQL(
      QStringLiteral("Delete from WaitingDelete where DeviceId not in(select DeviceId from Door)"));
}

int TRegUserOperater::WaitingDeleteCount(int deviceId) {
  OpenQuery(QStringLiteral("SELECT count(*) from WaitingDelete where DeviceId=") + Num(deviceId),
            FQuery);
  // count(*) always returns exactly one row, so Field(0) is read without an emptiness check.
  return FQuery.Field(0).AsInteger();
}

bool TRegUserOperater::SendWaitingDeletes(int comNo, int deviceId, IProgress& progress) {
  // Takes in what is queued before any of it goes, also what a program without the ledger
  // queued since it was made.
  TRevocationOp().RecordUnledgered(deviceId);
  OpenQuery(QStringLiteral("SELECT * from WaitingDelete where DeviceId=") + Num(deviceId), FQuery);
  const int count = FQuery.RecordCount();
  // Positions run from 0 to count - 1. With nothing queued, the range is 0 to 0, the loop never
  // runs, and the call returns true.
  progress.SetRange(0, count > 0 ? count - 1 : 0);
  // Rows already removed with an earlier confirmed duplicate need no second command.
  std::set<std::tuple<QString, QString, int>> confirmed;
  int unanswered = 0;
  bool allConfirmed = true;
  for (int i = 0; i < count; ++i) {
    FQuery.MoveTo(i);
    progress.SetPosition(i);
    progress.Repaint();
    // Only result 3 counts as unanswered. After the fourth one, this check at the top of the next
    // pass stops before sending anything more: answers 3, 3, 3, 3 mean the fifth row is never
    // sent.
    if (unanswered > 3) {
      progress.SetPosition(0);
      return false;
    }
    const QString uid = FQuery.FieldByName(QStringLiteral("UID")).AsString();
    const QString queuedCard = FQuery.FieldByName(QStringLiteral("UCard")).AsString();
    const int rowDevice = FQuery.FieldByName(QStringLiteral("DeviceId")).AsInteger();
    const auto row = std::make_tuple(uid, queuedCard, rowDevice);
    // The delete below removes every queue row with the same UID, card and device, but the open
    // query still lists those rows; this check skips the later copies.
    if (confirmed.count(row)) continue;
    // The command sends its UserId before its CardNo, as the synchronisation's own deletion.
    const int result = MjDeleteUser(comNo, rowDevice, EntryCard(queuedCard, uid), uid);
    if (result == 0) {
      // Removing the queue rows and marking the ledger record as sent commit together.
      TTransactionGuard transaction;
      ExecSQL(QStringLiteral("Delete from WaitingDelete where UID='") + QuotedSql(uid) +
              QStringLiteral("' and UCard='") + QuotedSql(queuedCard) +
              QStringLiteral("' and DeviceId=") + Num(rowDevice));
      TRevocationOp().MarkSent(uid, queuedCard, rowDevice);
      transaction.Commit();
      confirmed.insert(row);
    } else {
      // Any non-zero result leaves the row queued for a later run and makes the whole call return
      // false.
      allConfirmed = false;
      if (result == 3) ++unanswered;
    }
  }
  return allConfirmed;
}

// Queues one entry per row the statement selects: the card as stored, or (cardless) the UID
// written twice. Database errors go to the caller, with nothing of it queued.
void TRegUserOperater::QueueSelectedEntries(const QString& statement, bool cardless,
                                            TRevocationReason reason) {
  OpenQuery(statement, FQuery);
  // The statement is opened before the transaction starts, and every one of its rows is queued
  // inside that single transaction.
  TTransactionGuard transaction;
  const bool expired = reason == TRevocationReason::UserExpired;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    auto field = [this](const char* name) { return FQuery.FieldByName(QLatin1String(name)); };
    const QString uid = EntryUserId(field("UID").AsString());
    // The UID is normalised first, so a cardless user without a UID gets the card "FFFFFFFF".
    const QString card = cardless ? uid + uid : field("UCard").AsString();
    Queue(uid, card, field("DeviceId").AsInteger(), reason, field("UName").AsString(),
          field("DName").AsString(), expired ? field("UInvalidate").AsString() : QString());
  }
  transaction.Commit();
}

void TRegUserOperater::QueueExpiredDeletes(int doorId) {
  // The synchronisation carries on: the entries are queued again next time.
  try {
    // Selects this door's registrations whose user expiry text is earlier than today's formatted
    // date; an error is swallowed and nothing is queued.
    QueueSelectedEntries(QLatin1String(kQueuedEntries) + QStringLiteral("reguser.Did=") +
                             Num(doorId) + QStringLiteral(" and UserInfo.UInvalidate<'") +
                             FormatDate(Today()) + QStringLiteral("' "),
                         false, TRevocationReason::UserExpired);
  } catch (const std::exception&) {
  }
}

void TRegUserOperater::QueueCardlessDeletes(int userKey) {
  // Each of the user's door entries is queued in its cardless form, the UID doubled, whatever card
  // the user holds now.
  QueueSelectedEntries(
      QLatin1String(kQueuedEntries) + QStringLiteral("RegUser.UKey=") + Num(userKey), true,
      TRevocationReason::CardIssued);
}

void TRegUserOperater::QueueCardDeletes(int userKey, TRevocationReason reason) {
  for (const TRegUser& reg : GetUserRegsDetailed(userKey)) {
    // Registrations with an empty card are skipped; the UID passes as read, and Queue turns an
    // empty one into "FFFF".
    if (!reg.UCard.isEmpty()) Queue(reg.UID, reg.UCard, reg.DeviceId, reason, reg.UName, reg.DName);
  }
}

void TRegUserOperater::QueueUserEntries(int userKey, TRevocationReason reason) {
  for (const TRegUser& reg : GetUserRegsDetailed(userKey)) {
    const QString id = EntryUserId(reg.UID);
    // Every registration of the user is queued, each card in the form it was written to the
    // controller.
    Queue(id, EntryCard(reg.UCard, id), reg.DeviceId, reason, reg.UName, reg.DName);
  }
}

bool TRegUserOperater::UserExists(int userKey) {
  OpenQuery(QStringLiteral("select 1 from UserInfo where UKey=") + Num(userKey), FQuery);
  return !FQuery.IsEmpty();
}

bool TRegUserOperater::RemoveAuthorization(const std::vector<TRegUser>& regs) {
  // Answering no returns false, with nothing deleted or queued.
  if (!HintYesNo(_("Are you sure delete?"))) return false;
  try {
    // All deletions and queue rows go into one transaction; any exception shows the error box and
    // returns false before Commit is reached.
    TTransactionGuard transaction;
    for (const TRegUser& reg : regs) {
      // The registration row is deleted first, even when its user row is gone.
      DeleteReg(reg.RecordId);
      // The authorisation of a user row that is gone was never written: nothing to remove.
      if (!UserExists(reg.UKey)) continue;
      const QString id = EntryUserId(reg.UID);
      Queue(id, EntryCard(reg.UCard, id), reg.DeviceId, TRevocationReason::AuthorisationRemoved,
            reg.UName, reg.DName);
    }
    transaction.Commit();
  } catch (const std::exception&) {
    HintBox(_("Delete authority information error."));
    return false;
  }
  return true;
}

// The three calls name the global functions with ::, because these members share their names and
// would otherwise call themselves.
void TRegUserOperater::BeginTrans() {
  ::BeginTrans();
}
void TRegUserOperater::CommitTrans() {
  ::CommitTrans();
}
void TRegUserOperater::RollbackTrans() {
  ::RollbackTrans();
}
