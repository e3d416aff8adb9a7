// The revocation ledger on a real database: what lands in it, when an entry is the same
// revocation again, an older file without the table, the list's order and filters.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "base/u_Function.h"
#include "base/u_Progress.h"
#include "data/db_Connect.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"

class RevocationLedger : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    FreezeClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    AddControlGroup(1, "Day");
    AddDoor(1, 7, "Front");
    AddDoor(2, 8, "Back");
  }
  static std::vector<TRevocation> All() { return TRevocationOp().List(TRevocationFilter()); }
  // "UID|card|device|reason|user|door|state" of every ledger row, sorted.
  static QStringList Summary() {
    QStringList rows;
    for (const TRevocation& r : All())
      rows << QString("%1|%2|%3|%4|%5|%6|%7")
                  .arg(r.UID, r.UCard)
                  .arg(r.DeviceId)
                  .arg(static_cast<int>(r.Reason))
                  .arg(r.UName, r.DName)
                  .arg(static_cast<int>(r.State()));
    rows.sort();
    return rows;
  }
};

// Every way an entry is queued records it, with its reason and the names of that moment.
TEST_F(RevocationLedger, EachQueueingRecordsItsReason) {
  const int removed = AddUser("0001", "00000011");
  const int deleted = AddUser("0002", "00000012");
  const int reclaimed = AddUser("0003", "00000013");
  const int expired = AddUser("0004", "00000014", "2024-05-09");
  const int userGone = AddUser("0005");
  const int uidChanged = AddUser("0006", "00000016");
  const int gotCard = AddUser("0007");
  for (int user : {removed, deleted, reclaimed, expired, userGone, uidChanged, gotCard})
    AddReg(user, 1);

  TRegUserOperater regs;
  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(removed)));
  regs.QueueCardDeletes(deleted);
  regs.QueueCardDeletes(reclaimed, TRevocationReason::CardReclaimed);
  regs.QueueExpiredDeletes(1);
  regs.QueueUserEntries(userGone, TRevocationReason::UserDeleted);
  regs.QueueUserEntries(uidChanged, TRevocationReason::UidChanged);
  regs.QueueCardlessDeletes(gotCard);
  regs.AddWaitingDelete("0009", "00000019", 8, TRevocationReason::CardDeleted);

  EXPECT_EQ(Summary(), QStringList({
                           "0001|00000011|7|1|First0001 Last|Front|0",
                           "0002|00000012|7|2|First0002 Last|Front|0",
                           "0003|00000013|7|3|First0003 Last|Front|0",
                           "0004|00000014|7|4|First0004 Last|Front|0",
                           "0005|00050005|7|5|First0005 Last|Front|0",
                           "0006|00000016|7|6|First0006 Last|Front|0",
                           "0007|00070007|7|7|First0007 Last|Front|0",
                           "0009|00000019|8|2||Back|0",
                       }));
  // Every ledger entry is also in the queue the synchronisation sends.
  EXPECT_EQ(Scalar("select count(*) from (select distinct UID, UCard, DeviceId from "
                   "WaitingDelete)"),
            "8");
  EXPECT_EQ(All()[0].QueuedAt, "2024-05-10 09:00:00");
}

