/*
 * Turns a CSV table of users into an import plan, then stores that plan. PlanTable maps each
 * header cell to a column and loads the database state once into TStoredState. It then runs one
 * TRowChecker over the rows in file order; the checker remembers UIDs and cards already seen, so
 * later duplicates are caught. After all rows are checked, RejectCardsHeldByOthers settles cards
 * taken from other users. Apply stores the accepted rows in one transaction, making missing groups
 * first. WriteRejects writes the rejected rows back out, with a reason column.
 */
#include "export/UserImport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "data/db_Exec.h"
#include "export/CsvWriter.h"
#include "export/UserFile.h"
#include "model/UserRules.h"
#include "model/bll_Card.h"
#include "model/bll_RegUser.h"
#include "model/bll_User.h"
#include "model/bll_door.h"

using namespace user_rules;

namespace {

QString Folded(const QString& text) {
  return text.trimmed().toCaseFolded();
}

// Empty and blank items are dropped and the rest are trimmed, so "A| |B|" gives A and B, and an
// empty cell gives an empty list.
QStringList SplitList(const QString& cell) {
  QStringList items;
  for (const QString& item : cell.split(QLatin1Char(kListSeparator))) {
    if (!item.trimmed().isEmpty()) items << item.trimmed();
  }
  return items;
}

// A rejection of one row: the column at fault and why.
struct TFault {
  QString Column;
  QString Reason;
};

// What the database holds that rows are checked against, read once per plan.
struct TStoredState {
  QHash<QString, TUserInfo> usersByUid;
  QHash<QString, QString> cardOwner;  // card -> UID
  QHash<QString, int> groupByName;    // folded name -> id
  std::vector<TDoor> doors;
  QHash<QString, int> controlGroupByName;  // exact name -> id
  QHash<QString, int> controlGroupByFolded;
  QHash<int, std::vector<TRegUser>> regsByUser;
  QString defaultValidity;

  // Reads users, groups, doors, control groups and authorisations once, so each row is checked
  // against the same snapshot. One query object serves both SQL statements.
  void Load() {
    for (const TUserInfo& user : TUserOperater().GetUsers()) {
      usersByUid.insert(user.UID, user);
      // A card is recorded only when it is non-empty. If two users hold the same card, the later
      // user replaces the earlier one as owner.
      if (!user.UCard.isEmpty()) cardOwner.insert(user.UCard, user.UID);
    }
    for (const TUserGrp& group : TUGroupOperater().GetGroups())
      groupByName.insert(Folded(group.UGrpName), group.UGrpId);
    doors = TDoorOp().GetDoors();
    TQuery query;
    OpenQuery(QStringLiteral("select CGrpId, CGroupName from ControlGroup order by CGrpId"), query);
    for (query.First(); !query.Eof(); query.Next()) {
      const int id = query.Field(0).AsInteger();
      const QString name = query.Field(1).AsString();
      // The query is ordered by CGrpId, so among exact duplicate names the lowest id is kept.
      if (!controlGroupByName.contains(name)) controlGroupByName.insert(name, id);
      // A name that differs only in letter case from another is found by its exact spelling.
      if (controlGroupByFolded.contains(Folded(name)))
        controlGroupByFolded[Folded(name)] = -1;
      else
        controlGroupByFolded.insert(Folded(name), id);
    }
    OpenQuery(QStringLiteral("select RecordId, UKey, DId, CGrpId from RegUser order by RecordId"),
              query);
    for (query.First(); !query.Eof(); query.Next()) {
      TRegUser reg;
      reg.RecordId = query.Field(0).AsInteger();
      reg.UKey = query.Field(1).AsInteger();
      reg.DId = query.Field(2).AsInteger();
      reg.CGrpId = query.Field(3).AsInteger();
      // Each user's authorisations are grouped by UKey, in RecordId order.
      regsByUser[reg.UKey].push_back(reg);
    }
    // Used for new users and for an empty "Valid until" cell.
    defaultValidity = FormatDate(TUserOperater().DefaultValidity());
  }

