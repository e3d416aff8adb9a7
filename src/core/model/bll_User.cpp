/*
 * Reads and writes user groups and users by building SQL text, with QuotedSql for text values and
 * Num for integers, and running it through OpenQuery, ExecSQL and RowsExist. Each operator keeps
 * one TQuery, FQuery, and every query method reopens it, replacing the previous result.
 * TUserOperater's list methods open a statement and then hand FQuery to ReadUsers, which turns
 * whatever rows and columns it holds into TUserInfo values. Reclaiming a card and copying a user
 * each run several writes under a TTransactionGuard, so those writes commit together.
 */
#include "model/bll_User.h"

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"
#include "model/bll_Rows.h"

namespace {

QString Num(int value) {
  return QString::number(value);
}

// SQLite's upper() changes only ASCII letters; the name compared with it must match that.
QString AsciiUpper(QString text) {
  // Only a to z move, by the fixed distance from 'a' to 'A'. An accented letter such as 'é' stays
  // as it is, as upper() leaves it.
  for (QChar& c : text) {
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  }
  return text;
}

// These are the fourteen columns ReadUsers reads in full. Callers append their where clause after
// the trailing space.
const char* const kUserColumns =
    "SELECT UKey, UGrpId, UID, UName, UFName, ULName, UCard, UPSW, USex, UInvalidate, UTel, "
    "URemark,UserDefine1,UserDefine2 FROM UserInfo ";

// A validity date as the fixed format writes it. A text already in that form is taken as it
// is: parsing every date costs more than the rest of reading a user.
QString NormalisedDate(const TField& field) {
  const QString text = field.AsString();
  // Only the yyyy-mm-dd shape is checked here. For example, '2024-02-30' has that shape but QDate
  // rejects it, so it falls through to the parse below, while '2024-02-29' is returned unchanged.
  if (text.size() == 10 && text[4] == QLatin1Char('-') && text[7] == QLatin1Char('-')) {
    bool y = false, m = false, d = false;
    const QDate date(text.left(4).toInt(&y), text.mid(5, 2).toInt(&m), text.mid(8, 2).toInt(&d));
    if (y && m && d && date.isValid()) return text;
  }
  // Any other text is converted by the field's date-time conversion and rewritten by FormatDate.
  return FormatDate(field.AsDateTime().date());
}

}  // namespace