// The synchronisation queues an expired user's entries each time: that is one revocation,
// also once verified, until the user is valid again and expires anew.
TEST_F(RevocationLedger, RepeatedQueueingIsOneRevocation) {
  const int user = AddUser("0004", "00000014", "2024-05-09");
  AddReg(user, 1);
  TRegUserOperater regs;
  TRevocationOp ledger;
  regs.QueueExpiredDeletes(1);
  regs.QueueExpiredDeletes(1);
  ASSERT_EQ(All().size(), 1u);

  ledger.MarkSent("0004", "00000014", 7);
  EXPECT_EQ(All()[0].State(), TRevocationState::Sent);
  regs.QueueExpiredDeletes(1);  // queued again before being verified: pending again
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].State(), TRevocationState::Pending);

  ledger.MarkSent("0004", "00000014", 7);
  ledger.MarkVerified({All()[0].Id});
  regs.QueueExpiredDeletes(1);
  ASSERT_EQ(All().size(), 1u);
  EXPECT_EQ(All()[0].State(), TRevocationState::Verified);

  // Valid again for a while, then expired anew: a new revocation.
  ExecSQL("update UserInfo set UInvalidate='2024-06-30' where UKey=" + QString::number(user));
  FreezeClock(QDateTime(QDate(2024, 7, 2), QTime(8, 0)));
  regs.QueueExpiredDeletes(1);
  const auto rows = All();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].State(), TRevocationState::Pending);
  EXPECT_EQ(rows[0].QueuedAt, "2024-07-02 08:00:00");

  // Another reason for a verified entry is a new revocation as well.
  regs.AddWaitingDelete("0004", "00000014", 8, TRevocationReason::CardDeleted);
  EXPECT_EQ(All().size(), 3u);
}

// A file of an older program: no ledger table, deletions waiting. The first use makes the
// table and takes the waiting entries in, once each.
TEST_F(RevocationLedger, OlderDatabaseGainsTheTableOnFirstUse) {
  const QString hasTable =
      "select count(*) from sqlite_master where type='table' and name='RevocationLedger'";
  ExecSQL("drop table if exists RevocationLedger");
  TdbConnect::Instance().Close();  // as a program opening an older file
  AddUser("0001", "00000011");
  ExecSQL("insert into WaitingDelete values('0001', '00000011', 7)");
  ExecSQL("insert into WaitingDelete values('0001', '00000011', 7)");
  ExecSQL("insert into WaitingDelete values('0002', '00020002', 9)");
  ASSERT_EQ(Scalar(hasTable), "0");

  // The first use may well be a new queueing, which keeps its own reason.
  TRegUserOperater().AddWaitingDelete("0003", "00000013", 8, TRevocationReason::CardDeleted);
  EXPECT_EQ(Scalar(hasTable), "1");
  EXPECT_EQ(Summary(), QStringList({"0001|00000011|7|0|First0001 Last|Front|0",
                                    "0002|00020002|9|0|||0", "0003|00000013|8|2||Back|0"}));
  // The older tables are as they were.
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "4");
}

// A program that keeps no ledger may queue entries after the ledger was made: they enter it
// before they are sent, so that their deletion is on record too.
TEST_F(RevocationLedger, EntriesQueuedWithoutTheLedgerEnterItBeforeTheyAreSent) {
  TRegUserOperater regs;
  regs.AddWaitingDelete("0001", "00000011", 7, TRevocationReason::CardDeleted);
  ExecSQL("insert into WaitingDelete values('0002', '00000012', 7)");  // the older program
  ExecSQL("insert into WaitingDelete values('0003', '00000013', 8)");  // another controller
  TNoProgress progress;
  regs.SendWaitingDeletes(0, 7, progress);  // no line: nothing is confirmed
  EXPECT_EQ(Summary(), QStringList({"0001|00000011|7|2||Front|0", "0002|00000012|7|0||Front|0"}));
}

// Made inside a caller's transaction that is rolled back, the table is made again next time.
TEST_F(RevocationLedger, TableMadeInARolledBackTransactionComesBack) {
  ExecSQL("drop table if exists RevocationLedger");
  TdbConnect::Instance().Close();
  BeginTrans();
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 7);
  RollbackTrans();
  TRegUserOperater().AddWaitingDelete("0002", "00000012", 7);
  EXPECT_EQ(Summary(), QStringList({"0002|00000012|7|1||Front|0"}));
}