  // The door a cell names: by its name when exactly one door has it, else by device number.
  std::optional<TImportDoor> FindDoor(const QString& token, QString& reason) const {
    // Names are compared exactly, with letter case. If several doors share a device number, the
    // last one in the list is taken.
    const TDoor* named = nullptr;
    int sameName = 0;
    for (const TDoor& door : doors) {
      if (door.DName == token) {
        named = &door;
        ++sameName;
      }
    }
    // A shared name is refused before any device number is tried, even when the token is numeric.
    if (sameName > 1) {
      reason = _("Several doors are named %1: give its device number.").arg(token);
      return std::nullopt;
    }
    bool number = false;
    const int device = token.toInt(&number);
    if (!named && number) {
      for (const TDoor& door : doors)
        if (door.DeviceId == device) named = &door;
    }
    if (!named) {
      reason = _("No door is named or numbered %1.").arg(token);
      return std::nullopt;
    }
    // The group stays -1 here; FillDoors sets it from the row.
    return TImportDoor{named->Did, named->DeviceId, -1};
  }

  // The exact spelling is tried first, then the folded one. A folded clash stored as -1 counts as
  // not found: with groups "Day" and "DAY", "Day" finds its own id, but "day" finds none.
  int FindControlGroup(const QString& name) const {
    if (controlGroupByName.contains(name)) return controlGroupByName.value(name);
    return controlGroupByFolded.value(Folded(name), -1);
  }
};

// Checks the rows of one file, in file order.
class TRowChecker {
 public:
  // Holds references to stored and columns, so both must outlive the checker. uidLines and
  // cardLines persist across rows, so one checker must serve exactly one file, and rows must be
  // checked in file order.
  TRowChecker(const TStoredState& stored, const QHash<TUserColumn, int>& columns, int headerSize)
      : stored(stored), columns(columns), header(headerSize) {}

  // Fills the row's action and, for an accepted row, what it stores.
  void Check(TImportRow& row) {
    const std::optional<TFault> fault = Fill(row);
    // Reject overwrites the Add or Update that Fill may already have set.
    if (fault) Reject(row, *fault);
  }

 private:
  bool Has(TUserColumn column) const { return columns.contains(column); }
  QString Cell(const TImportRow& row, TUserColumn column) const {
    // An absent column, or a short row, gives an empty cell.
    return Has(column) ? row.Cells.value(columns.value(column)).trimmed() : QString();
  }
  QString Caption(TUserColumn column) const { return names.Name(column); }

  static void Reject(TImportRow& row, const TFault& fault) {
    row.Action = TImportAction::Reject;
    row.Column = fault.Column;
    row.Reason = fault.Reason;
  }

  std::optional<TFault> Longer(TUserColumn column, const QString& text, int limit) const {
    // size() counts UTF-16 units, so a character outside the Basic Multilingual Plane counts as
    // two.
    if (text.size() <= limit) return std::nullopt;
    return TFault{Caption(column), _("The text is longer than %1 characters.").arg(limit)};
  }

