/*
 * Records, per door, what the program believes its controller holds. ControllerDoor holds the
 * controller's device id and serial and two "known" flags; ControllerEntry holds user entries and
 * ControllerRule holds rules, each with a Sure flag. BeginOwnRun and EndOwnRun bracket the
 * program's own sending through the single-row ControllerStateMark. While that mark is 0, a
 * trigger treats any deletion from WaitingDelete as foreign and clears the device's known flags. A
 * run that never ended, or a door whose controller changed, resets what is known instead of
 * trusting the old rows.
 */
#include "model/bll_ControllerState.h"

#include "data/db_FirstUse.h"
#include "model/bll_RegUser.h"

namespace {

QString Num(int value) {
  return QString::number(value);
}

QString Quoted(const QString& text) {
  return QStringLiteral("'") + QuotedSql(text) + QStringLiteral("'");
}

// The member function Door hides this helper, so the members call it as ::Door.
QString Door(int doorKey) {
  return QStringLiteral(" where DId=") + Num(doorKey);
}

QString RuleKey(int doorKey, TRuleKind kind, int id) {
  return Door(doorKey) + QStringLiteral(" and Kind=") + Num(static_cast<int>(kind)) +
         QStringLiteral(" and RecordId=") + Num(id);
}

// The primary keys make every "insert or replace" below overwrite: there is one entry per door and
// card, and one rule per door, kind and record id. The mark table starts with a single row holding
// 0, which arms the trigger.
const char* const kCreateTables =
    "CREATE TABLE ControllerDoor (DId INTEGER PRIMARY KEY, DeviceId INTEGER, Serial TEXT, "
    "UsersKnown INTEGER DEFAULT 0, RulesKnown INTEGER DEFAULT 0);"
    "CREATE TABLE ControllerEntry (DId INTEGER, CardNo TEXT, UID TEXT, GroupField TEXT, "
    "Password TEXT, Sure INTEGER, PRIMARY KEY (DId, CardNo));"
    "CREATE TABLE ControllerRule (DId INTEGER, Kind INTEGER, RecordId INTEGER, Content TEXT, "
    "Sure INTEGER, PRIMARY KEY (DId, Kind, RecordId));"
    "CREATE TABLE ControllerStateMark (OwnRun INTEGER NOT NULL);"
    "INSERT INTO ControllerStateMark VALUES (0);"
    // A deletion from the queue outside this program's own run: another program has sent it,
    // and what else that program wrote to the controller is not known here.
    "CREATE TRIGGER ControllerStateForeignSend AFTER DELETE ON WaitingDelete "
    "WHEN (SELECT OwnRun FROM ControllerStateMark) = 0 BEGIN "
    "UPDATE ControllerDoor SET UsersKnown = 0, RulesKnown = 0 WHERE DeviceId = OLD.DeviceId; "
    "END";

// Because the key is (DId, CardNo), storing a card replaces that door's earlier entry for the
// card, whatever its UID was.
void UpsertEntry(int doorKey, const TControllerEntry& entry, bool sure) {
  ExecSQL(QStringLiteral("insert or replace into ControllerEntry (DId, CardNo, UID, GroupField, "
                         "Password, Sure) values(") +
          Num(doorKey) + QLatin1Char(',') + Quoted(entry.Card) + QLatin1Char(',') +
          Quoted(entry.UID) + QLatin1Char(',') + Quoted(entry.GroupField) + QLatin1Char(',') +
          Quoted(entry.Password) + QLatin1Char(',') + Num(sure ? 1 : 0) + QLatin1Char(')'));
}

}  // namespace

void TControllerStateOp::EnsureTables() {
  // checkedOpen lives across calls and is handed to EnsureTable together with the table name and
  // the step that creates all the tables at once.
  static int checkedOpen = -1;
  EnsureTable(checkedOpen, QStringLiteral("ControllerDoor"),
              [] { ExecSQL(QLatin1String(kCreateTables)); });
}

void TControllerStateOp::BeginOwnRun() {
  EnsureTables();
  TTransactionGuard transaction;
  TQuery query;
  OpenQuery(QStringLiteral("select OwnRun from ControllerStateMark"), query);
  // An empty mark table also counts as an unfinished run, so every door loses its known flags.
  if (query.IsEmpty() || query.Field(0).AsInteger() != 0) {
    // An earlier run never ended: whatever happened since cannot be told apart.
    ExecSQL(QStringLiteral("update ControllerDoor set UsersKnown=0, RulesKnown=0"));
  }
  // Deleting before inserting leaves exactly one row, holding 1, which disarms the trigger. The
  // reading and writing of the mark are committed together.
  ExecSQL(
      QStringLiteral("delete from ControllerStateMark; insert into ControllerStateMark "
                     "values (1)"));
  transaction.Commit();
}