TEST_F(RevocationLedger, ListOrdersByStateAndFilters) {
  TRegUserOperater regs;
  TRevocationOp ledger;
  AddUser("0001", "00000011");
  AddUser("0002", "00000012");
  regs.AddWaitingDelete("0001", "00000011", 7);  // will be verified
  FreezeClock(QDateTime(QDate(2024, 5, 12), QTime(9, 0)));
  regs.AddWaitingDelete("0002", "00000012", 7);  // will be sent
  FreezeClock(QDateTime(QDate(2024, 5, 14), QTime(9, 0)));
  regs.AddWaitingDelete("0001", "00000011", 8);  // stays pending
  ledger.MarkSent("0001", "00000011", 7);
  ledger.MarkSent("0002", "00000012", 7);
  for (const TRevocation& r : All())
    if (r.UID == "0001" && r.DeviceId == 7) ledger.MarkVerified({r.Id});

  auto keys = [](const TRevocationFilter& f) {
    QStringList out;
    for (const TRevocation& r : TRevocationOp().List(f))
      out << r.UID + "@" + QString::number(r.DeviceId);
    return out;
  };
  EXPECT_EQ(keys({}), QStringList({"0001@8", "0002@7", "0001@7"}));
  TRevocationFilter byUser;
  byUser.User = "first0002";  // part of the name, any case
  EXPECT_EQ(keys(byUser), QStringList({"0002@7"}));
  byUser.User = "001";  // part of the UID
  EXPECT_EQ(keys(byUser), QStringList({"0001@8", "0001@7"}));
  TRevocationFilter byDoor;
  byDoor.DeviceId = 7;
  EXPECT_EQ(keys(byDoor), QStringList({"0002@7", "0001@7"}));
  TRevocationFilter byDate;
  byDate.From = QDate(2024, 5, 11);
  byDate.To = QDate(2024, 5, 12);  // the whole last day
  EXPECT_EQ(keys(byDate), QStringList({"0002@7"}));
  TRevocationFilter pending;
  pending.PendingOnly = true;
  EXPECT_EQ(keys(pending), QStringList({"0001@8"}));
  EXPECT_EQ(ledger.PendingForDevice(8).size(), 1u);
  EXPECT_TRUE(ledger.PendingForDevice(7).empty());
  ASSERT_EQ(ledger.SentUnverified(7).size(), 1u);
  EXPECT_EQ(ledger.SentUnverified(7)[0].UID, "0002");
}

// A door deleted before its deletions were sent: the purge closes its entries, so that they
// do not stay "pending" for ever; other doors' entries stay.
TEST_F(RevocationLedger, PurgeClosesTheEntriesOfDoorsGone) {
  TRegUserOperater regs;
  regs.AddWaitingDelete("0001", "00000011", 7);
  regs.AddWaitingDelete("0002", "00000012", 8);
  ExecSQL("delete from Door where DeviceId=8");
  regs.PurgeWaitingDeletes();
  for (const TRevocation& r : All()) {
    EXPECT_EQ(r.State(), r.DeviceId == 8 ? TRevocationState::Closed : TRevocationState::Pending);
    EXPECT_EQ(r.Closure, r.DeviceId == 8 ? TRevocationClosure::DoorGone : TRevocationClosure::None);
  }
}

// A door renumbered after its controller confirmed a deletion (the controller took the new
// number): the deletion stays sent, under the number a verify of the door now asks, and the
// purge does not close it as gone with the old number.
TEST_F(RevocationLedger, ADeletionSentBeforeTheDoorWasRenumberedFollowsTheDoor) {
  TRegUserOperater regs;
  regs.AddWaitingDelete("0001", "00000011", 7);
  TRevocationOp().MarkSent("0001", "00000011", 7);
  ExecSQL("delete from WaitingDelete");
  TDoor door = *TDoorOp().LoadDoor(1);
  door.DeviceId = 9;
  TDoorOp().UpdateDoor(door);
  regs.PurgeWaitingDeletes();
  EXPECT_EQ(Summary(), QStringList({"0001|00000011|9|1||Front|1"}));
  ASSERT_EQ(TRevocationOp().SentUnverified(9).size(), 1u);
}
