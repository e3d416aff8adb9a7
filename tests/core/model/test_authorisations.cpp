// The authorisation store and the deletion queue on a real database.
#include <gtest/gtest.h>

#include "StoreFixture.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"

namespace {

// Keeps what a progress bar was told.
class ProgressRecorder : public IProgress {
 public:
  // Both bounds are stored so a test can check the range a send announced, for example 0 to 5 for
  // six queued rows.
  void SetRange(int minimum, int maximum) override {
    this->minimum = minimum;
    this->maximum = maximum;
  }
  // Positions are kept in call order so the whole sequence can be compared at once.
  void SetPosition(int position) override { positions.push_back(position); }
  void Repaint() override {}
  void ProcessMessages() override {}

  // -1 marks a bound never set, so a test expecting 0 also proves that SetRange was called.
  int minimum = -1;
  int maximum = -1;
  std::vector<int> positions;
};

}  // namespace

// Every test here starts with the clock at 2024-05-10 09:00, control groups 1 "Day" and 2 "Night",
// and doors 1 "Front" on device 7 and 2 "Back" on device 8.
class Authorisations : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    // The validity reads compare end dates with this frozen day, and the validity test later moves
    // it forward.
    FreezeClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    AddControlGroup(1, "Day");
    AddControlGroup(2, "Night");
    AddDoor(1, 7, "Front");
    AddDoor(2, 8, "Back");
  }
};

// The lookup must match user and door together: the pair gives -1 before its row exists, and the
// same user on door 2 gives -1 afterwards.
TEST_F(Authorisations, FindRecordIdOfUserAndDoor) {
  const int user = AddUser("0001");
  TRegUserOperater regs;
  TRegUser reg;
  reg.UKey = user;
  reg.DId = 1;
  EXPECT_EQ(regs.FindRegRecordId(reg), -1);
  const int id = AddReg(user, 1);
  EXPECT_EQ(regs.FindRegRecordId(reg), id);
  reg.DId = 2;
  EXPECT_EQ(regs.FindRegRecordId(reg), -1);
}

// Each read fills different fields: the plain read keeps only RegUser's own columns, the detailed
// read adds user, door and group, and the door read adds password and end date.
TEST_F(Authorisations, ReadsFillTheFieldsTheyJoin) {
  const int user = AddUser("0001", "00012345", "2030-01-31");
  // The row is for door 1 with control group 2, so CGroupName must come out as "Night".
  const int id = AddReg(user, 1, 2);
  TRegUserOperater regs;

  std::vector<TRegUser> plain = regs.GetUserRegs(user);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].RecordId, id);
  EXPECT_EQ(plain[0].DId, 1);
  EXPECT_EQ(plain[0].CGrpId, 2);
  // Joined fields keep their defaults in the plain read: an empty UID and DeviceId 0.
  EXPECT_EQ(plain[0].UID, "");
  EXPECT_EQ(plain[0].DeviceId, 0);

  std::vector<TRegUser> detailed = regs.GetUserRegsDetailed(user);
  ASSERT_EQ(detailed.size(), 1u);
  EXPECT_EQ(detailed[0].UID, "0001");
  EXPECT_EQ(detailed[0].UName, "First0001 Last");
  EXPECT_EQ(detailed[0].UCard, "00012345");
  EXPECT_EQ(detailed[0].DName, "Front");
  EXPECT_EQ(detailed[0].DeviceId, 7);
  EXPECT_EQ(detailed[0].CGroupName, "Night");
  // The detailed read leaves password and end date empty even though this user has an end date.
  EXPECT_EQ(detailed[0].UPSW, "");
  EXPECT_EQ(detailed[0].UInvalidate, "");

  std::vector<TRegUser> ofDoor = regs.GetDoorRegs(1);
  ASSERT_EQ(ofDoor.size(), 1u);
  // Only the door read fills the password and the end date.
  EXPECT_EQ(ofDoor[0].UPSW, "472274");
  EXPECT_EQ(ofDoor[0].UInvalidate, "2030-01-31");
  EXPECT_EQ(ofDoor[0].CGroupName, "Night");
  EXPECT_TRUE(regs.GetDoorRegs(2).empty());
}

