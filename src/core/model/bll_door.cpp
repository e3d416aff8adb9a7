/*
 * Reads and writes door groups and doors as SQL text passed to OpenQuery, ExecSQL and RowsExist.
 * Each door is stored in two rows with the same Did: Door holds its identity, device number and
 * group, and DoorInfo holds its controller options. Loading, adding, updating and deleting each
 * touch both rows. TDoorOp's list methods first open a query of Did values on FQuery;
 * LoadListedDoors then loads each door through LoadDoor on the separate FDoorQuery, which leaves
 * the list cursor where it is. Updating, deleting and copying run under a TTransactionGuard, and
 * UpdateDoor and DeleteDoor also commit any enclosing transaction.
 */
#include "model/bll_door.h"

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "model/bll_Rows.h"

namespace {

QString Num(int value) {
  return QString::number(value);
}

}  // namespace

bool IsValidDoorGroup(const TDoorGrp& group) {
  return !group.DGrpName.isEmpty() && group.DGrpName.size() <= 60;
}

bool IsValidDoor(const TDoor& door) {
  // Group 0 passes: it is the built-in ungrouped group that GetGroups appends.
  return !door.DName.isEmpty() && door.DName.size() <= 30 && door.DGrpId >= 0;
}

// ---- TDoorGroupOp -------------------------------------------------------------------------

std::vector<TDoorGrp> TDoorGroupOp::GetGroups() {
  OpenQuery(QStringLiteral("SELECT DGrpId, DGrpName FROM DoorGrp"), FQuery);
  std::vector<TDoorGrp> groups;
  // One slot more than the stored rows, for the built-in group appended below.
  groups.reserve(FQuery.RecordCount() + 1);
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    TDoorGrp group;
    group.DGrpId = FQuery.FieldByName(QStringLiteral("DGrpId")).AsInteger();
    group.DGrpName = FQuery.FieldByName(QStringLiteral("DGrpName")).AsString();
    groups.push_back(group);
  }
  // Group 0 has no row. It goes last and is translated on each call, so screens list it after the
  // stored groups.
  groups.push_back(TDoorGrp{0, _("Ungrouped doors")});
  return groups;
}

int TDoorGroupOp::NextGroupId() {
  return NextId(QStringLiteral("doorgrp"), QStringLiteral("dgrpid"));
}

bool TDoorGroupOp::GroupNameExists(const QString& name, int exceptId) {
  // The names are compared with plain '=', unlike the user group check, which upper-cases both
  // sides.
  return RowsExist(QStringLiteral("select 1 from doorgrp where DGrpName='") + QuotedSql(name) +
                       QStringLiteral("' and DGrpId<>") + Num(exceptId),
                   FQuery);
}

bool TDoorGroupOp::GroupHasDoors(int groupId) {
  return RowsExist(QStringLiteral("select 1 from door where dgrpid=") + Num(groupId), FQuery);
}

void TDoorGroupOp::AddGroup(const TDoorGrp& group) {
  ExecSQL(QStringLiteral("insert into DoorGrp (DGrpId, DGrpName)values(") + Num(group.DGrpId) +
          QStringLiteral(",'") + QuotedSql(group.DGrpName) + QStringLiteral("') "));
}

void TDoorGroupOp::RenameGroup(const TDoorGrp& group) {
  ExecSQL(QStringLiteral("update DoorGrp set DGrpName='") + QuotedSql(group.DGrpName) +
          QStringLiteral("' where DGrpId=") + Num(group.DGrpId));
}

void TDoorGroupOp::DeleteGroup(int groupId) {
  ExecSQL(QStringLiteral("delete from DoorGrp where DGrpId=") + Num(groupId));
}

// ---- TDoorOp ------------------------------------------------------------------------------

std::vector<TDoor> TDoorOp::LoadListedDoors() {
  std::vector<TDoor> doors;
  doors.reserve(FQuery.RecordCount());
  for (FQuery.First(); !FQuery.Eof(); FQuery.Next()) {
    // Each door costs two more queries on FDoorQuery, which leaves FQuery's position alone. A Did
    // whose Door row no longer exists is skipped.
    if (std::optional<TDoor> door = LoadDoor(FQuery.FieldByName(QStringLiteral("Did")).AsInteger()))
      doors.push_back(*door);
  }
  return doors;
}

std::vector<TDoor> TDoorOp::GetDoors() {
  OpenQuery(QStringLiteral("SELECT Did from Door order by Did"), FQuery);
  return LoadListedDoors();
}

