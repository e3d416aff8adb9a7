/*
 * Keeps the revocation ledger table in step with the WaitingDelete queue by building SQL text and
 * running it through ExecSQL and OpenQuery. The methods that run a statement call EnsureLedger
 * first, so the table exists, seeded from the queue, before anything touches it. A row moves from
 * pending to sent (SentAt set), verified (VerifiedAt set) and closed (Closed nonzero); the
 * statements select rows by these columns rather than by a stored state. Read turns rows into
 * TRevocation values in the same state order that TRevocation::State computes. Every lookup reuses
 * the member FQuery, so a result holds only until the next call.
 */
#include "model/bll_Revocation.h"

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_FirstUse.h"

namespace {

QString Num(int value) {
  return QString::number(value);
}

// Every user, card and time value enters a statement through this: QuotedSql, then single quotes,
// giving an SQL string literal.
QString Quoted(const QString& text) {
  return QStringLiteral("'") + QuotedSql(text) + QStringLiteral("'");
}

// Stamps QueuedAt, SentAt, VerifiedAt, FoundAt and ClosedAt. Because they are text, comparisons
// such as QueuedAt> are comparisons of this text.
QString NowText() {
  return Quoted(FormatDateTimeText(Now()));
}

// Two statements in one string. Closed holds a TRevocationClosure number, with 0 meaning open.
// Requeued counts the MarkFoundPresent calls. The index covers the (DeviceId, UID, UCard) lookups
// built by EntryKey.
const char* const kCreateLedger =
    "CREATE TABLE RevocationLedger (LedgerId INTEGER PRIMARY KEY AUTOINCREMENT, UID TEXT, "
    "UCard TEXT, DeviceId INTEGER, UName TEXT, DName TEXT, Reason INTEGER, QueuedAt TEXT, "
    "SentAt TEXT, VerifiedAt TEXT, FoundAt TEXT, Requeued INTEGER DEFAULT 0, "
    "Closed INTEGER DEFAULT 0, ClosedAt TEXT);"
    "CREATE INDEX idx_RevocationLedger_Entry ON RevocationLedger (DeviceId, UID, UCard)";

// The state as a sortable number, in the order of TRevocationState.
const char* const kStateOrder =
    "case when Closed<>0 then 3 when VerifiedAt is not null then 2 when SentAt is not null then 1 "
    "else 0 end";

// The column order here must match the field indexes read in Read. The trailing "where " takes the
// caller's condition.
const char* const kSelect =
    "SELECT LedgerId, UID, UCard, DeviceId, UName, DName, Reason, QueuedAt, SentAt, VerifiedAt, "
    "FoundAt, Requeued, Closed, ClosedAt FROM RevocationLedger where ";

// One revocation is identified by UID, entry card and device number. For example, "A1", "123" and
// 5 give UID='A1' and UCard='123' and DeviceId=5.
QString EntryKey(const QString& uid, const QString& card, int deviceId) {
  return QStringLiteral("UID=") + Quoted(uid) + QStringLiteral(" and UCard=") + Quoted(card) +
         QStringLiteral(" and DeviceId=") + Num(deviceId);
}

// Open and unverified: the rows that Record and MarkSent treat as the current revocation of an
// entry.
const char* const kOpen = " and Closed=0 and VerifiedAt is null";

}  // namespace

QString RevocationReasonText(TRevocationReason reason) {
  switch (reason) {
    case TRevocationReason::QueuedEarlier:
      return _("queued earlier");
    case TRevocationReason::AuthorisationRemoved:
      return _("authorisation removed");
    case TRevocationReason::CardDeleted:
      return _("card deleted");
    case TRevocationReason::CardReclaimed:
      return _("card reclaimed");
    case TRevocationReason::UserExpired:
      return _("user expired");
    case TRevocationReason::UserDeleted:
      return _("user deleted");
    case TRevocationReason::UidChanged:
      return _("UID changed");
    case TRevocationReason::CardIssued:
      return _("card issued");
  }
  // A stored number that has no enumerator is shown as the number itself.
  return QString::number(static_cast<int>(reason));
}

QString RevocationStateText(TRevocationState state) {
  switch (state) {
    case TRevocationState::Pending:
      return _("pending");
    case TRevocationState::Sent:
      return _("sent");
    case TRevocationState::Verified:
      return _("verified");
    case TRevocationState::Closed:
      return _("closed");
  }
  return QString();
}

// Closure is tested first, so a verified row that was later closed reads as Closed, the same
// precedence kStateOrder uses for sorting.
TRevocationState TRevocation::State() const {
  if (Closure != TRevocationClosure::None) return TRevocationState::Closed;
  if (!VerifiedAt.isEmpty()) return TRevocationState::Verified;
  if (!SentAt.isEmpty()) return TRevocationState::Sent;
  return TRevocationState::Pending;
}