QString FormatUserId(int number) {
  // The width is a minimum and the fill goes on the left: 7 gives '0007', while 12345 stays
  // '12345'.
  return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

// ---- TUGroupOperater ----------------------------------------------------------------------

TUserGrp UngroupedUserGroup() {
  // The group is built on each call, so the name is translated in the language current at that
  // call.
  return TUserGrp{0, _("Ungrouped Users")};
}

namespace {

// Reads UGrpId and UGrpName from every row of an already opened query. Both group queries give
// their columns exactly these names.
std::vector<TUserGrp> ReadGroups(TQuery& query) {
  std::vector<TUserGrp> groups;
  groups.reserve(query.RecordCount());
  for (query.First(); !query.Eof(); query.Next()) {
    TUserGrp group;
    group.UGrpId = query.FieldByName(QStringLiteral("UGrpId")).AsInteger();
    group.UGrpName = query.FieldByName(QStringLiteral("UGrpName")).AsString();
    groups.push_back(group);
  }
  return groups;
}

}  // namespace

std::vector<TUserGrp> TUGroupOperater::GetGroups() {
  OpenQuery(QStringLiteral("SELECT UGrpId, UGrpName FROM UserGrp"), FQuery);
  return ReadGroups(FQuery);
}

std::vector<TUserGrp> TUGroupOperater::GetCardlessUserGroups() {
  OpenQuery(
      QStringLiteral("select distinct UserInfo.UGrpId as UGrpId, UserGrp.UGrpName as UGrpName from "
                     "UserInfo left outer join UserGrp on UserInfo.UGrpId = UserGrp.UGrpId where "
                     "(UserInfo.UCard='' or UserInfo.UCard is null) "),
      FQuery);
  return ReadGroups(FQuery);
}

void TUGroupOperater::AddGroup(const TUserGrp& group) {
  // The id is written as given; the database does not assign it.
  ExecSQL(QStringLiteral("insert into UserGrp (UGrpId, UGrpName)values(") + Num(group.UGrpId) +
          QStringLiteral(", '") + QuotedSql(group.UGrpName) + QStringLiteral("') "));
}

void TUGroupOperater::RenameGroup(const TUserGrp& group) {
  ExecSQL(QStringLiteral("update UserGrp set UGrpName='") + QuotedSql(group.UGrpName) +
          QStringLiteral("' where UGrpId=") + Num(group.UGrpId));
}

void TUGroupOperater::DeleteGroup(int groupId) {
  ExecSQL(QStringLiteral("delete from UserGrp where UGrpId=") + Num(groupId));
}

int TUGroupOperater::NextGroupId() {
  return NextId(QStringLiteral("UserGrp"), QStringLiteral("UGrpId"));
}

bool TUGroupOperater::GroupNameExists(const QString& name, int exceptId) {
  // The column goes through SQLite's upper() and the name through AsciiUpper, so 'staff' matches a
  // stored 'Staff', while non-ASCII letters must match exactly.
  return RowsExist(QStringLiteral("SELECT UGrpId FROM UserGrp where upper(UGrpName)='") +
                       AsciiUpper(QuotedSql(name)) + QStringLiteral("' and UGrpId<>") +
                       Num(exceptId),
                   FQuery);
}

bool TUGroupOperater::GroupHasUsers(int groupId) {
  return RowsExist(QStringLiteral("SELECT UKey FROM UserInfo where UGrpId=") + Num(groupId),
                   FQuery);
}

// ---- TUserOperater ------------------------------------------------------------------------

// Reads every listed user. `dateAsRead` keeps UInvalidate as stored; otherwise it is read as
// a date and written back in the fixed date format.
std::vector<TUserInfo> TUserOperater::ReadUsers(bool dateAsRead) {
  // The card-less query selects only seven columns. Without UPSW the remaining fields keep their
  // defaults instead of being read from fields the query lacks.
  const bool complete = FQuery.HasField(QStringLiteral("UPSW"));
  std::vector<TUserInfo> users;
  users.reserve(FQuery.RecordCount());
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    auto text = [this](const char* name) {
      return FQuery.FieldByName(QLatin1String(name)).AsString();
    };
    TUserInfo user;
    user.UKey = FQuery.FieldByName(QStringLiteral("UKey")).AsInteger();
    user.UGrpId = FQuery.FieldByName(QStringLiteral("UGrpId")).AsInteger();
    user.UID = text("UID");
    user.UName = text("UName");
    user.UFName = text("UFName");
    user.ULName = text("ULName");
    user.UCard = text("UCard");
    if (complete) {
      user.UPSW = text("UPSW");
      user.USex = text("USex");
      // GetUsersOfGroup passes false, so its users get UInvalidate normalised; the other list
      // methods keep the stored text.
      user.UInvalidate = dateAsRead
                             ? text("UInvalidate")
                             : NormalisedDate(FQuery.FieldByName(QStringLiteral("UInvalidate")));
      user.UTel = text("UTel");
      user.URemark = text("URemark");
      user.UserDefine1 = text("UserDefine1");
      user.UserDefine2 = text("UserDefine2");
    }
    users.push_back(user);
  }
  return users;
}

std::vector<TUserInfo> TUserOperater::GetUsers() {
  OpenQuery(QStringLiteral("SELECT UKey, UGrpId, UID, UName, UFName, ULName, UCard, UPSW, USex, "
                           "UInvalidate, UTel, URemark, UserDefine1, UserDefine2 FROM UserInfo "
                           "order by UID"),
            FQuery);
  return ReadUsers(true);
}

bool TUserOperater::LoadUser(int userKey, TUserInfo& user) {
  OpenQuery(QLatin1String(kUserColumns) + QStringLiteral("where UKey=") + QString::number(userKey),
            FQuery);
  // Every matching row is read and the first is taken; no row gives false and leaves `user`
  // untouched.
  const std::vector<TUserInfo> found = ReadUsers(true);
  if (found.empty()) return false;
  user = found.front();
  return true;
}

std::vector<TUserInfo> TUserOperater::GetUsersOfGroup(int groupId) {
  OpenQuery(QLatin1String(kUserColumns) + QStringLiteral("where UGrpId=") + Num(groupId) +
                QStringLiteral(" order by UID"),
            FQuery);
  return ReadUsers(false);
}

std::vector<TUserInfo> TUserOperater::SearchUsers(const QString& text) {
  const QString pattern = QuotedSql(text);
  // The text is quoted and placed between % signs, so '%' and '_' in it still act as LIKE
  // wildcards. An empty text matches every user whose UName or UID is not null.
  OpenQuery(QLatin1String(kUserColumns) + QStringLiteral("where (UName like '%") + pattern +
                QStringLiteral("%' ") + QStringLiteral(" or UID like '%") + pattern +
                QStringLiteral("%' ) order by UID"),
            FQuery);
  return ReadUsers(true);
}