  std::optional<TFault> Fill(TImportRow& row) {
    // These are filled before any check, so a rejected row still shows its UID and name in the
    // listing.
    row.UID = Cell(row, TUserColumn::Uid);
    row.Name = Cell(row, TUserColumn::Name);
    // A field count that differs from the header rejects the whole row, so Column stays empty.
    if (row.Cells.size() != header) {
      return TFault{QString(),
                    _("The row has %1 fields, the header %2.").arg(row.Cells.size()).arg(header)};
    }
    // Certificate ID: as the dialog's number box and its four-character check take it.
    if (!IsNumberBoxText(row.UID) ||
        CheckBasicFields(row.UID, QStringLiteral("-"), QLatin1String(kDefaultPassword)) !=
            TBasicFault::None)
      return TFault{Caption(TUserColumn::Uid), BasicFaultText(TBasicFault::UidLength)};
    if (uidLines.contains(row.UID))
      return TFault{Caption(TUserColumn::Uid),
                    _("The same certificate ID is on line %1.").arg(uidLines.value(row.UID))};
    // The UID is recorded before the remaining checks. A first row that fails later still makes
    // later rows with the same UID rejects.
    uidLines.insert(row.UID, row.Line);

    const auto existing = stored.usersByUid.constFind(row.UID);
    const bool update = existing != stored.usersByUid.constEnd();
    TUserInfo user;
    // An update starts from the stored user, so columns the file lacks keep their stored values.
    // An add starts from the default password, sex "0" and the default validity.
    if (update) {
      user = *existing;
    } else {
      user.UID = row.UID;
      user.UPSW = QLatin1String(kDefaultPassword);
      user.USex = QStringLiteral("0");
      user.UInvalidate = stored.defaultValidity;
    }
    row.Action = update ? TImportAction::Update : TImportAction::Add;
    row.StoredCard = user.UCard;

    // The order matters: FillPassword checks against the first name FillNames set, and FillDoors
    // reads row.User, which is assigned just before it.
    if (auto fault = FillNames(row, user)) return fault;
    if (auto fault = FillPassword(row, user)) return fault;
    if (auto fault = FillCard(row, user)) return fault;
    if (auto fault = FillGroup(row, user)) return fault;
    if (auto fault = FillOthers(row, user)) return fault;
    row.User = user;
    if (auto fault = FillDoors(row)) return fault;
    // Only updates compute Changes. Adds keep true, and Apply skips an update whose Changes is
    // false.
    if (update) row.Changes = !SameUser(*existing, user) || ChangesDoors(row);
    return std::nullopt;
  }

  static bool SameUser(const TUserInfo& a, const TUserInfo& b) {
    return a.UGrpId == b.UGrpId && a.UName == b.UName && a.UFName == b.UFName &&
           a.ULName == b.ULName && a.UCard == b.UCard && a.UPSW == b.UPSW && a.USex == b.USex &&
           a.UInvalidate == b.UInvalidate && a.UTel == b.UTel && a.URemark == b.URemark &&
           a.UserDefine1 == b.UserDefine1 && a.UserDefine2 == b.UserDefine2;
  }

  // Whether storing the row's doors or control group would change an authorisation.
  bool ChangesDoors(const TImportRow& row) const {
    // Without a Doors column, only a group given for all counts: any held authorisation in another
    // group is a change. With the column, a different count, a door not held, or a given group
    // that differs is a change. Held doors 1 and 2 against a row naming only door 1 differ in
    // count.
    const std::vector<TRegUser> held = stored.regsByUser.value(row.User.UKey);
    if (!row.DoorsGiven)
      return row.ControlGroupForAll >= 0 &&
             std::any_of(held.begin(), held.end(),
                         [&](const TRegUser& reg) { return reg.CGrpId != row.ControlGroupForAll; });
    if (held.size() != row.Doors.size()) return true;
    for (const TImportDoor& door : row.Doors) {
      const auto same = std::find_if(held.begin(), held.end(),
                                     [&](const TRegUser& reg) { return reg.DId == door.DId; });
      if (same == held.end() || (door.CGrpId >= 0 && door.CGrpId != same->CGrpId)) return true;
    }
    return false;
  }

