// Revocations end to end against simulated controllers: queued, sent by the synchronisation,
// verified by reading the controller back; a controller that lies is caught.
#include <gtest/gtest.h>

#include <functional>

#include "comm/u_MjComm.h"
#include "core/device/SyncFixture.h"
#include "device/CommVerify.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"

namespace {

kv60sim::UserEntry Entry(const QString& card, const QString& uid, int group = 1) {
  return {"01", QString("%1FFFFFF").arg(group, 2, 16, QLatin1Char('0')).toUpper(), "123456", card,
          uid};
}

std::vector<TRevocation> Ledger() {
  return TRevocationOp().List(TRevocationFilter());
}

}  // namespace

class Verify : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    AddDoor(1, 1);
    AddControlGroup(1, 1, 1, "0");
    controller = &sim->Add(1);
  }
  // A user authorised for door 1 whose entry the controller holds; returns the user's key.
  int GrantedUser(const QString& uid, const QString& card,
                  const QString& validUntil = "2099-12-31") {
    const int key = AddUser(uid, card, validUntil);
    Authorise(key, 1);
    controller->SetUser(Entry(card.isEmpty() ? uid + uid : card, uid));
    return key;
  }
  TVerifyOutcome RunVerify(bool granted = false) {
    return TCommVerifyEngine(host).Run({Row(1, 1)}, granted);
  }
  TSyncOutcome SyncUsers() {
    TSyncOptions options;
    options.Collect = false;
    options.Params = false;
    return RunSync({Row(1, 1)}, options);
  }
  kv60sim::Controller* controller = nullptr;
};

// Each kind of revocation is queued with its reason, sent by a normal synchronisation and
// verified by reading the controller; afterwards the controller holds only the valid entry.
TEST_F(Verify, RevocationsAreSentThenVerified) {
  TRegUserOperater regs;
  const int removed = GrantedUser("0001", "00000011");
  const int cardGone = GrantedUser("0002", "00000012");
  GrantedUser("0003", "00000013", "2024-06-14");  // expired yesterday
  const int deleted = GrantedUser("0004", "");
  GrantedUser("0005", "00000015");  // stays
  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(removed)));
  regs.QueueCardDeletes(cardGone, TRevocationReason::CardReclaimed);
  ExecSQL("update UserInfo set UCard='' where UKey=" + QString::number(cardGone));
  regs.QueueUserEntries(deleted, TRevocationReason::UserDeleted);
  ExecSQL("delete from RegUser where UKey=" + QString::number(deleted));

  EXPECT_TRUE(SyncUsers().SomeOnline);
  std::map<QString, TRevocationReason> reasons;
  for (const TRevocation& r : Ledger()) {
    EXPECT_EQ(r.State(), TRevocationState::Sent) << r.UID.toStdString();
    EXPECT_EQ(r.SentAt, "2024-06-15 12:30:45");
    reasons[r.UID] = r.Reason;
  }
  EXPECT_EQ(reasons,
            (std::map<QString, TRevocationReason>{{"0001", TRevocationReason::AuthorisationRemoved},
                                                  {"0002", TRevocationReason::CardReclaimed},
                                                  {"0003", TRevocationReason::UserExpired},
                                                  {"0004", TRevocationReason::UserDeleted}}));

  const TVerifyOutcome outcome = RunVerify();
  EXPECT_TRUE(outcome.Clean());
  EXPECT_EQ(outcome.Total.Confirmed, 4);
  for (const TRevocation& r : Ledger())
    EXPECT_EQ(r.State(), TRevocationState::Verified) << r.UID.toStdString();
  EXPECT_EQ(host.statuses[0].last(),
            "4 removals confirmed, 0 still present (queued again), 0 granted entries missing or "
            "different");
  EXPECT_EQ(controller->Users().size(), 2u);  // 0005, and 0002's card-less entry after sync
  EXPECT_EQ(controller->Users().count("00000015"), 1u);
}

