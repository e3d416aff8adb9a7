/*
 * Exports all users to a CSV file that starts with a UTF-8 byte order mark and has the exported
 * user file columns. Group names, door tokens and control group names are gathered first into
 * hashes, and each user's authorisations are collected into parallel door and group lists keyed by
 * user. Each user then becomes one row, with the lists joined by the list separator.
 */
#include "export/UserExport.h"

#include <QHash>
#include <QSet>
#include <vector>

#include "data/db_Exec.h"
#include "export/CsvWriter.h"
#include "export/UserFile.h"
#include "model/bll_User.h"
#include "model/bll_door.h"

namespace {

// How the file names each door: its name, unless the name would not find it again on import
// (empty, shared with another door, holding the separator, or with blanks around it).
QHash<int, QString> DoorTokens() {
  const std::vector<TDoor> doors = TDoorOp().GetDoors();
  QHash<QString, int> uses;
  // Names are counted first, so a duplicate is known before any token is chosen; two doors both
  // named Entrance are both written by their device numbers.
  for (const TDoor& door : doors) ++uses[door.DName];
  QHash<int, QString> tokens;
  for (const TDoor& door : doors) {
    const bool byName = !door.DName.isEmpty() && uses.value(door.DName) == 1 &&
                        !door.DName.contains(QLatin1Char(kListSeparator)) &&
                        door.DName.trimmed() == door.DName;
    tokens.insert(door.Did, byName ? door.DName : QString::number(door.DeviceId));
  }
  return tokens;
}

QHash<int, QString> ControlGroupNames() {
  QHash<int, QString> names;
  TQuery query;
  OpenQuery(QStringLiteral("select CGrpId, CGroupName from ControlGroup"), query);
  for (query.First(); !query.Eof(); query.Next())
    names.insert(query.Field(0).AsInteger(), query.Field(1).AsString());
  return names;
}

struct TUserDoors {
  QStringList doors;
  QStringList controlGroups;
};

QHash<int, TUserDoors> DoorsByUser() {
  const QHash<int, QString> doors = DoorTokens();
  const QHash<int, QString> groups = ControlGroupNames();
  QHash<int, TUserDoors> byUser;
  TQuery query;
  // The RecordId order keeps each user's doors and control groups in the same order, so they pair
  // up by position.
  OpenQuery(QStringLiteral("select UKey, DId, CGrpId from RegUser order by RecordId"), query);
  for (query.First(); !query.Eof(); query.Next()) {
    const int door = query.Field(1).AsInteger();
    // Only doors that exist are kept.
    if (!doors.contains(door)) continue;  // an authorisation whose door has gone
    TUserDoors& user = byUser[query.Field(0).AsInteger()];
    user.doors << doors.value(door);
    // A control group id missing from the table gives an empty name, which keeps both lists the
    // same length.
    user.controlGroups << groups.value(query.Field(2).AsInteger());
  }
  return byUser;
}

QString SexWord(const QString& sex) {
  // Codes 0 and 1 become words, and any other value is written unchanged.
  if (sex == QLatin1String("0")) return QLatin1String(kMaleWord);
  if (sex == QLatin1String("1")) return QLatin1String(kFemaleWord);
  return sex;
}

QString ListCell(const QStringList& items) {
  return items.join(QLatin1Char(kListSeparator));
}

}  // namespace

bool ExportUsers(const QString& fileName, QString& error, int* count) {
  const TUserFileColumns names;
  const std::vector<TUserInfo> users = TUserOperater().GetUsers();
  QHash<int, QString> groups;
  for (const TUserGrp& group : TUGroupOperater().GetGroups())
    groups.insert(group.UGrpId, group.UGrpName);
  const QHash<int, TUserDoors> doors = DoorsByUser();

  TCsvWriter writer;
  if (!writer.Open(fileName)) {
    error = writer.ErrorString();
    return false;
  }
  writer.WriteByteOrderMark();
  QStringList header;
  for (int i = 0; i < TUserFileColumns::kExportedCount; ++i)
    header << names.Name(TUserFileColumns::kExported[i]);
  writer.WriteRow(header);
  for (const TUserInfo& user : users) {
    // A user without authorisations gets empty lists.
    const TUserDoors held = doors.value(user.UKey);
    // One control group for all doors when they share it, else one per door.
    const bool shared =
        QSet<QString>(held.controlGroups.begin(), held.controlGroups.end()).size() <= 1;
    const QString controlGroups =
        shared ? held.controlGroups.value(0) : ListCell(held.controlGroups);
    writer.WriteRow({user.UID, user.UName, user.UFName, user.ULName, user.UCard, user.UPSW,
                     groups.value(user.UGrpId), user.UInvalidate.left(10), SexWord(user.USex),
                     user.UTel, user.URemark, user.UserDefine1, user.UserDefine2,
                     ListCell(held.doors), controlGroups});
  }
  // The count is set before Close, so it is filled in even when closing then fails.
  if (count) *count = static_cast<int>(users.size());
  if (!writer.Close()) {
    error = writer.ErrorString();
    return false;
  }
  return true;
}