std::vector<TDoor> TDoorOp::GetDoorsOfGroup(int groupId) {
  OpenQuery(QStringLiteral("SELECT Did from Door where DGrpid=") + Num(groupId), FQuery);
  return LoadListedDoors();
}

std::vector<TDoor> TDoorOp::FindDoors(const QString& text) {
  const QString pattern = QuotedSql(text);
  // There is no order by here, unlike GetDoors, so the rows come back in the database's order. '%'
  // and '_' in the text act as wildcards.
  OpenQuery(QStringLiteral("SELECT Did from Door where DName like '%") + pattern +
                QStringLiteral("%' or SNR like '%") + pattern + QStringLiteral("%'"),
            FQuery);
  return LoadListedDoors();
}

std::optional<TDoor> TDoorOp::LoadDoor(int doorId) {
  const QString id = Num(doorId);
  OpenQuery(QStringLiteral("SELECT Did,DeviceId,DName,DGrpId,SNR,Version from Door where Did='") +
                id + QStringLiteral("'"),
            FDoorQuery);
  if (FDoorQuery.IsEmpty()) return std::nullopt;
  // The lambda reads whatever FDoorQuery holds at the time, so it serves both statements opened on
  // it below.
  auto field = [this](const char* name) { return FDoorQuery.FieldByName(QLatin1String(name)); };
  TDoor door;
  door.Did = field("Did").AsInteger();
  door.DeviceId = field("DeviceId").AsInteger();
  door.DName = field("DName").AsString();
  door.DGrpId = field("DGrpId").AsInteger();
  door.SNR = field("SNR").AsString();
  door.Version = field("Version").AsString();

  OpenQuery(QStringLiteral("SELECT KeyActive,KeySensitive,NeedPass1,NeedPass2,OvertimeDelay,"
                           "MaxPassAttempt,PassErrorLock,AntiPassback,AntipassbackCards from "
                           "DoorInfo where Did='") +
                id + QStringLiteral("'"),
            FDoorQuery);
  // Without a DoorInfo row the options keep TDoor's defaults rather than failing the load.
  if (!FDoorQuery.IsEmpty()) {
    door.KeyActive = field("KeyActive").AsInteger();
    door.KeySensitive = field("KeySensitive").AsInteger();
    door.NeedPass1 = field("NeedPass1").AsInteger();
    door.NeedPass2 = field("NeedPass2").AsInteger();
    door.OvertimeDelay = field("OvertimeDelay").AsInteger();
    door.MaxPassAttempt = field("MaxPassAttempt").AsInteger();
    door.PassErrorLock = field("PassErrorLock").AsInteger();
    door.AntiPassback = field("AntiPassback").AsInteger();
    door.AntipassbackCards = field("AntipassbackCards").AsInteger();
  }
  return door;
}

int TDoorOp::NextDoorId() {
  return NextId(QStringLiteral("door"), QStringLiteral("did"));
}

void TDoorOp::AddDoor(const TDoor& door) {
  // DoorInfo is inserted first, then Door, both under the Did the caller chose. Nothing here wraps
  // the two inserts; a caller's transaction decides whether they stand together.
  ExecSQL(QStringLiteral("INSERT INTO doorinfo(Did,KeyActive,KeySensitive, NeedPass1, NeedPass2, "
                         "OvertimeDelay, MaxPassAttempt, PassErrorLock, AntiPassback, "
                         "AntipassbackCards) values(") +
          Num(door.Did) + ',' + Num(door.KeyActive) + ',' + Num(door.KeySensitive) + ',' +
          Num(door.NeedPass1) + ',' + Num(door.NeedPass2) + ',' + Num(door.OvertimeDelay) + ',' +
          Num(door.MaxPassAttempt) + ',' + Num(door.PassErrorLock) + ',' + Num(door.AntiPassback) +
          ',' + Num(door.AntipassbackCards) + ')');
  ExecSQL(QStringLiteral("INSERT INTO Door (Did,DeviceId,DName,DGrpId,SNR,Version) values(") +
          Num(door.Did) + ',' + Num(door.DeviceId) + QStringLiteral(",'") + QuotedSql(door.DName) +
          QStringLiteral("',") + Num(door.DGrpId) + QStringLiteral(",'") + QuotedSql(door.SNR) +
          QStringLiteral("','") + QuotedSql(door.Version) + QStringLiteral("')"));
}

