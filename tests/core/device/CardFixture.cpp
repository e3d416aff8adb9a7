/*
 * Implements the card-test fixture: SetUp builds on the fresh installation, opens a simulated line
 * numbered 1 with controller 1, and stores door 1 for it. TearDown takes the line down before the
 * base teardown runs. The remaining helpers each write one row through ExecSQL, passing names
 * through QuotedSql. AddUser and Authorise derive keys from the table's current maximum, so rows
 * are assumed to be added one at a time by these helpers.
 */
#include "core/device/CardFixture.h"

#include "data/db_Exec.h"

void CardFixture::SetUp() {
  // The base installation must exist before any door row can be inserted.
  FreshInstall::SetUp();
  // The line is numbered 1 and matches the COM1 the fixture describes; controller 1 answers behind
  // it.
  sim = std::make_unique<SimLine>(1);
  controller = &sim->Add(1);
  AddDoor(1, 1, "Front door");
}

void CardFixture::TearDown() {
  // The simulated line is released first, and only then is the installation the base class made
  // torn down.
  sim.reset();
  FreshInstall::TearDown();
}

void CardFixture::Exec(const QString& statement) {
  ExecSQL(statement);
}

void CardFixture::AddDoor(int did, int deviceId, const QString& name) {
  Exec(QStringLiteral("insert into Door (Did, DeviceId, DName, DGrpId) values (%1, %2, '%3', 0)")
           .arg(did)
           .arg(deviceId)
           .arg(QuotedSql(name)));
}

void CardFixture::AddUserGroup(int id, const QString& name) {
  Exec(QStringLiteral("insert into UserGrp (UGrpId, UGrpName) values (%1, '%2')")
           .arg(id)
           .arg(QuotedSql(name)));
}

int CardFixture::AddUser(const QString& uid, const QString& first, const QString& card, int group,
                         const QString& validUntil) {
  // The arguments fill %2 to %5 in order: uid, quoted first name, card, validity. The first name
  // is used twice, so "Ann" becomes UName "Ann Doe", UFName "Ann", ULName "Doe"; only the first
  // name goes through QuotedSql.
  Exec(QStringLiteral("insert into UserInfo (UGrpId, UID, UName, UFName, ULName, UCard, USex, "
                      "UInvalidate) values (%1, '%2', '%3 Doe', '%3', 'Doe', '%4', '0', '%5')")
           .arg(group)
           .arg(uid, QuotedSql(first), card, validUntil));
  // The key is read back as the largest UKey, which presumes the row just inserted received the
  // highest key.
  return Scalar(QStringLiteral("select max(UKey) from UserInfo")).toInt();
}

void CardFixture::NameControlGroup(int id, const QString& name) {
  Exec(QStringLiteral("insert into ControlGroup (CGrpId, CGroupName) values (%1, '%2')")
           .arg(id)
           .arg(QuotedSql(name)));
}

void CardFixture::Authorise(int userKey, int did, int controlGroup) {
  // RecordId is the next number after the current maximum; ifnull makes the first row on an empty
  // table get 1.
  Exec(QStringLiteral("insert into RegUser (RecordId, UKey, DId, CGrpId) values ((select "
                      "ifnull(max(RecordId), 0) + 1 from RegUser), %1, %2, %3)")
           .arg(userKey)
           .arg(did)
           .arg(controlGroup));
}

void CardFixture::AddBackDoorAndGroups() {
  // Door 2 points at device 2, and a second simulated controller with number 2 is added to match,
  // kept in `back`.
  AddDoor(2, 2, "Back door");
  back = &sim->Add(2);
  NameControlGroup(1, "Staff");
  NameControlGroup(2, "Night");
}

std::vector<kv60sim::protocol::Request> CardFixture::Requests(const QString& code) {
  return sim->Requests(code);
}