TEST_F(Authorisations, AddUpdateAndDeleteRows) {
  const int a = AddUser("0001");
  const int b = AddUser("0002");
  TRegUserOperater regs;
  // Each user gets both doors, all in group 1; first is the row the update below is checked
  // against.
  const int first = AddReg(a, 1, 1);
  AddReg(a, 2, 1);
  AddReg(b, 1, 1);
  AddReg(b, 2, 1);
  // The update is checked on first, so the first row returned for a must be that row.
  TRegUser changed = regs.GetUserRegs(a)[0];
  changed.CGrpId = 2;
  regs.UpdateReg(changed);
  EXPECT_EQ(Scalar(QString("select CGrpId from RegUser where RecordId=%1").arg(first)), "2");
  // Each delete narrows by a different key: RecordId, then UKey, then DId. Of four rows this
  // leaves 3, then only a's door-2 row, then none.
  regs.DeleteReg(first);
  EXPECT_EQ(Count("RegUser"), 3);
  regs.DeleteUserRegs(b);
  EXPECT_EQ(Rows("select UKey, DId from RegUser"), QStringList({QString("%1|2").arg(a)}));
  regs.DeleteDoorRegs(2);
  EXPECT_EQ(Count("RegUser"), 0);
  EXPECT_TRUE(Queue().isEmpty());  // none of these queues a controller deletion
}