void TDoorOp::UpdateDoor(const TDoor& door) {
  TTransactionGuard transaction;
  // The stored door is read before writing so that a changed DeviceId can be passed to
  // TRevocationOp with its old and new values. A door without a row skips this step.
  const std::optional<TDoor> stored = LoadDoor(door.Did);
  if (stored && stored->DeviceId != door.DeviceId)
    TRevocationOp().FollowRenumberedDoor(stored->DeviceId, door.DeviceId);
  ExecSQL(QStringLiteral("update doorinfo set keyactive=") + Num(door.KeyActive) +
          QStringLiteral(",KeySensitive=") + Num(door.KeySensitive) +
          QStringLiteral(",NeedPass1=") + Num(door.NeedPass1) + QStringLiteral(",NeedPass2=") +
          Num(door.NeedPass2) + QStringLiteral(",OvertimeDelay=") + Num(door.OvertimeDelay) +
          QStringLiteral(",MaxPassAttempt=") + Num(door.MaxPassAttempt) +
          QStringLiteral(",PassErrorLock=") + Num(door.PassErrorLock) +
          QStringLiteral(",AntiPassback=") + Num(door.AntiPassback) +
          QStringLiteral(",AntipassbackCards=") + Num(door.AntipassbackCards) +
          QStringLiteral(" where did=") + Num(door.Did));
  ExecSQL(QStringLiteral("update Door set DeviceId=") + Num(door.DeviceId) +
          QStringLiteral(",DName='") + QuotedSql(door.DName) + QStringLiteral("',SNR='") +
          QuotedSql(door.SNR) + QStringLiteral("',") + QStringLiteral("DGrpId=") +
          Num(door.DGrpId) + QStringLiteral(",Version='") + QuotedSql(door.Version) +
          QStringLiteral("'") + QStringLiteral(" where DId=") + Num(door.Did));
  ::CommitTrans();  // also a caller's transaction: the door wizard's save ends with this
  transaction.Commit();
}

void TDoorOp::SetDoorGroup(int doorId, int groupId) {
  ExecSQL(QStringLiteral("update Door set DGrpId=") + Num(groupId) + QStringLiteral(" where DId=") +
          Num(doorId));
}

void TDoorOp::DeleteDoor(int doorId) {
  const QString id = Num(doorId);
  TTransactionGuard transaction;
  // The options and both port tables are cleared before the Door row. Reguser rows naming the door
  // are not touched.
  ExecSQL(QStringLiteral("delete from doorinfo where DID='") + id + QStringLiteral("'"));
  ExecSQL(QStringLiteral("delete from Inportinfo where DID='") + id + QStringLiteral("'"));
  ExecSQL(QStringLiteral("delete from outportinfo where did='") + id + QStringLiteral("'"));
  ExecSQL(QStringLiteral("DELETE FROM Door where Did='") + id + QStringLiteral("'"));
  ::CommitTrans();  // as UpdateDoor
  transaction.Commit();
}

bool TDoorOp::DoorNameExists(const QString& name, int exceptDoorId) {
  // Passing the door's own id lets an edit keep its name.
  return RowsExist(QStringLiteral("select 1 from door where did<>") + Num(exceptDoorId) +
                       QStringLiteral(" and (DName='") + QuotedSql(name) + QStringLiteral("')"),
                   FQuery);
}

bool TDoorOp::DeviceIdExists(int deviceId, int exceptDoorId) {
  return RowsExist(QStringLiteral("select 1 from door where did<>") + Num(exceptDoorId) +
                       QStringLiteral(" and DeviceId=") + Num(deviceId),
                   FQuery);
}

bool TDoorOp::DoorHasAuthorizations(int doorId) {
  return RowsExist(QStringLiteral("select 1 from reguser where did=") + Num(doorId), FQuery);
}

QString TDoorOp::CopyDoor(TDoor& door) {
  const int sourceId = door.Did;
  door.Did = NextDoorId();
  // The new id no row has yet, so every existing door, the source included, is checked: the copy
  // needs its own device number. On this early return door.Did already holds the new id although
  // nothing was written.
  if (DeviceIdExists(door.DeviceId, door.Did)) return _("Current device number already existed.");
  // The door and its authorisations are one unit: a failure leaves no half-made copy.
  TTransactionGuard transaction;
  AddDoor(door);
  TRegUserOperater regs;
  // Each of the source door's authorisations is pointed to the new Did and inserted in the same
  // transaction as AddDoor's two rows.
  for (TRegUser reg : regs.GetDoorRegs(sourceId)) {
    reg.DId = door.Did;
    regs.AddReg(reg);
  }
  transaction.Commit();
  return QStringLiteral("00");
}

void TDoorOp::BeginTrans() {
  ::BeginTrans();
}
void TDoorOp::CommitTrans() {
  ::CommitTrans();
}
void TDoorOp::RollbackTrans() {
  ::RollbackTrans();
}