void TControllerStateOp::EndOwnRun() {
  EnsureTables();
  // Setting the mark back to 0 re-arms the trigger for deletions made outside the program's runs.
  ExecSQL(QStringLiteral("update ControllerStateMark set OwnRun=0"));
}

TDoorState TControllerStateOp::Door(int doorKey) {
  EnsureTables();
  OpenQuery(QStringLiteral("select DeviceId, Serial, UsersKnown, RulesKnown from ControllerDoor") +
                ::Door(doorKey),
            FQuery);
  TDoorState state;
  // A door without a row comes back with Found false and default values.
  if (FQuery.IsEmpty()) return state;
  state.Found = true;
  state.DeviceId = FQuery.FieldByName(QStringLiteral("DeviceId")).AsInteger();
  state.Serial = FQuery.FieldByName(QStringLiteral("Serial")).AsString();
  state.UsersKnown = FQuery.FieldByName(QStringLiteral("UsersKnown")).AsInteger() != 0;
  state.RulesKnown = FQuery.FieldByName(QStringLiteral("RulesKnown")).AsInteger() != 0;
  return state;
}

void TControllerStateOp::SetController(int doorKey, int deviceId, const QString& serial) {
  // The state is read before the transaction starts. A new door gets both known flags at their
  // column default of 0.
  const TDoorState state = Door(doorKey);
  TTransactionGuard transaction;
  if (!state.Found) {
    ExecSQL(QStringLiteral("insert into ControllerDoor (DId, DeviceId, Serial) values(") +
            Num(doorKey) + QLatin1Char(',') + Num(deviceId) + QLatin1Char(',') + Quoted(serial) +
            QLatin1Char(')'));
  } else if (state.DeviceId != deviceId || state.Serial != serial) {
    Forget(doorKey);
    ExecSQL(QStringLiteral("update ControllerDoor set DeviceId=") + Num(deviceId) +
            QStringLiteral(", Serial=") + Quoted(serial) + ::Door(doorKey));
  }
  transaction.Commit();
}

// A door without a ControllerDoor row is left without one: the update matches no row.
void TControllerStateOp::SetUsersKnown(int doorKey, bool known) {
  ExecSQL(QStringLiteral("update ControllerDoor set UsersKnown=") + Num(known ? 1 : 0) +
          ::Door(doorKey));
}

void TControllerStateOp::SetRulesKnown(int doorKey, bool known) {
  ExecSQL(QStringLiteral("update ControllerDoor set RulesKnown=") + Num(known ? 1 : 0) +
          ::Door(doorKey));
}

// Forget keeps the entry and rule rows but marks all of them unsure, so later steps can still see
// what may be on the controller.
void TControllerStateOp::Forget(int doorKey) {
  EnsureTables();
  TTransactionGuard transaction;
  ExecSQL(QStringLiteral("update ControllerDoor set UsersKnown=0, RulesKnown=0") + ::Door(doorKey));
  MarkAllEntriesUnsure(doorKey);
  MarkAllRulesUnsure(doorKey);
  transaction.Commit();
}

void TControllerStateOp::PurgeDoorsGone() {
  EnsureTables();
  TTransactionGuard transaction;
  // Every door whose DId is no longer in Door loses its rows in all three tables, in one
  // transaction.
  for (const char* table : {"ControllerDoor", "ControllerEntry", "ControllerRule"}) {
    ExecSQL(QStringLiteral("delete from ") + QLatin1String(table) +
            QStringLiteral(" where DId not in (select DId from Door)"));
  }
  transaction.Commit();
}

std::map<QString, TControllerEntry> TControllerStateOp::Entries(int doorKey) {
  EnsureTables();
  OpenQuery(QStringLiteral("select CardNo, UID, GroupField, Password, Sure from ControllerEntry") +
                ::Door(doorKey),
            FQuery);
  std::map<QString, TControllerEntry> entries;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    TControllerEntry entry{FQuery.Field(0).AsString(), FQuery.Field(1).AsString(),
                           FQuery.Field(2).AsString(), FQuery.Field(3).AsString(),
                           FQuery.Field(4).AsInteger() != 0};
    // The primary key allows only one row per card, so no entry is overwritten in the map.
    entries.emplace(entry.Card, entry);
  }
  return entries;
}

void TControllerStateOp::MarkAllEntriesUnsure(int doorKey) {
  ExecSQL(QStringLiteral("update ControllerEntry set Sure=0") + ::Door(doorKey));
}