// A controller that acknowledges deletions and keeps the entries: the verify finds the entry,
// queues it again and says so; the next synchronisation with an honest controller removes it.
TEST_F(Verify, ALyingControllerIsCaughtAndTheEntryQueuedAgain) {
  TRegUserOperater regs;
  const int user = GrantedUser("0001", "00000011");
  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(user)));
  sim->line.AddFault(kv60sim::Fault::Pretend().On("010").Times(0));
  SyncUsers();
  ASSERT_EQ(Ledger()[0].State(), TRevocationState::Sent);  // the controller said "done"
  ASSERT_EQ(controller->Users().count("00000011"), 1u);

  const TVerifyOutcome caught = RunVerify();
  EXPECT_FALSE(caught.Clean());
  EXPECT_EQ(caught.Total.StillPresent, 1);
  ASSERT_EQ(caught.Findings.size(), 1u);
  EXPECT_EQ(caught.Findings[0].Kind, TVerifyFindingKind::StillPresent);
  EXPECT_EQ(caught.Findings[0].UID, "0001");
  EXPECT_EQ(caught.Findings[0].UName, "User 0001");
  const TRevocation again = Ledger()[0];
  EXPECT_EQ(again.State(), TRevocationState::Pending);
  EXPECT_EQ(again.Requeued, 1);
  EXPECT_EQ(again.FoundAt, "2024-06-15 12:30:45");
  EXPECT_EQ(again.Reason, TRevocationReason::AuthorisationRemoved);
  EXPECT_EQ(Scalar("select UID || UCard || DeviceId from WaitingDelete"), "0001000000111");
  EXPECT_EQ(Ledger().size(), 1u);

  sim->line.ClearFaults();
  SyncUsers();
  EXPECT_EQ(controller->Users().count("00000011"), 0u);
  EXPECT_TRUE(RunVerify().Clean());
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Verified);
}

// With the granted entries: one under another control group and one missing are reported; a
// card that went to another user is no revoked entry still present.
TEST_F(Verify, GrantedEntriesMissingOrDifferentAreReported) {
  GrantedUser("0001", "00000011");                    // as granted
  const int other = GrantedUser("0002", "00000012");  // held under group 2
  controller->SetUser(Entry("00000012", "0002", 2));
  const int missing = AddUser("0003", "00000013");
  Authorise(missing, 1);
  (void)other;
  // Card 00000099 was taken from user 0009 and is now another user's entry on the controller.
  TRegUserOperater().AddWaitingDelete("0009", "00000099", 1, TRevocationReason::CardReclaimed);
  controller->SetUser(Entry("00000099", "0010"));
  TRevocationOp().MarkSent("0009", "00000099", 1);

  const TVerifyOutcome outcome = RunVerify(true);
  EXPECT_EQ(outcome.Total.Confirmed, 0);  // 0009's entry is not proven gone: the card is held
  EXPECT_EQ(outcome.Total.Unchecked, 1);
  EXPECT_EQ(outcome.Total.StillPresent, 0);
  EXPECT_EQ(outcome.Total.GrantedWrong, 2);
  ASSERT_EQ(outcome.Findings.size(), 2u);
  EXPECT_EQ(outcome.Findings[0].Kind, TVerifyFindingKind::Different);
  EXPECT_EQ(outcome.Findings[0].UID, "0002");
  EXPECT_EQ(outcome.Findings[0].Held, "02 0002");
  EXPECT_EQ(outcome.Findings[1].Kind, TVerifyFindingKind::Missing);
  EXPECT_EQ(outcome.Findings[1].UID, "0003");
  EXPECT_EQ(host.statuses[0].last(),
            "0 removals confirmed, 0 still present (queued again), 2 granted entries missing or "
            "different; 1 not answered");
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Sent);

  // Once the synchronisation writes the card for its new holder, the revoked entry is replaced:
  // closed, and no verify reads it again.
  ExecSQL(
      "insert into UserInfo(UGrpId, UID, UName, UCard, UPSW, UInvalidate) values(0, '0010', "
      "'User 0010', '00000099', '123456', '2099-12-31')");
  Authorise(MaxId("UserInfo", "UKey"), 1);
  SyncUsers();
  EXPECT_EQ(Ledger()[0].Closure, TRevocationClosure::Replaced);
  EXPECT_TRUE(TRevocationOp().SentUnverified(1).empty());
}