// The users end today, yesterday with a card, yesterday without one, and tomorrow; an end date
// counts as valid for its whole day.
TEST_F(Authorisations, ValidityEndingTodayIsStillValid) {
  const int endsToday = AddUser("0001", "00000001", "2024-05-10");
  AddUser("0002", "00000002", "2024-05-09");
  AddUser("0003", "", "2024-05-09");
  const int later = AddUser("0004", "", "2024-05-11");
  // The loop assumes the four keys are consecutive, so each user gets door 1; the last user also
  // gets door 2, which must not appear in door 1's list.
  for (int key = endsToday; key <= later; ++key) AddReg(key, 1);
  AddReg(later, 2);

  TRegUserOperater regs;
  QStringList valid;
  // Rows become "UID|end" strings and are sorted, so the check does not depend on the order of the
  // read.
  for (const TRegUser& r : regs.GetValidDoorRegs(1)) valid << r.UID + "|" + r.UInvalidate;
  valid.sort();
  EXPECT_EQ(valid, QStringList({"0001|2024-05-10", "0004|2024-05-11"}));

  // Each expired row of door 1 is queued as "UID|card|device", and the card-less user goes in with
  // an empty card.
  regs.QueueExpiredDeletes(1);
  EXPECT_EQ(Queue(), QStringList({"0002|00000002|7", "0003||7"}));
  regs.QueueExpiredDeletes(1);  // the expired rows stay, so every run queues them again
  // Two runs queue two rows each.
  EXPECT_EQ(Count("WaitingDelete"), 4);
  EXPECT_FALSE(InTrans());

  // At midnight the day 2024-05-10 has passed, so user 0001 drops out and only 0004 stays valid.
  FreezeClock(QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
  QStringList validNextDay;
  for (const TRegUser& r : regs.GetValidDoorRegs(1)) validNextDay << r.UID;
  EXPECT_EQ(validNextDay, QStringList({"0004"}));
}

// The expiry is queued again by the next synchronisation: its errors are swallowed. The
// card-less entries go with the card being stored: their errors go to the caller.
TEST_F(Authorisations, QueueingErrorsAreRolledBack) {
  AddReg(AddUser("0001", "", "2020-01-01"), 1);
  AddReg(AddUser("0002", "", "2020-01-01"), 1);
  // The trigger refuses only the queue row of user 0002, so the row for 0001 would succeed on its
  // own.
  RefuseOn("insert", "WaitingDelete", "NEW.UID='0002'");
  TRegUserOperater regs;
  EXPECT_NO_THROW(regs.QueueExpiredDeletes(1));
  EXPECT_THROW(regs.QueueCardlessDeletes(2), std::exception);
  // Neither call leaves a row, so the accepted row for 0001 was undone along with the refused one.
  EXPECT_EQ(Count("WaitingDelete"), 0);
  EXPECT_FALSE(InTrans());
}

// Which rows each event adds to the queue.
TEST_F(Authorisations, QueueRowsPerEvent) {
  // Each case names the event, performs it given the two user keys, and lists the queue rows it
  // must leave, in order.
  struct Case {
    const char* event;
    std::function<void(Authorisations&, int withCard, int cardless)> run;
    QStringList queued;
  } cases[] = {
      {"card received by a card-less user",
       [](Authorisations&, int, int cardless) {
         // A new card for a card-less user queues the entry card built from its UID, once for the
         // device of each authorised door.
         TRegUserOperater().QueueCardlessDeletes(cardless);
       },
       {"0002|00020002|7", "0002|00020002|8"}},
      {"card received, source column ignored",
       [](Authorisations&, int withCard, int) {
         // A user who already has a card is treated the same way: the queued card is still the UID
         // twice, not the stored "00012345".
         TRegUserOperater().QueueCardlessDeletes(withCard);
       },
       {"0001|00010001|7", "0001|00010001|8"}},
      {"card taken from a user",
       [](Authorisations&, int withCard, int) { TRegUserOperater().QueueCardDeletes(withCard); },
       {"0001|00012345|7", "0001|00012345|8"}},
      {"card taken from a card-less user",
       [](Authorisations&, int, int cardless) { TRegUserOperater().QueueCardDeletes(cardless); },
       {}},
      {"user deleted",
       [](Authorisations&, int, int cardless) {
         TRegUserOperater().DeleteUserRegs(cardless);
         TUserOperater().DeleteUser(cardless);
       },
       {}},
      {"door deleted",
       [](Authorisations&, int, int) {
         TRegUserOperater().DeleteDoorRegs(1);
         TDoorOp().DeleteDoor(1);
       },
       {}},
      {"control group changed",
       [](Authorisations&, int withCard, int) {
         // Each row's group is rewritten through UpdateReg, and the empty queue shows that this
         // queues no deletion.
         TRegUserOperater regs;
         for (TRegUser r : regs.GetUserRegs(withCard)) {
           r.CGrpId = 2;
           regs.UpdateReg(r);
         }
       },
       {}},
  };
  for (const Case& c : cases) {
    // Every case starts from empty tables so that rows from one case cannot show up in the next
    // case's queue.
    ExecSQL(
        "delete from WaitingDelete; delete from RegUser; delete from UserInfo; delete from "
        "Door; delete from DoorInfo");
    AddDoor(1, 7);
    AddDoor(2, 8);
    const int withCard = AddUser("0001", "00012345");
    const int cardless = AddUser("0002");
    // Both users get both doors, on devices 7 and 8, which makes four rows.
    for (int key : {withCard, cardless})
      for (int door : {1, 2}) AddReg(key, door);
    c.run(*this, withCard, cardless);
    EXPECT_EQ(Queue(), c.queued) << c.event;
  }
}

TEST_F(Authorisations, RemoveDeletesAndQueuesTheEntriesAfterAsking) {
  const int withCard = AddUser("0001", "00012345");
  const int cardless = AddUser("0002");
  // This user's UserInfo row is deleted below, which leaves an authorisation without a user.
  const int gone = AddUser("0003");
  AddReg(withCard, 1);
  AddReg(cardless, 2);
  AddReg(gone, 1);
  // This is the one row left unticked, and it must survive the removal.
  const int kept = AddReg(withCard, 2);
  ExecSQL(QString("delete from UserInfo where UKey=%1").arg(gone));
  TRegUserOperater regs;
  std::vector<TRegUser> ticked;
  for (int key : {withCard, cardless, gone})
    for (const TRegUser& r : regs.GetUserRegsDetailed(key))
      if (r.RecordId != kept) ticked.push_back(r);
  // The detailed read still returns the row without a user, so three rows are ticked.
  ASSERT_EQ(ticked.size(), 3u);

  // Declining the question returns false and changes neither RegUser nor the queue.
  messages.Answer(false);
  EXPECT_FALSE(regs.RemoveAuthorization(ticked));
  EXPECT_EQ(messages.questions, QStringList({"Are you sure delete?"}));
  EXPECT_EQ(Count("RegUser"), 4);
  EXPECT_TRUE(Queue().isEmpty());

  messages.Answer(true);
  // On confirmation all three ticked rows are deleted, but only users that still exist are queued:
  // the card holder with its card on device 7, and the card-less user with its entry card on
  // device 8.
  EXPECT_TRUE(regs.RemoveAuthorization(ticked));
  EXPECT_EQ(Rows("select RecordId from RegUser"), QStringList({QString::number(kept)}));
  EXPECT_EQ(Queue(), QStringList({"0001|00012345|7", "0002|00020002|8"}));
  EXPECT_TRUE(messages.hints.isEmpty());
  EXPECT_FALSE(InTrans());
}

TEST_F(Authorisations, FailedRemoveKeepsEverythingAndSaysSo) {
  const int a = AddUser("0001");
  AddReg(a, 1);
  AddReg(a, 2);
  // Only the queue row for device 8 is refused, so the door-1 half of the removal would succeed on
  // its own.
  RefuseOn("insert", "WaitingDelete", "NEW.DeviceId=8");
  TRegUserOperater regs;
  messages.Answer(true);
  // The failure is reported by a false return and a hint, not by an exception.
  EXPECT_FALSE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(a)));
  EXPECT_EQ(messages.hints, QStringList({"Delete authority information error."}));
  EXPECT_EQ(Count("RegUser"), 2);
  // Both the deleted rows and the queued device-7 row are rolled back.
  EXPECT_EQ(Count("WaitingDelete"), 0);
  EXPECT_FALSE(InTrans());
}