  // The first and last name come from their columns; where one is missing, from "Name"
  // split at its first blank. The full name is rebuilt from them, as the dialog does.
  std::optional<TFault> FillNames(const TImportRow& row, TUserInfo& user) const {
    // Name "Ann Lee Smith" without first- or last-name columns gives first "Ann", last "Lee
    // Smith". An empty FirstName cell falls back to Name, but a LastName column is taken even when
    // its cell is empty.
    const QString name = Cell(row, TUserColumn::Name);
    const int blank = name.indexOf(QLatin1Char(' '));
    const QString nameFirst = blank < 0 ? name : name.left(blank);
    const QString nameLast = blank < 0 ? QString() : name.mid(blank + 1).trimmed();
    const QString first = Cell(row, TUserColumn::FirstName);
    const bool firstFromName = first.isEmpty();
    user.UFName = firstFromName ? nameFirst : first;
    user.ULName = Has(TUserColumn::LastName) ? Cell(row, TUserColumn::LastName) : nameLast;
    const TUserColumn firstColumn = firstFromName ? TUserColumn::Name : TUserColumn::FirstName;
    if (name.isEmpty() && firstFromName)
      return TFault{Caption(TUserColumn::Name), BasicFaultText(TBasicFault::NameEmpty)};
    if (auto fault = Longer(firstColumn, user.UFName, kStoredNameLength)) return fault;
    const TUserColumn lastColumn =
        Has(TUserColumn::LastName) ? TUserColumn::LastName : TUserColumn::Name;
    if (auto fault = Longer(lastColumn, user.ULName, kStoredNameLength)) return fault;
    // Always joined with a blank, so a user without a last name ends with a blank.
    user.UName = user.UFName + QStringLiteral(" ") + user.ULName;
    return std::nullopt;
  }

  // An empty cell means no keypad password, as older records have; anything else must pass
  // the dialog's password checks.
  std::optional<TFault> FillPassword(const TImportRow& row, TUserInfo& user) const {
    // Without the column, an update keeps its stored password and an add keeps the default.
    if (!Has(TUserColumn::Password)) return std::nullopt;
    const QString password = Cell(row, TUserColumn::Password);
    if (!password.isEmpty()) {
      TBasicFault fault = CheckBasicFields(user.UID, user.UFName, password);
      if (fault == TBasicFault::None && !IsNumberBoxText(password))
        fault = TBasicFault::PasswordLength;
      if (fault != TBasicFault::None)
        return TFault{Caption(TUserColumn::Password), BasicFaultText(fault)};
    }
    // An empty cell clears the password, on an update too.
    user.UPSW = password;
    return std::nullopt;
  }

  std::optional<TFault> FillCard(const TImportRow& row, TUserInfo& user) {
    if (!Has(TUserColumn::Card)) return std::nullopt;
    const QString card = Cell(row, TUserColumn::Card);
    bool digits = true;
    // An empty card passes, because the loop never runs, and it clears the user's card.
    for (QChar c : card) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits || card.size() > kCardLength)
      return TFault{Caption(TUserColumn::Card),
                    _("A card number has at most %1 digits.").arg(kCardLength)};
    user.UCard = TCardOperater::PadCardNo(card);
    // Duplicates are compared after padding, so two spellings that pad to the same number count as
    // one card. The first row keeps it.
    if (!user.UCard.isEmpty()) {
      if (cardLines.contains(user.UCard))
        return TFault{Caption(TUserColumn::Card),
                      _("The same card is on line %1.").arg(cardLines.value(user.UCard))};
      cardLines.insert(user.UCard, row.Line);
    }
    return std::nullopt;
  }

  std::optional<TFault> FillGroup(TImportRow& row, TUserInfo& user) const {
    if (!Has(TUserColumn::Group)) return std::nullopt;
    const QString group = Cell(row, TUserColumn::Group);
    if (auto fault = Longer(TUserColumn::Group, group, kGroupNameLength)) return fault;
    // An empty cell means group 0. The lookup ignores letter case; an unknown name gets -1 and is
    // made by Apply.
    if (group.isEmpty()) {
      user.UGrpId = 0;
    } else if (stored.groupByName.contains(Folded(group))) {
      user.UGrpId = stored.groupByName.value(Folded(group));
    } else {
      user.UGrpId = -1;
      row.NewGroup = group;
    }
    return std::nullopt;
  }