void TRevocationOp::EnsureLedger() {
  static int checkedOpen = -1;
  // The lambda creates the table and then copies in everything already waiting. The empty device
  // condition means every controller.
  EnsureTable(checkedOpen, QStringLiteral("RevocationLedger"), [] {
    ExecSQL(QLatin1String(kCreateLedger));
    RecordQueuedElsewhere(QString());
  });
}

// Adds one row per distinct UID, UCard and DeviceId in WaitingDelete, so duplicate queue rows give
// a single revocation. Names come from the current UserInfo and Door rows and stay null when there
// is none. deviceCondition is appended after "1=1 ", so it must begin with " and".
void TRevocationOp::RecordQueuedElsewhere(const QString& deviceCondition) {
  ExecSQL(QStringLiteral(
              "insert into RevocationLedger (UID, UCard, DeviceId, UName, DName, Reason, "
              "QueuedAt) select w.UID, w.UCard, w.DeviceId, (select UName from UserInfo u where "
              "u.UID=w.UID limit 1), (select DName from Door d where d.DeviceId=w.DeviceId "
              "limit 1), ") +
          Num(static_cast<int>(TRevocationReason::QueuedEarlier)) + QStringLiteral(", ") +
          NowText() +
          QStringLiteral(" from (select distinct UID, UCard, DeviceId from WaitingDelete where "
                         "1=1 ") +
          deviceCondition +
          QStringLiteral(") w where not exists (select 1 from RevocationLedger l where "
                         "l.UID=w.UID and l.UCard=w.UCard and l.DeviceId=w.DeviceId and "
                         "l.Closed=0 and (l.VerifiedAt is null or l.Reason=") +
          // An expiry queued again after its verification is that verified revocation.
          Num(static_cast<int>(TRevocationReason::UserExpired)) + QStringLiteral("))"));
}

void TRevocationOp::RecordUnledgered(int deviceId) {
  EnsureLedger();
  // Limits the seeding to this controller's queue rows.
  RecordQueuedElsewhere(QStringLiteral(" and DeviceId=") + Num(deviceId));
}

void TRevocationOp::Record(const QString& uid, const QString& card, int deviceId,
                           TRevocationReason reason, const QString& userName,
                           const QString& doorName, const QString& expiredOn) {
  EnsureLedger();
  const QString key = EntryKey(uid, card, deviceId);
  // Takes the newest open, unverified row of the entry. Clearing its SentAt makes it pending
  // again, and its reason and QueuedAt stay as first recorded.
  OpenQuery(QStringLiteral("select LedgerId from RevocationLedger where ") + key +
                QLatin1String(kOpen) + QStringLiteral(" order by LedgerId desc limit 1"),
            FQuery);
  if (!FQuery.IsEmpty()) {
    ExecSQL(QStringLiteral("update RevocationLedger set SentAt=null where LedgerId=") +
            Num(FQuery.Field(0).AsInteger()));
    return;
  }
  // Only open rows count here, so once CloseRegranted has closed an earlier expiry, the next
  // expiry inserts a new row.
  if (!expiredOn.isEmpty()) {
    OpenQuery(QStringLiteral("select 1 from RevocationLedger where ") + key +
                  QStringLiteral(" and Closed=0 and Reason=") + Num(static_cast<int>(reason)) +
                  QStringLiteral(" and QueuedAt>") + Quoted(expiredOn),
              FQuery);
    if (!FQuery.IsEmpty()) return;
  }
  QString user = userName;
  if (user.isEmpty()) {
    // With several users under one UID, limit 1 takes whichever row the database returns first.
    OpenQuery(QStringLiteral("select UName from UserInfo where UID=") + Quoted(uid) +
                  QStringLiteral(" limit 1"),
              FQuery);
    if (!FQuery.IsEmpty()) user = FQuery.Field(0).AsString();
  }
  QString door = doorName;
  if (door.isEmpty()) {
    OpenQuery(QStringLiteral("select DName from Door where DeviceId=") + Num(deviceId) +
                  QStringLiteral(" limit 1"),
              FQuery);
    if (!FQuery.IsEmpty()) door = FQuery.Field(0).AsString();
  }
  // SentAt, VerifiedAt and Closed are left unset, so the new row starts as Pending.
  ExecSQL(QStringLiteral("insert into RevocationLedger (UID, UCard, DeviceId, UName, DName, "
                         "Reason, QueuedAt) values(") +
          Quoted(uid) + QStringLiteral(",") + Quoted(card) + QStringLiteral(",") + Num(deviceId) +
          QStringLiteral(",") + Quoted(user) + QStringLiteral(",") + Quoted(door) +
          QStringLiteral(",") + Num(static_cast<int>(reason)) + QStringLiteral(",") + NowText() +
          QStringLiteral(")"));
}