std::vector<TUserInfo> TUserOperater::GetCardlessUsersOfGroup(int groupId) {
  // Empty and null cards both count as no card. The seven columns selected here make ReadUsers
  // skip the rest.
  OpenQuery(QStringLiteral("SELECT UKey, UGrpId, UID, UName, UFName, ULName, UCard FROM UserInfo "
                           "where UGrpId=") +
                Num(groupId) + QStringLiteral(" and (UCard = '' or UCard is null) "),
            FQuery);
  return ReadUsers(true);
}

void TUserOperater::AddUser(const TUserInfo& user) {
  // The values follow the column list's order, which differs from the struct's: UserDefine1 and
  // UserDefine2 come before URemark. UGrpId goes unquoted and UKey is left out.
  QString sql = QStringLiteral(
                    "insert into UserInfo (UGrpId, UID, UName, UFName, ULName, UCard, UPSW, USex, "
                    "UInvalidate, UTel, UserDefine1, UserDefine2, URemark) values(") +
                Num(user.UGrpId) + QStringLiteral(",");
  // Nine text values, each followed by a comma; the last three are added separately so that the
  // final one closes the parenthesis.
  for (const QString* value : {&user.UID, &user.UName, &user.UFName, &user.ULName, &user.UCard,
                               &user.UPSW, &user.USex, &user.UInvalidate, &user.UTel})
    sql += QStringLiteral(" '") + QuotedSql(*value) + QStringLiteral("',");
  sql += QStringLiteral(" '") + QuotedSql(user.UserDefine1) + QStringLiteral("', ");
  sql += QStringLiteral(" '") + QuotedSql(user.UserDefine2) + QStringLiteral("', ");
  sql += QStringLiteral(" '") + QuotedSql(user.URemark) + QStringLiteral("') ");
  ExecSQL(sql);
}

void TUserOperater::UpdateUser(const TUserInfo& user) {
  // Every column is overwritten from `user`, matched by UKey. A key with no row changes nothing.
  ExecSQL(QStringLiteral("update UserInfo set UGrpId=") + Num(user.UGrpId) + QStringLiteral(",") +
          QStringLiteral("UID='") + QuotedSql(user.UID) + QStringLiteral("',") +
          QStringLiteral("UName='") + QuotedSql(user.UName) + QStringLiteral("',") +
          QStringLiteral("UFName='") + QuotedSql(user.UFName) + QStringLiteral("',") +
          QStringLiteral("ULName='") + QuotedSql(user.ULName) + QStringLiteral("',") +
          QStringLiteral("UCard='") + QuotedSql(user.UCard) + QStringLiteral("',") +
          QStringLiteral("UPSW='") + QuotedSql(user.UPSW) + QStringLiteral("',") +
          QStringLiteral("USex='") + QuotedSql(user.USex) + QStringLiteral("',") +
          QStringLiteral("UInvalidate='") + QuotedSql(user.UInvalidate) + QStringLiteral("',") +
          QStringLiteral("UTel='") + QuotedSql(user.UTel) + QStringLiteral("',") +
          QStringLiteral("URemark='") + QuotedSql(user.URemark) + QStringLiteral("', ") +
          QStringLiteral("UserDefine1='") + QuotedSql(user.UserDefine1) + QStringLiteral("', ") +
          QStringLiteral("UserDefine2='") + QuotedSql(user.UserDefine2) + QStringLiteral("' ") +
          QStringLiteral("where UKey=") + Num(user.UKey));
}

void TUserOperater::SetUserGroup(int userKey, int groupId) {
  ExecSQL(QStringLiteral("update UserInfo set UGrpId=") + Num(groupId) +
          QStringLiteral(" where UKey=") + Num(userKey));
}

void TUserOperater::DeleteUser(int userKey) {
  ExecSQL(QStringLiteral("delete from UserInfo where UKey=") + Num(userKey));
}

bool TUserOperater::UserIdExists(const QString& uid, int exceptKey) {
  // Passing the user's own key lets an edit keep its UID; a key that no row has checks against all
  // users.
  return RowsExist(QStringLiteral("SELECT UKey FROM UserInfo where UID='") + QuotedSql(uid) +
                       QStringLiteral("' and UKey<>") + Num(exceptKey),
                   FQuery);
}