  std::optional<TFault> FillOthers(const TImportRow& row, TUserInfo& user) const {
    if (Has(TUserColumn::ValidUntil)) {
      const QString text = Cell(row, TUserColumn::ValidUntil);
      const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
      if (!text.isEmpty() && (text.size() != 10 || !date.isValid()))
        return TFault{Caption(TUserColumn::ValidUntil), _("Write the date as yyyy-mm-dd.")};
      // A past date is taken, as the dialog takes it.
      user.UInvalidate = text.isEmpty() ? stored.defaultValidity : text;
    }
    if (Has(TUserColumn::Sex)) {
      // Folding lets "M", "Male" and the translated word pass. An empty cell clears the sex.
      const QString sex = Folded(Cell(row, TUserColumn::Sex));
      if (sex.isEmpty())
        user.USex.clear();
      else if (sex == QLatin1String("0") || sex == QLatin1String("m") ||
               sex == QLatin1String(kMaleWord) || sex == Folded(_("male")))
        user.USex = QStringLiteral("0");
      else if (sex == QLatin1String("1") || sex == QLatin1String("f") ||
               sex == QLatin1String(kFemaleWord) || sex == Folded(_("female")))
        user.USex = QStringLiteral("1");
      else
        return TFault{Caption(TUserColumn::Sex), _("Write male or female.")};
    }
    // The plain text columns, each with its length limit, set through member pointers. An absent
    // column keeps the stored value.
    const struct {
      TUserColumn column;
      QString TUserInfo::*field;
      int limit;
    } texts[] = {{TUserColumn::Telephone, &TUserInfo::UTel, kTelLength},
                 {TUserColumn::Remark, &TUserInfo::URemark, kRemarkLength},
                 {TUserColumn::UserDefine1, &TUserInfo::UserDefine1, kUserDefineLength},
                 {TUserColumn::UserDefine2, &TUserInfo::UserDefine2, kUserDefineLength}};
    for (const auto& text : texts) {
      if (!Has(text.column)) continue;
      const QString value = Cell(row, text.column);
      if (auto fault = Longer(text.column, value, text.limit)) return fault;
      user.*text.field = value;
    }
    return std::nullopt;
  }

  // "Doors" names the doors the user may pass, each under the row's control group: one
  // name for all, or one per door. Without a control group a door the user already has keeps
  // its group.
  std::optional<TFault> FillDoors(TImportRow& row) const {
    row.DoorsGiven = Has(TUserColumn::Doors);
    // Read even without a Doors column: a single group then goes into ControlGroupForAll, and no
    // group leaves the doors untouched.
    const QStringList groups = SplitList(Cell(row, TUserColumn::ControlGroup));
    row.ControlGroupGiven = !groups.isEmpty();
    std::vector<int> groupIds;
    for (const QString& name : groups) {
      const int id = stored.FindControlGroup(name);
      if (id < 0)
        return TFault{Caption(TUserColumn::ControlGroup),
                      _("No control group is named %1.").arg(name)};
      groupIds.push_back(id);
    }
    if (!row.DoorsGiven) {
      if (groupIds.size() > 1)
        return TFault{Caption(TUserColumn::ControlGroup),
                      _("Give one control group, or one per door.")};
      if (groupIds.size() == 1) row.ControlGroupForAll = groupIds.front();
      return std::nullopt;
    }
    const QStringList tokens = SplitList(Cell(row, TUserColumn::Doors));
    // One group applies to every door, or there must be one group per token. "A|B|C" with "X|Y" is
    // refused; with "X", all three doors get X.
    if (groupIds.size() > 1 && static_cast<int>(groupIds.size()) != tokens.size())
      return TFault{Caption(TUserColumn::ControlGroup),
                    _("Give one control group, or one per door.")};
    const auto held = stored.regsByUser.value(row.User.UKey);
    QSet<int> seen;
    for (int i = 0; i < tokens.size(); ++i) {
      QString reason;
      std::optional<TImportDoor> door = stored.FindDoor(tokens[i], reason);
      if (!door) return TFault{Caption(TUserColumn::Doors), reason};
      // A door named twice is kept once. groupIds is indexed by token, so each group still lines
      // up with its own token.
      if (seen.contains(door->DId)) continue;
      seen.insert(door->DId);
      if (!groupIds.empty()) door->CGrpId = groupIds.size() == 1 ? groupIds.front() : groupIds[i];
      const bool heldAlready = row.Action == TImportAction::Update &&
                               std::any_of(held.begin(), held.end(), [&](const TRegUser& reg) {
                                 return reg.DId == door->DId;
                               });
      // A new authorisation needs a group; one the user already holds may keep its stored group.
      if (door->CGrpId < 0 && !heldAlready)
        return TFault{Caption(TUserColumn::ControlGroup),
                      _("A control group is needed for the door %1.").arg(tokens[i])};
      row.Doors.push_back(*door);
    }
    return std::nullopt;
  }