void TRevocationOp::MarkSent(const QString& uid, const QString& card, int deviceId) {
  EnsureLedger();
  // The "SentAt is null" test keeps the first confirmation time when a deletion is confirmed
  // twice. An entry with no open row changes nothing.
  ExecSQL(QStringLiteral("update RevocationLedger set SentAt=") + NowText() +
          QStringLiteral(" where ") + EntryKey(uid, card, deviceId) + QLatin1String(kOpen) +
          QStringLiteral(" and SentAt is null"));
}

void TRevocationOp::MarkVerified(const std::vector<int>& ids) {
  // An empty list would produce "in ()", so it returns before touching the database.
  if (ids.empty()) return;
  EnsureLedger();
  QStringList keys;
  for (int id : ids) keys << Num(id);
  // Matches by id alone, without testing Closed or SentAt.
  ExecSQL(QStringLiteral("update RevocationLedger set VerifiedAt=") + NowText() +
          QStringLiteral(" where LedgerId in (") + keys.join(QLatin1Char(',')) +
          QStringLiteral(")"));
}

void TRevocationOp::MarkFoundPresent(int id) {
  EnsureLedger();
  // Clearing SentAt returns the row to pending, so PendingForDevice and the PendingOnly list show
  // it again. Requeued counts how often a verify found the entry.
  ExecSQL(QStringLiteral("update RevocationLedger set SentAt=null, FoundAt=") + NowText() +
          QStringLiteral(", Requeued=Requeued+1 where LedgerId=") + Num(id));
}

void TRevocationOp::CloseGrantedAgain(int id) {
  EnsureLedger();
  // Closes the row by id, whatever its state.
  ExecSQL(QStringLiteral("update RevocationLedger set Closed=") +
          Num(static_cast<int>(TRevocationClosure::GrantedAgain)) + QStringLiteral(", ClosedAt=") +
          NowText() + QStringLiteral(" where LedgerId=") + Num(id));
}

void TRevocationOp::CloseRegranted(int deviceId, const QStringList& entries) {
  if (entries.isEmpty()) return;
  EnsureLedger();
  QStringList keys;
  // Each whole "UID|entry card" becomes a literal, to compare with UID||'|'||entry card.
  for (const QString& entry : entries) keys << Quoted(entry);
  // The expiry queues a card-less user's entry with an empty card: its entry card is the UID
  // written twice.
  QStringList cards;
  // section(..., 1) keeps the text after the first '|', the entry card. For example, "7|555" gives
  // "555".
  for (const QString& entry : entries) cards << Quoted(entry.section(QLatin1Char('|'), 1));
  // Rebuilds the entry card from a stored row. UID "12" with UCard '' gives "1212", while a
  // non-empty UCard is used as it is.
  const QString entryCard = QStringLiteral("(case when UCard='' then UID||UID else UCard end)");
  const QString open =
      QStringLiteral(" where DeviceId=") + Num(deviceId) + QStringLiteral(" and Closed=0 and ");
  // Closes verified rows whose exact UID and entry card were stored again. Sent rows of that same
  // pair are left unchanged by both statements.
  ExecSQL(QStringLiteral("update RevocationLedger set Closed=") +
          Num(static_cast<int>(TRevocationClosure::GrantedAgain)) + QStringLiteral(", ClosedAt=") +
          NowText() + open + QStringLiteral("VerifiedAt is not null and UID||'|'||") + entryCard +
          QStringLiteral(" in (") + keys.join(QLatin1Char(',')) + QStringLiteral(")"));
  // Closes sent, unverified rows under one of the cards but of another UID. For example, with
  // entries ["7|555"], a sent row of UID 9 with card 555 is closed as Replaced.
  ExecSQL(QStringLiteral("update RevocationLedger set Closed=") +
          Num(static_cast<int>(TRevocationClosure::Replaced)) + QStringLiteral(", ClosedAt=") +
          NowText() + open + QStringLiteral("SentAt is not null and VerifiedAt is null and ") +
          entryCard + QStringLiteral(" in (") + cards.join(QLatin1Char(',')) +
          QStringLiteral(") and UID||'|'||") + entryCard + QStringLiteral(" not in (") +
          keys.join(QLatin1Char(',')) + QStringLiteral(")"));
}

void TRevocationOp::CloseDoorsGone() {
  EnsureLedger();
  // Only open, unverified rows are closed. Verified rows of a removed door keep Closed=0.
  ExecSQL(QStringLiteral("update RevocationLedger set Closed=") +
          Num(static_cast<int>(TRevocationClosure::DoorGone)) + QStringLiteral(", ClosedAt=") +
          NowText() +
          QStringLiteral(" where Closed=0 and VerifiedAt is null and DeviceId not in(select "
                         "DeviceId from Door)"));
}