// A revoked entry that was granted again is rightly there: closed, not queued again.
TEST_F(Verify, AnEntryGrantedAgainIsClosedNotQueued) {
  TRegUserOperater regs;
  const int user = GrantedUser("0001", "00000011");
  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(user)));
  SyncUsers();
  Authorise(user, 1);
  controller->SetUser(Entry("00000011", "0001"));
  const TVerifyOutcome outcome = RunVerify();
  EXPECT_TRUE(outcome.Clean());
  EXPECT_EQ(outcome.Total.GrantedAgain, 1);
  EXPECT_EQ(Ledger()[0].Closure, TRevocationClosure::GrantedAgain);
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
}

// No usable answer proves nothing: the entry stays sent, and the run is not clean.
TEST_F(Verify, AnUnansweredReadVerifiesNothing) {
  TRegUserOperater().AddWaitingDelete("0001", "00000011", 1);
  TRevocationOp().MarkSent("0001", "00000011", 1);
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("011").Times(0));
  const TVerifyOutcome outcome = RunVerify();
  EXPECT_FALSE(outcome.Clean());
  EXPECT_EQ(outcome.Total.Unchecked, 1);
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Sent);
}

// "Verify" in the synchronisation: each door is verified right after its user phase, so one
// run both sends a revocation and proves it; a lying controller makes the run a failure.
TEST_F(Verify, TheSynchronisationVerifiesEachDoorAfterItsUsers) {
  TRegUserOperater regs;
  const int user = GrantedUser("0001", "00000011");
  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(user)));
  TSyncOptions options;
  options.Collect = false;
  options.Params = false;
  options.Verify = true;
  sim->line.AddFault(kv60sim::Fault::Pretend().On("010").Times(1));
  const QString summaryCaught =
      "0 removals confirmed, 1 still present (queued again), 0 granted entries missing or "
      "different";
  TSyncOutcome outcome = RunSync({Row(1, 1)}, options);
  EXPECT_TRUE(outcome.AnyFailure);
  QStringList statuses = host.statuses[0];
  ASSERT_TRUE(statuses.contains(summaryCaught)) << statuses.join(" / ").toStdString();
  EXPECT_EQ(statuses.indexOf("Regist user success") + 2, statuses.indexOf(summaryCaught));
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Pending);

  host = RecordingHost();
  outcome = RunSync({Row(1, 1)}, options);
  EXPECT_FALSE(outcome.AnyFailure);
  EXPECT_TRUE(host.statuses[0].contains(
      "1 removals confirmed, 0 still present (queued again), 0 granted entries missing or "
      "different"));
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Verified);
  EXPECT_EQ(controller->Users().count("00000011"), 0u);
}