  const TStoredState& stored;
  const QHash<TUserColumn, int>& columns;
  TUserFileColumns names;
  int header;
  QHash<QString, int> uidLines;
  QHash<QString, int> cardLines;
};

// A card another user holds is refused, unless that user's own row gives it up. Rejecting a
// row can take back such a release, so this runs until nothing changes.
void RejectCardsHeldByOthers(const TStoredState& stored, std::vector<TImportRow>& rows,
                             const QString& cardColumn) {
  // Rejections only ever grow, so the loop ends. Example: card 5 moves from A to B. B passes only
  // while A's row is accepted with another card; if A's row is rejected, B is rejected, and B's
  // rejection may in turn undo a release that C relied on.
  for (bool changed = true; changed;) {
    changed = false;
    QHash<QString, QString> finalCard;  // UID -> its card after the accepted rows
    for (const TImportRow& row : rows)
      if (row.Action != TImportAction::Reject) finalCard.insert(row.UID, row.User.UCard);
    for (TImportRow& row : rows) {
      if (row.Action == TImportAction::Reject || row.User.UCard.isEmpty()) continue;
      const QString owner = stored.cardOwner.value(row.User.UCard);
      if (owner.isEmpty() || owner == row.UID) continue;
      // An owner with no accepted row keeps the card, so the row asking for it is rejected.
      if (finalCard.contains(owner) && finalCard.value(owner) != row.User.UCard) continue;
      row.Action = TImportAction::Reject;
      row.Column = cardColumn;
      row.Reason = _("This card has already existed.");
      changed = true;
    }
  }
}

}  // namespace

QString ImportActionText(TImportAction action) {
  switch (action) {
    case TImportAction::Add:
      return _("add");
    case TImportAction::Update:
      return _("update");
    case TImportAction::Reject:
      return _("reject");
  }
  // Reached only for a value outside the enum.
  return QString();
}

int TImportPlan::Count(TImportAction action) const {
  return static_cast<int>(std::count_if(
      Rows.begin(), Rows.end(), [action](const TImportRow& row) { return row.Action == action; }));
}

TImportPlan TUserImport::Plan(const QString& fileName) {
  return PlanTable(ReadCsvFile(fileName));
}

TImportPlan TUserImport::PlanTable(const TCsvTable& table) {
  TImportPlan plan;
  plan.Error = table.Error;
  // An error from the reader takes precedence; a file with no records at all has no header.
  if (plan.Error.isEmpty() && table.Records.empty()) plan.Error = _("The file holds no header.");
  if (!plan.Error.isEmpty()) return plan;

  const TUserFileColumns names;
  plan.Header = table.Records.front().Cells;
  QHash<TUserColumn, int> columns;
  // Each header cell must name a known column, and only once. Reason counts as known, so a rejects
  // file can be read back, and its cells are never checked.
  for (int i = 0; i < plan.Header.size(); ++i) {
    const TUserColumn column = names.Find(plan.Header[i]);
    if (column == TUserColumn::Unknown) {
      plan.Error = _("Unknown column: %1").arg(plan.Header[i].trimmed());
      return plan;
    }
    if (columns.contains(column)) {
      plan.Error = _("The column %1 is there twice.").arg(plan.Header[i].trimmed());
      return plan;
    }
    columns.insert(column, i);
  }
  // Only these two are required; other missing columns keep stored or default values.
  for (TUserColumn required : {TUserColumn::Uid, TUserColumn::Name}) {
    if (!columns.contains(required)) {
      plan.Error = _("The column %1 is missing.").arg(names.Name(required));
      return plan;
    }
  }

  // Loaded only after the header passes, so a bad header causes no database reads.
  TStoredState stored;
  stored.Load();
  TRowChecker checker(stored, columns, static_cast<int>(plan.Header.size()));
  // Records is non-empty here, so size() - 1 cannot wrap.
  plan.Rows.reserve(table.Records.size() - 1);
  for (size_t i = 1; i < table.Records.size(); ++i) {
    TImportRow row;
    row.Line = table.Records[i].Line;
    row.Cells = table.Records[i].Cells;
    checker.Check(row);
    plan.Rows.push_back(std::move(row));
  }
  // This must run after every row is checked, because it needs each user's final card.
  RejectCardsHeldByOthers(stored, plan.Rows, names.Name(TUserColumn::Card));
  return plan;
}

