// The authority check against kv60sim: which rows are asked, with which entry card, what the
// status says and whether the controller agrees with the database.
#include <gtest/gtest.h>

#include <map>

#include "comm/u_MjComm.h"
#include "core/device/CardFixture.h"
#include "device/AuthorityCheck.h"
#include "model/bll_RegUser.h"

namespace {

// Answers every question with yes and never stops. It keeps only the last answer for each row
// index, so a second run overwrites the answers of the first.
class CheckHost : public IDeviceLoopHost, public ICheckRows {
 public:
  void DoorStatus(int, const QString&) override {}
  IProgress& Progress() override { return progress; }
  void ProcessMessages() override {}
  bool StopRequested() override { return false; }
  bool Ask(const QString&) override { return true; }
  void RowChecked(int row, const TCheckAnswer& answer) override { answers[row] = answer; }

  std::map<int, TCheckAnswer> answers;
  TNoProgress progress;
};

class AuthorityCheck : public CardFixture {
 protected:
  void SetUp() override {
    CardFixture::SetUp();
    AddBackDoorAndGroups();
  }
  // The user's authorisations as the window lists them, all ticked.
  std::vector<TCheckRow> Rows(int userKey) {
    // The rows follow the order GetUserRegsDetailed returns, so answers[i] belongs to rows[i].
    std::vector<TCheckRow> rows;
    for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(userKey))
      rows.push_back({reg, true});
    return rows;
  }
  static kv60sim::UserEntry Entry(const QString& card, const QString& uid, int group) {
    // The group goes in as two upper-case hex digits before "FFFFFF", e.g. group 3 gives
    // "03FFFFFF" and group 10 gives "0AFFFFFF".
    return {"01", QString("%1FFFFFF").arg(group, 2, 16, QChar('0')).toUpper(), "FFFFFF", card, uid};
  }
  TCheckResult Run(const std::vector<TCheckRow>& rows, const QString& validUntil = "2099-12-31") {
    // The host serves as both the loop host and the row sink, so each answer lands in
    // host.answers.
    return TAuthorityCheckEngine(host, host).Run(rows, validUntil);
  }

  CheckHost host;
};

TEST_F(AuthorityCheck, UntickedRowsAreNotAsked) {
  const int user = AddUser("0001", "Ann", "12345678");
  Authorise(user, 1, 1);
  Authorise(user, 2, 1);
  std::vector<TCheckRow> rows = Rows(user);
  // With the first row unticked, only door 2 is queried. Its "011" request carries the card number
  // as payload and goes to device 2.
  rows[0].Ticked = false;

  EXPECT_EQ(Run(rows), TCheckResult::Done);

  EXPECT_EQ(host.answers.count(0), 0u);
  EXPECT_EQ(host.answers.count(1), 1u);
  const auto queries = Requests("011");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].devNo, 2);
  EXPECT_EQ(queries[0].payload, "12345678");
}

TEST_F(AuthorityCheck, ACardlessUserIsAskedForWithTheUidWrittenTwice) {
  const int user = AddUser("0042", "Bob", "");
  Authorise(user, 1, 2);
  // The controller holds the entry under the card made of the uid written twice, with group 2,
  // named "Night" by the fixture.
  controller->SetUser(Entry("00420042", "0042", 2));

  EXPECT_EQ(Run(Rows(user)), TCheckResult::Done);

  const auto queries = Requests("011");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].payload, "00420042");
  EXPECT_EQ(host.answers[0].Status, "Night");
  EXPECT_EQ(host.answers[0].Agreement, TAgreement::Agrees);
}