void TControllerStateOp::MarkEntriesUnsure(int doorKey,
                                           const std::vector<TControllerEntry>& entries) {
  if (entries.empty()) return;
  TTransactionGuard transaction;
  // The entries are stored with Sure 0: they may be on the controller, but that has not been
  // confirmed.
  for (const TControllerEntry& entry : entries) UpsertEntry(doorKey, entry, false);
  transaction.Commit();
}

void TControllerStateOp::ConfirmEntries(int doorKey, const std::vector<TControllerEntry>& entries) {
  if (entries.empty()) return;
  TTransactionGuard transaction;
  for (const TControllerEntry& entry : entries) UpsertEntry(doorKey, entry, true);
  transaction.Commit();
}

std::set<TQueuedEntry> TControllerStateOp::QueuedDeletions(int deviceId) {
  OpenQuery(QStringLiteral("select distinct UID, UCard from WaitingDelete where DeviceId=") +
                Num(deviceId),
            FQuery);
  std::set<TQueuedEntry> queued;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    const QString uid = FQuery.Field(0).AsString();
    // The set holds (UID, card) pairs; the card is the one EntryCard returns for the stored UCard
    // and the UID.
    queued.emplace(uid, EntryCard(FQuery.Field(1).AsString(), uid));
  }
  return queued;
}

void TControllerStateOp::ConfirmDeleted(int doorKey, const std::set<TQueuedEntry>& entries) {
  if (entries.empty()) return;
  EnsureTables();
  TTransactionGuard transaction;
  // The controller deletes an entry only for its own UID: another UID's entry of the card stays.
  for (const TQueuedEntry& entry : entries) {
    // The deletion matches door, UID and card together, so an entry of the same card under another
    // UID is kept.
    ExecSQL(QStringLiteral("delete from ControllerEntry") + ::Door(doorKey) +
            QStringLiteral(" and UID=") + Quoted(entry.first) + QStringLiteral(" and CardNo=") +
            Quoted(entry.second));
  }
  transaction.Commit();
}

std::map<int, TControllerRule> TControllerStateOp::Rules(int doorKey, TRuleKind kind) {
  EnsureTables();
  OpenQuery(QStringLiteral("select RecordId, Content, Sure from ControllerRule") + ::Door(doorKey) +
                QStringLiteral(" and Kind=") + Num(static_cast<int>(kind)),
            FQuery);
  std::map<int, TControllerRule> rules;
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    const int id = FQuery.Field(0).AsInteger();
    // The map is keyed by RecordId, which is unique within a door and kind.
    rules[id] = TControllerRule{id, FQuery.Field(1).AsString(), FQuery.Field(2).AsInteger() != 0};
  }
  return rules;
}

void TControllerStateOp::MarkAllRulesUnsure(int doorKey) {
  ExecSQL(QStringLiteral("update ControllerRule set Sure=0") + ::Door(doorKey));
}

void TControllerStateOp::MarkRuleUnsure(int doorKey, TRuleKind kind, int id) {
  // An unsure rule is stored with empty Content, replacing any content held for that id.
  ExecSQL(QStringLiteral("insert or replace into ControllerRule (DId, Kind, RecordId, Content, "
                         "Sure) values(") +
          Num(doorKey) + QLatin1Char(',') + Num(static_cast<int>(kind)) + QLatin1Char(',') +
          Num(id) + QStringLiteral(", '', 0)"));
}

void TControllerStateOp::ConfirmRule(int doorKey, TRuleKind kind, const TControllerRule& rule) {
  ExecSQL(QStringLiteral("insert or replace into ControllerRule (DId, Kind, RecordId, Content, "
                         "Sure) values(") +
          Num(doorKey) + QLatin1Char(',') + Num(static_cast<int>(kind)) + QLatin1Char(',') +
          Num(rule.Id) + QLatin1Char(',') + Quoted(rule.Content) + QStringLiteral(", 1)"));
}

void TControllerStateOp::ConfirmRuleDeleted(int doorKey, TRuleKind kind, int id) {
  ExecSQL(QStringLiteral("delete from ControllerRule") + RuleKey(doorKey, kind, id));
}

int TControllerStateOp::ConfirmKindCleared(int doorKey, TRuleKind kind) {
  // The count is taken before the deletion and includes unsure rules. For example, three stored
  // rows of the kind make this return 3, and all three are then deleted.
  const int held = static_cast<int>(Rules(doorKey, kind).size());
  ExecSQL(QStringLiteral("delete from ControllerRule") + ::Door(doorKey) +
          QStringLiteral(" and Kind=") + Num(static_cast<int>(kind)));
  return held;
}