namespace {

// Makes the groups the accepted rows name and do not find; their ids by folded name.
QHash<QString, int> MakeMissingGroups(const std::vector<TImportRow>& rows) {
  // Keyed by folded name, so "Staff" and "staff" on two rows make one group, spelled as the first
  // row spells it.
  TUGroupOperater groups;
  QHash<QString, int> made;
  for (const TImportRow& row : rows) {
    if (row.Action == TImportAction::Reject || row.User.UGrpId != -1) continue;
    if (made.contains(Folded(row.NewGroup))) continue;
    const TUserGrp group{groups.NextGroupId(), row.NewGroup};
    groups.AddGroup(group);
    made.insert(Folded(row.NewGroup), group.UGrpId);
  }
  return made;
}

// Brings the user's authorisations to what the row says. Entries of a removed door go into
// the deletion queue, unless the change of card has queued them already.
void StoreDoors(const TImportRow& row, int userKey, bool cardChanged, TRegUserOperater& regs) {
  // Nothing is done when the row gives neither doors nor a group for all. For an add, held is
  // empty.
  if (!row.DoorsGiven && row.ControlGroupForAll < 0) return;
  const std::vector<TRegUser> held = row.Action == TImportAction::Update
                                         ? regs.GetUserRegsDetailed(userKey)
                                         : std::vector<TRegUser>();
  if (!row.DoorsGiven) {
    // Without a Doors column, every held authorisation is moved to the one group given.
    for (TRegUser reg : held) {
      reg.CGrpId = row.ControlGroupForAll;
      regs.UpdateReg(reg);
    }
    return;
  }
  for (const TRegUser& reg : held) {
    const bool kept = std::any_of(row.Doors.begin(), row.Doors.end(),
                                  [&](const TImportDoor& door) { return door.DId == reg.DId; });
    if (kept) continue;
    regs.DeleteReg(reg.RecordId);
    // Skipped when the card changed, since Apply's QueueCardDeletes or QueueCardlessDeletes
    // already queued them.
    if (!cardChanged && !reg.UID.isEmpty())
      regs.AddWaitingDelete(reg.UID, EntryCard(reg.UCard, reg.UID), reg.DeviceId);
  }
  for (const TImportDoor& door : row.Doors) {
    TRegUser reg;
    reg.UKey = userKey;
    reg.DId = door.DId;
    reg.CGrpId = door.CGrpId;
    auto stored = std::find_if(held.begin(), held.end(),
                               [&](const TRegUser& h) { return h.DId == door.DId; });
    // A door not held is added. A held door is rewritten only when the row gives a group that
    // differs; -1 keeps the stored group.
    if (stored == held.end()) {
      regs.AddReg(reg);
    } else if (door.CGrpId >= 0 && door.CGrpId != stored->CGrpId) {
      reg.RecordId = stored->RecordId;
      regs.UpdateReg(reg);
    }
  }
}

}  // namespace