void TRevocationOp::FollowRenumberedDoor(int fromDeviceId, int toDeviceId) {
  EnsureLedger();
  // Pending, verified and closed rows keep the old device number.
  ExecSQL(QStringLiteral("update RevocationLedger set DeviceId=") + Num(toDeviceId) +
          QStringLiteral(" where DeviceId=") + Num(fromDeviceId) +
          QStringLiteral(" and Closed=0 and SentAt is not null and VerifiedAt is null"));
}

std::vector<TRevocation> TRevocationOp::Read(const QString& where) {
  EnsureLedger();
  // kStateOrder sorts Pending (0) to Closed (3). Within a state, rows run newest QueuedAt first,
  // with LedgerId breaking ties.
  OpenQuery(QLatin1String(kSelect) + where + QStringLiteral(" order by ") +
                QLatin1String(kStateOrder) + QStringLiteral(", QueuedAt desc, LedgerId desc"),
            FQuery);
  std::vector<TRevocation> rows;
  rows.reserve(FQuery.RecordCount());
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    auto field = [this](int i) { return FQuery.Field(i); };
    TRevocation r;
    r.Id = field(0).AsInteger();
    r.UID = field(1).AsString();
    r.UCard = field(2).AsString();
    r.DeviceId = field(3).AsInteger();
    r.UName = field(4).AsString();
    r.DName = field(5).AsString();
    // Reason and Closure are cast from the stored numbers without a range check.
    r.Reason = static_cast<TRevocationReason>(field(6).AsInteger());
    r.QueuedAt = field(7).AsString();
    r.SentAt = field(8).AsString();
    r.VerifiedAt = field(9).AsString();
    r.FoundAt = field(10).AsString();
    r.Requeued = field(11).AsInteger();
    r.Closure = static_cast<TRevocationClosure>(field(12).AsInteger());
    r.ClosedAt = field(13).AsString();
    rows.push_back(r);
  }
  return rows;
}

std::vector<TRevocation> TRevocationOp::List(const TRevocationFilter& filter) {
  QString where = QStringLiteral("1=1");
  const QString user = filter.User.trimmed();
  if (!user.isEmpty()) {
    where += QStringLiteral(" and (instr(lower(UID), lower(") + Quoted(user) +
             QStringLiteral("))>0 or instr(lower(UName), lower(") + Quoted(user) +
             QStringLiteral("))>0)");
  }
  if (filter.DeviceId > 0) where += QStringLiteral(" and DeviceId=") + Num(filter.DeviceId);
  if (filter.From.isValid())
    where += QStringLiteral(" and QueuedAt>=") + Quoted(FormatDate(filter.From));
  if (filter.To.isValid())
    where += QStringLiteral(" and QueuedAt<") + Quoted(FormatDate(filter.To.addDays(1)));
  // Matches exactly the Pending state: open and not confirmed.
  if (filter.PendingOnly) where += QStringLiteral(" and Closed=0 and SentAt is null");
  return Read(where);
}

std::vector<TRevocation> TRevocationOp::PendingForDevice(int deviceId) {
  // The same condition as PendingOnly, for one controller.
  return Read(QStringLiteral("DeviceId=") + Num(deviceId) +
              QStringLiteral(" and Closed=0 and SentAt is null"));
}

std::vector<TRevocation> TRevocationOp::SentUnverified(int deviceId) {
  // The rows a verify can prove gone: confirmed, still open, not yet verified.
  return Read(QStringLiteral("DeviceId=") + Num(deviceId) +
              QStringLiteral(" and Closed=0 and SentAt is not null and VerifiedAt is null"));
}

QString TRevocationOp::UnissuedCard() {
  EnsureLedger();
  // 99999998 downwards: halves that differ (no UID written twice), at the top of the range
  // where issued cards are rare.
  for (int n = 98; n >= 0; --n) {
    // The width of 2 with a '0' fill pads the number: n=5 gives "99999905", so the loop tries
    // 99999998 down to 99999900.
    const QString card = QStringLiteral("999999%1").arg(n, 2, 10, QLatin1Char('0'));
    const QString c = Quoted(card);
    // One query checks five tables; the first card that none of them holds is returned.
    OpenQuery(QStringLiteral("select 1 from UserInfo where UCard=") + c +
                  QStringLiteral(" union all select 1 from WaitingDelete where UCard=") + c +
                  QStringLiteral(" union all select 1 from RevocationLedger where UCard=") + c +
                  QStringLiteral(" union all select 1 from WaitingCard where CardNo=") + c +
                  QStringLiteral(" union all select 1 from Cards where card=") + c +
                  QStringLiteral(" limit 1"),
              FQuery);
    if (FQuery.IsEmpty()) return card;
  }
  return QStringLiteral("99999899");  // a database that knows all of them
}