bool TUserOperater::UserHasAuthorizations(int userKey) {
  // Any reguser row for the key counts, whichever door it names.
  return RowsExist(QStringLiteral("SELECT Recordid FROM reguser where UKey=") + Num(userKey),
                   FQuery);
}

void TUserOperater::SetUserCard(int userKey, const QString& card) {
  ExecSQL(QStringLiteral("update UserInfo set UCard='") + QuotedSql(card) + QStringLiteral("' ") +
          QStringLiteral("where UKey=") + Num(userKey));
}

void TUserOperater::ClearUserCard(int userKey) {
  ExecSQL(QStringLiteral("update UserInfo set UCard='' where UKey=") + Num(userKey));
}

void TUserOperater::ReclaimUserCard(int userKey) {
  OpenQuery(QStringLiteral("SELECT UKey, UCard FROM UserInfo where UKey=") + Num(userKey), FQuery);
  // No row for the key: there is nothing to reclaim.
  if (FQuery.IsEmpty()) return;
  const QString card = FQuery.FieldByName(QStringLiteral("UCard")).AsString();
  if (card.isEmpty()) return;  // no card to put back on the list
  // Clearing the card and listing it as waiting run in one transaction, so a failing insert does
  // not leave the card on neither the user nor the waiting list.
  TTransactionGuard transaction;
  ClearUserCard(userKey);
  // IssueTime is the moment of reclaiming, written by FormatDateTimeText from Now().
  ExecSQL(QStringLiteral("insert into WaitingCard (CardNo, IssueTime) values ('") +
          QuotedSql(card) + QStringLiteral("', ") + QStringLiteral(" '") +
          FormatDateTimeText(Now()) + QStringLiteral("')"));
  transaction.Commit();
}

int TUserOperater::NextUserKey() {
  return NextSequence(QStringLiteral("UserInfo"));
}

int TUserOperater::NextUserId() {
  return NextId(QStringLiteral("UserInfo"), QStringLiteral("UID"));
}

void TUserOperater::CopyUser(TUserInfo& user, bool withAuthorizations) {
  const int nextId = NextUserId();
  // UIDs stay four digits: a next id of 10000 would make FormatUserId give five, so the copy is
  // refused before anything is written.
  if (nextId > 9999) {
    throw EUserIdsExhausted(
        _("The user cannot be copied: every certificate ID up to 9999 is taken."));
  }
  // The source key is kept here because `copy` takes the new key below, and the authorisations are
  // read by the source key.
  const int sourceKey = user.UKey;
  TUserInfo copy = user;
  copy.UID = FormatUserId(nextId);
  // The user row and its authorisations are one unit: a failure leaves no half-made copy.
  TTransactionGuard transaction;
  AddUser(copy);
  // The copy's key is read back as the highest UKey, inside the same transaction as the insert.
  copy.UKey = MaxId(QStringLiteral("UserInfo"), QStringLiteral("UKey"));
  if (withAuthorizations) {
    TRegUserOperater regs;
    // The loop variable is a copy, so each authorisation is re-keyed to the new user and inserted
    // while the source's rows stay unchanged.
    for (TRegUser reg : regs.GetUserRegs(sourceKey)) {
      reg.UKey = copy.UKey;
      regs.AddReg(reg);
    }
  }
  transaction.Commit();
  // `user` is replaced only after the commit, so an exception leaves the caller's value as it was
  // passed.
  user = copy;
}

QDate TUserOperater::DefaultValidity() {
  OpenQuery(QStringLiteral("SELECT value FROM publicinfo where id=2"), FQuery);
  // With no setting row the years are 0, so the result is today.
  const int years = FQuery.IsEmpty() ? 0 : FQuery.FieldByName(QStringLiteral("value")).AsInteger();
  return Today().addYears(years);  // QDate moves 29 February to 28 February when needed
}

bool TUserOperater::UserHasCard(int userKey) {
  // The length must exceed 1, so a one-character card does not count. A null or empty card yields
  // no row.
  return RowsExist(QStringLiteral("SELECT UKey FROM userinfo where UKey=") + Num(userKey) +
                       QStringLiteral(" and length(UCard)>1"),
                   FQuery);
}

// Forwards to the global transaction functions of the database layer.
void TUserOperater::BeginTrans() {
  ::BeginTrans();
}
void TUserOperater::CommitTrans() {
  ::CommitTrans();
}
void TUserOperater::RollbackTrans() {
  ::RollbackTrans();
}