TEST_F(Authorisations, PurgeDropsTheRowsOfVanishedControllers) {
  TRegUserOperater regs;
  // Device 9 has no door, so its row is purged; its card carries an apostrophe through the insert.
  regs.AddWaitingDelete("0001", "00000001", 7);
  regs.AddWaitingDelete("0002", "00000002", 8);
  regs.AddWaitingDelete("0003", "00'3", 9);
  regs.PurgeWaitingDeletes();
  EXPECT_EQ(Queue(), QStringList({"0001|00000001|7", "0002|00000002|8"}));
  // Once door 1 is gone, the row for device 7 is purged as well.
  TDoorOp().DeleteDoor(1);
  regs.PurgeWaitingDeletes();
  EXPECT_EQ(Queue(), QStringList({"0002|00000002|8"}));
}

TEST_F(Authorisations, UnsentDeletionsStayQueued) {
  // No serial port is open: every command reports 1 and no row is confirmed.
  TRegUserOperater regs;
  // Six rows are queued for device 7 and one for device 8, and only device 7's rows are sent.
  for (int i = 1; i <= 6; ++i) regs.AddWaitingDelete(FormatUserId(i), "", 7);
  regs.AddWaitingDelete("0009", "", 8);
  ProgressRecorder progress;
  regs.SendWaitingDeletes(1, 7, progress);
  // No row is confirmed, so all seven stay, including the six that were tried.
  EXPECT_EQ(Count("WaitingDelete"), 7);
  EXPECT_EQ(progress.minimum, 0);
  // The range runs from 0 to the row count minus one, with one position set per row starting at 0.
  EXPECT_EQ(progress.maximum, 5);
  EXPECT_EQ(progress.positions, std::vector<int>({0, 1, 2, 3, 4, 5}));

  ProgressRecorder empty;
  // Device 3 has no queued rows, so the range ends at 0 and no position is set.
  regs.SendWaitingDeletes(1, 3, empty);
  EXPECT_EQ(empty.maximum, 0);
  EXPECT_TRUE(empty.positions.empty());
}

TEST(EntryCardRule, CardOrUidTwice) {
  // A stored card is used as it is; without one, the UID is written twice.
  EXPECT_EQ(EntryCard("00012345", "0042"), "00012345");
  EXPECT_EQ(EntryCard("", "0042"), "00420042");
}