TEST_F(AuthorityCheck, StatusNamesTheGroupTheControllerHolds) {
  const int user = AddUser("0001", "Ann", "12345678");
  Authorise(user, 1, 1);
  Authorise(user, 2, 1);
  controller->SetUser(Entry("12345678", "0001", 3));
  back->SetUser(Entry("12345678", "0001", 3));
  std::vector<TCheckRow> rows = Rows(user);

  // Group 3 is named after the rows were built but before the run, which shows the status name is
  // looked up while the check runs.
  NameControlGroup(3, "Weekend");
  rows[1].Ticked = false;
  EXPECT_EQ(Run(rows), TCheckResult::Done);
  EXPECT_EQ(host.answers[0].Status, "Weekend");
  EXPECT_EQ(host.answers[0].ControllerGroup, 3);

  // With the name removed, the second run's status for row 1 is empty, but the group number the
  // controller holds is still reported.
  Exec("delete from ControlGroup where CGrpId=3");
  rows[1].Ticked = true;
  EXPECT_EQ(Run(rows), TCheckResult::Done);
  EXPECT_EQ(host.answers[1].Status, "");  // group 3 is unknown to the database
  EXPECT_EQ(host.answers[1].ControllerGroup, 3);
}

TEST_F(AuthorityCheck, SaysWhetherTheControllerAgrees) {
  struct Case {
    const char* name;
    bool held;
    QString heldUid;
    int heldGroup;
    QString validUntil;
    bool online;
    QString status;
    TAgreement agreement;
  } cases[] = {
      {"same group", true, "0001", 1, "2099-12-31", true, "Staff", TAgreement::Agrees},
      {"other group", true, "0001", 2, "2099-12-31", true, "Night", TAgreement::OtherGroup},
      {"other user", true, "0099", 1, "2099-12-31", true, "Staff", TAgreement::OtherUser},
      {"no entry", false, "", 0, "2099-12-31", true, "No Info.", TAgreement::Missing},
      {"expired, none", false, "", 0, "2000-01-01", true, "No Info.", TAgreement::Agrees},
      {"expired, held", true, "0001", 1, "2000-01-01", true, "Staff", TAgreement::NotExpected},
      {"off-line", true, "0001", 1, "2099-12-31", false, "Off-Line", TAgreement::Unknown},
  };
  const int user = AddUser("0001", "Ann", "12345678");
  Authorise(user, 1, 1);
  // Each case starts from a controller without this card and a line without faults, then sets up
  // only what that case needs. An expired user with no entry agrees, while one still held gives
  // NotExpected.
  for (const Case& c : cases) {
    controller->RemoveUser("12345678");
    if (c.held) controller->SetUser(Entry("12345678", c.heldUid, c.heldGroup));
    sim->line.ClearFaults();
    // This fault is only added for the off-line case, which then reads "Off-Line" with an unknown
    // agreement.
    if (!c.online) sim->line.AddFault(kv60sim::Fault::NoAnswer().Times(0));
    host.answers.clear();
    EXPECT_EQ(Run(Rows(user), c.validUntil), TCheckResult::Done) << c.name;
    EXPECT_EQ(host.answers[0].Status, c.status) << c.name;
    EXPECT_EQ(host.answers[0].Agreement, c.agreement) << c.name;
  }
  // An unusable answer says nothing about the entry.
  sim->line.ClearFaults();
  // A bad checksum on the query shows "No Info." like a missing entry, but the agreement is
  // Unknown rather than Missing.
  sim->line.AddFault(kv60sim::Fault::BadChecksum().On("011"));
  EXPECT_EQ(Run(Rows(user)), TCheckResult::Done);
  EXPECT_EQ(host.answers[0].Status, "No Info.");
  EXPECT_EQ(host.answers[0].Agreement, TAgreement::Unknown);
}

TEST_F(AuthorityCheck, ABlankPortCannotBeOpened) {
  const int user = AddUser("0001", "Ann", "12345678");
  Authorise(user, 1, 1);
  // Port 0 cannot be opened, so the run ends before any row is asked and only the hint is shown.
  CurrentComPort = 0;
  EXPECT_EQ(Run(Rows(user)), TCheckResult::PortNotOpen);
  EXPECT_EQ(messages.hints, QStringList({"The current serial port can not be opened."}));
  EXPECT_TRUE(host.answers.empty());
}

}  // namespace