// Absence is proven by comparison with a card that cannot have been issued: whatever status
// the controller gives for an entry it does not hold (01 reads as "port not open" by number),
// an entry is gone only when answered alike; a busy answer, for the entry or for the card
// compared with, proves nothing.
TEST_F(Verify, AbsenceIsProvenOnlyByTheAnswerForAnUnissuedCard) {
  const int busy = 0x0E;
  struct Case {
    const char* name;
    int notHeld;
    std::function<void()> before;  // faults from the start of the run
    int busyAtPump;                // the pump before which a busy answer is planned; 0: none
    bool verified;
  };
  const std::vector<Case> cases = {
      {"not held answered 01", 0x01, [] {}, 0, true},
      {"not held answered 10", 0x10, [] {}, 0, true},
      {"busy for the entry", 0x10, [] {}, 1, false},
      {"busy for the compared card and the entry", 0x10,
       [&] { sim->line.AddFault(kv60sim::Fault::Status(busy).On("011").Times(2)); }, 0, false},
      {"busy for the compared card", 0x01,
       [&] { sim->line.AddFault(kv60sim::Fault::Status(busy).On("011").Times(1)); }, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRevocationOp::EnsureLedger();
    ExecSQL("delete from WaitingDelete");
    ExecSQL("delete from RevocationLedger");
    sim->line.ClearFaults();
    controller->SetNotHeldStatus(c.notHeld);
    TRegUserOperater().AddWaitingDelete("0001", "00000011", 1);
    TRevocationOp().MarkSent("0001", "00000011", 1);
    c.before();
    host = RecordingHost();
    host.onPump = [&](int pump) {
      if (pump == c.busyAtPump) sim->line.AddFault(kv60sim::Fault::Status(busy).On("011").Times(1));
    };
    const TVerifyOutcome outcome = RunVerify();
    EXPECT_EQ(outcome.Clean(), c.verified);
    EXPECT_EQ(outcome.Total.Confirmed, c.verified ? 1 : 0);
    EXPECT_EQ(outcome.Total.Unchecked, c.verified ? 0 : 1);
    EXPECT_EQ(Ledger()[0].State(),
              c.verified ? TRevocationState::Verified : TRevocationState::Sent);
  }
}

// An expiry stays one revocation while the synchronisation queues it again and again; once the
// user was valid and written to the controller again, the next expiry is a new revocation,
// however its day compares with the first (validity shortened to before it, clock set back).
TEST_F(Verify, ASecondExpiryOfTheSameEntryIsANewRevocation) {
  const int user = GrantedUser("0001", "00000011", "2024-06-10");
  auto validUntil = [&](const QString& day) {
    ExecSQL("update UserInfo set UInvalidate='" + day + "' where UKey=" + QString::number(user));
  };
  SyncUsers();
  EXPECT_TRUE(RunVerify().Clean());
  SyncUsers();  // queued again: the same revocation
  ASSERT_EQ(Ledger().size(), 1u);
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Verified);

  validUntil("2099-12-31");
  SyncUsers();
  ASSERT_EQ(controller->Users().count("00000011"), 1u);
  validUntil("2024-06-12");  // before the first expiry was queued
  SyncUsers();
  EXPECT_EQ(controller->Users().count("00000011"), 0u);
  ASSERT_EQ(Ledger().size(), 2u);
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Sent);
  EXPECT_EQ(Ledger()[0].Reason, TRevocationReason::UserExpired);
  EXPECT_EQ(Ledger()[1].Closure, TRevocationClosure::GrantedAgain);
  EXPECT_TRUE(RunVerify().Clean());

  FreezeClock(QDateTime(QDate(2024, 6, 11), QTime(9, 0)));  // the clock set back
  SyncUsers();
  ASSERT_EQ(controller->Users().count("00000011"), 1u);
  FreezeClock(QDateTime(QDate(2024, 6, 20), QTime(9, 0)));
  SyncUsers();
  EXPECT_EQ(controller->Users().count("00000011"), 0u);
  ASSERT_EQ(Ledger().size(), 3u);
  EXPECT_EQ(Ledger()[0].State(), TRevocationState::Sent);
  EXPECT_EQ(Scalar("select count(*) from RevocationLedger where Closed=0"), "1");
}

// A user stored without a UID is written as FFFF (card-less: FFFFFFFF); each way of removing
// its access queues that entry, which the synchronisation deletes and the verify proves gone.
TEST_F(Verify, EntriesOfAUserWithoutUidAreRevokedAsWritten) {
  TRegUserOperater regs;
  const int noCard = AddUser("", "");
  const int withCard = AddUser("", "00000022");
  const int expired = AddUser("", "00000033", "2024-06-01");
  for (int user : {noCard, withCard, expired}) Authorise(user, 1);
  SyncUsers();
  ASSERT_EQ(controller->Users().count("FFFFFFFF"), 1u);
  ASSERT_EQ(controller->Users().count("00000022"), 1u);
  controller->SetUser(Entry("00000033", "FFFF"));  // written before it expired

  messages.Answer(true);
  ASSERT_TRUE(regs.RemoveAuthorization(regs.GetUserRegsDetailed(noCard)));
  regs.QueueCardDeletes(withCard, TRevocationReason::CardReclaimed);
  ExecSQL("update UserInfo set UCard='' where UKey=" + QString::number(withCard));
  ExecSQL("delete from RegUser where UKey=" + QString::number(withCard));
  SyncUsers();
  EXPECT_TRUE(controller->Users().empty());
  std::map<QString, TRevocationState> states;
  for (const TRevocation& r : Ledger()) states[r.UID + " " + r.UCard] = r.State();
  EXPECT_EQ(states,
            (std::map<QString, TRevocationState>{{"FFFF FFFFFFFF", TRevocationState::Sent},
                                                 {"FFFF 00000022", TRevocationState::Sent},
                                                 {"FFFF 00000033", TRevocationState::Sent}}));
  EXPECT_TRUE(RunVerify().Clean());
  for (const TRevocation& r : Ledger()) EXPECT_EQ(r.State(), TRevocationState::Verified);
}