bool TUserImport::Apply(const TImportPlan& plan, bool skipInvalid, IProgress& progress) {
  // Both refusals return before the transaction starts, so nothing is stored.
  if (!plan.Error.isEmpty()) return false;
  if (!skipInvalid && plan.Count(TImportAction::Reject) > 0) return false;
  TTransactionGuard transaction;
  // Made first, so rows with group -1 can take their new ids below.
  const QHash<QString, int> madeGroups = MakeMissingGroups(plan.Rows);
  TUserOperater users;
  TRegUserOperater regs;
  TCardOperater cards;
  const int count = static_cast<int>(plan.Rows.size());
  // The position moves every 256 rows: with 1000 rows it shows 0, 256, 512 and 768, then 999 after
  // the loop.
  progress.SetRange(0, count > 0 ? count - 1 : 0);
  for (int i = 0; i < count; ++i) {
    const TImportRow& row = plan.Rows[i];
    if (i % 256 == 0) {
      progress.SetPosition(i);
      progress.ProcessMessages();
    }
    if (row.Action == TImportAction::Reject || !row.Changes) continue;
    TUserInfo user = row.User;
    if (user.UGrpId == -1) user.UGrpId = madeGroups.value(Folded(row.NewGroup));
    bool cardChanged = false;
    if (row.Action == TImportAction::Add) {
      users.AddUser(user);
      // The new key is read back as the table's largest UKey, because StoreDoors needs it. This
      // relies on AddUser creating the largest key.
      user.UKey = MaxId(QStringLiteral("UserInfo"), QStringLiteral("UKey"));
    } else {
      // The controllers hold the user under the stored card (or the UID written twice): those
      // entries go, as when the dialog changes or removes a card.
      cardChanged = user.UCard != row.StoredCard;
      if (cardChanged && !row.StoredCard.isEmpty())
        regs.QueueCardDeletes(user.UKey);
      else if (cardChanged)
        regs.QueueCardlessDeletes(user.UKey);
      users.UpdateUser(user);
    }
    // Done for added and updated users alike whenever they end with a card.
    if (!user.UCard.isEmpty()) cards.DeleteWaitingCardNo(user.UCard);
    StoreDoors(row, user.UKey, cardChanged, regs);
  }
  progress.SetPosition(count > 0 ? count - 1 : 0);
  // Committed only after every row is stored.
  transaction.Commit();
  return true;
}

bool WriteRejects(const TImportPlan& plan, const QString& fileName, QString& error) {
  TCsvWriter writer;
  if (!writer.Open(fileName)) {
    error = writer.ErrorString();
    return false;
  }
  writer.WriteByteOrderMark();  // as the export: spreadsheets then open it as UTF-8
  const TUserFileColumns names;
  const QString reasonColumn = names.Name(TUserColumn::Reason);
  // A rejects file imported again carries its own reason column: it is not written twice.
  int oldReason = -1;
  QStringList header;
  for (int i = 0; i < plan.Header.size(); ++i) {
    if (names.Find(plan.Header[i]) == TUserColumn::Reason)
      oldReason = i;
    else
      header << plan.Header[i].trimmed();
  }
  // The reason column is appended, so header.size() - 1 is the number of original columns kept.
  writer.WriteRow(header << reasonColumn);
  for (const TImportRow& row : plan.Rows) {
    if (row.Action != TImportAction::Reject) continue;
    QStringList cells = row.Cells;
    // The old reason cell is removed before padding, so the new reason lands in the last column.
    if (oldReason >= 0 && oldReason < cells.size()) cells.removeAt(oldReason);
    // A row with more fields than the header keeps them all: nothing of it is lost.
    while (cells.size() < header.size() - 1) cells << QString();
    const QString where = row.Column.isEmpty() ? _("line %1").arg(row.Line)
                                               : _("line %1, %2").arg(row.Line).arg(row.Column);
    writer.WriteRow(cells << where + QStringLiteral(": ") + row.Reason);
  }
  if (!writer.Close()) {
    error = writer.ErrorString();
    return false;
  }
  return true;
}

QString DefaultRejectsFile(const QString& importedFile) {
  const QFileInfo info(importedFile);
  // "users.csv" becomes "users-rejects.csv" in the same folder. completeBaseName stops at the last
  // dot, so "a.b.csv" becomes "a.b-rejects.csv".
  return info.dir().filePath(info.completeBaseName() + QStringLiteral("-rejects.csv"));
}
