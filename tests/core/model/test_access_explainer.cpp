// The access explainer over one small site (AccessFixture): the answer and the chain that
// leads there, who may pass a door, and whose validity runs out.
#include <gtest/gtest.h>

#include "core/model/AccessFixture.h"
#include "model/AccessExplainer.h"
#include "model/bll_Revocation.h"

namespace {

struct TCase {
  const char* uid;
  int door;
  const char* at;
  TAccessVerdict verdict;
  int slot;            // 0: none
  const char* reason;  // a line of the chain that must be there
};

const TCase kCases[] = {
    // Each mode of the week-plan day (Monday, segment Office).
    {"0001", 1, "2026-12-21 09:00:00", TAccessVerdict::ByCard, 2,
     "day: 2026-12-21 is a Mon of week plan Workweek (1)"},
    {"0001", 1, "2026-12-21 12:30:00", TAccessVerdict::ByCardAndPassword, 3,
     "time segment: Office (1), slot 3 from 12:00 to 13:00: by Card and password"},
    {"0001", 1, "2026-12-21 15:00:00", TAccessVerdict::Open, 4, ""},
    {"0001", 1, "2026-12-21 19:00:00", TAccessVerdict::Closed, 5, ""},
    // Slot ends: a slot lasts until the next begins; midnight and the day's last second.
    {"0001", 1, "2026-12-21 07:59:59", TAccessVerdict::Closed, 1, ""},
    {"0001", 1, "2026-12-21 08:00:00", TAccessVerdict::ByCard, 2, ""},
    {"0001", 1, "2026-12-21 00:00:00", TAccessVerdict::Closed, 1, ""},
    {"0001", 1, "2026-12-21 23:59:59", TAccessVerdict::Closed, 5,
     "time segment: Office (1), slot 5 from 18:00 to 24:00: closed"},
    {"0001", 1, "2026-12-27 23:59:59", TAccessVerdict::Open, 5, ""},    // Sunday, Evening
    {"0001", 1, "2026-12-28 00:00:00", TAccessVerdict::Closed, 1, ""},  // Monday again
    // Before the first slot begins no slot applies; a begin counts to the minute.
    {"0001", 1, "2026-12-19 05:59:59", TAccessVerdict::Closed, 0,
     "time segment: Late (3), no slot covers 05:59:59"},
    {"0001", 1, "2026-12-19 06:00:00", TAccessVerdict::ByCard, 1, ""},
    {"0001", 1, "2026-12-19 09:00:00", TAccessVerdict::Open, 2, ""},
    // A holiday of the plan replaces the week-plan day...
    {"0001", 1, "2026-12-24 09:00:00", TAccessVerdict::Closed, 1,
     "day: 2026-12-24 is holiday Christmas (2026-12-24 to 2026-12-26) of the group's holiday "
     "plan"},
    {"0001", 1, "2026-12-26 10:00:00", TAccessVerdict::ByCard, 2, ""},
    {"0001", 1, "2026-12-27 10:00:00", TAccessVerdict::Closed, 1, ""},  // the day after
    // ...unless the group's plan is switched off.
    {"0005", 1, "2026-12-24 09:00:00", TAccessVerdict::ByCard, 2,
     "day: holiday Christmas does not count, the group's holiday plan is not in use"},
    // Validity: the last day still counts, the day after does not.
    {"0002", 1, "2026-12-21 09:00:00", TAccessVerdict::ByCard, 2, "validity: until 2026-12-21"},
    {"0002", 1, "2026-12-22 09:00:00", TAccessVerdict::Expired, 2, "validity: ended 2026-12-21"},
    {"0003", 1, "2026-12-21 09:00:00", TAccessVerdict::Expired, 2, "validity: ended 2026-12-20"},
    // Without a card the card modes refuse; an open door still lets the person through.
    {"0004", 1, "2026-12-21 09:00:00", TAccessVerdict::NoCard, 2,
     "the person has no card to present"},
    {"0004", 1, "2026-12-21 15:00:00", TAccessVerdict::Open, 4, ""},
    {"0004", 1, "2026-12-21 19:00:00", TAccessVerdict::Closed, 5, ""},
    // Not authorised at the door (or anywhere).
    {"0001", 2, "2026-12-21 09:00:00", TAccessVerdict::NotAuthorised, 0,
     "no authorisation of this person at this door"},
    {"0006", 1, "2026-12-21 15:00:00", TAccessVerdict::NotAuthorised, 0, ""},
};

}  // namespace

class AccessExplainer : public AccessFixture {};

TEST_F(AccessExplainer, AnswersEachCaseWithTheChainThatLedThere) {
  TAccessExplainer explainer;
  for (const TCase& c : kCases) {
    SCOPED_TRACE(std::string(c.uid) + " door " + std::to_string(c.door) + " " + c.at);
    const auto user = FindUserByUid(QString::fromLatin1(c.uid));
    const auto door = TDoorOp().LoadDoor(c.door);
    ASSERT_TRUE(user && door);
    const TAccessAnswer answer = explainer.Explain(*user, *door, At(c.at));
    EXPECT_EQ(VerdictText(answer.Verdict), VerdictText(c.verdict));
    EXPECT_EQ(answer.Slot.Slot, c.slot);
    const QStringList lines = answer.Lines();
    EXPECT_EQ(lines.value(0), VerdictText(c.verdict));
    if (*c.reason) {
      EXPECT_TRUE(lines.contains(QString::fromUtf8(c.reason))) << lines.join("\n").toStdString();
    }
  }
}

TEST_F(AccessExplainer, TheChainNamesTheAuthorisationAndTheDayOfAHoliday) {
  const TAccessAnswer answer = TAccessExplainer().Explain(
      *FindUserByUid("1"), *TDoorOp().LoadDoor(1), At("2026-12-24 10:30:00"));
  EXPECT_EQ(answer.Lines(),
            QStringList({"by card", "person: 0001 First0001 Last, card 00012345",
                         "moment: 2026-12-24 10:30:00 at Main (device 3)",
                         "authorisation: control group Staff (1)", "validity: until 2099-12-31",
                         "day: 2026-12-24 is holiday Christmas (2026-12-24 to 2026-12-26) of the "
                         "group's holiday plan",
                         "time segment: Holiday (2), slot 2 from 10:00 to 14:00: by Card"}));
}

TEST_F(AccessExplainer, WhoListsThosePassingAndHow) {
  auto who = [](const char* at) {
    QStringList rows;
    for (const TAccessAnswer& a : TAccessExplainer().Who(*TDoorOp().LoadDoor(1), At(at)))
      rows << a.Person.User.UID + " " + VerdictText(a.Verdict);
    return rows;
  };
  EXPECT_EQ(who("2026-12-21 09:00:00"),
            QStringList({"0001 by card", "0002 by card", "0005 by card"}));
  EXPECT_EQ(who("2026-12-21 15:00:00"),
            QStringList({"0001 open", "0002 open", "0004 open", "0005 open"}));
  EXPECT_EQ(who("2026-12-24 09:00:00"), QStringList({"0005 by card"}));
  EXPECT_TRUE(who("2026-12-21 20:00:00").isEmpty());
  EXPECT_TRUE(TAccessExplainer().Who(*TDoorOp().LoadDoor(2), At("2026-12-21 15:00:00")).empty());
}

TEST_F(AccessExplainer, RulesOfAMissingSegmentOrGroupKeepTheDoorShut) {
  ExecSQL("update WeekScheme set Wk0=9");
  ExecSQL("update RegUser set CGrpId=7 where CGrpId=2");
  TAccessExplainer explainer;
  const TDoor door = *TDoorOp().LoadDoor(1);
  const TAccessAnswer monday = explainer.Explain(*FindUserByUid("0001"), door, Now());
  EXPECT_EQ(monday.Verdict, TAccessVerdict::Closed);
  EXPECT_TRUE(monday.Lines().contains("time segment: 9 does not exist, the door stays shut"));
  const TAccessAnswer lost = explainer.Explain(*FindUserByUid("0005"), door, Now());
  EXPECT_EQ(lost.Verdict, TAccessVerdict::Closed);
  EXPECT_TRUE(lost.Lines().contains("the control group does not exist"));
}

TEST_F(AccessExplainer, ExpiringPutsExpiredEntriesStillOnAControllerFirst) {
  auto list = [](int days) {
    QStringList rows;
    for (const TExpiringUser& u : ExpiringUsers(days)) {
      QStringList doors;
      for (const auto& d : u.Doors)
        doors << d.Reg.DName + (d.StillHeld ? (d.Pending ? " pending" : " held") : "");
      rows << u.User.UID + " " + u.User.UInvalidate + " " + doors.join(",");
    }
    return rows;
  };
  AddReg(AddUser("0007", "00072345", "2026-12-28"), 2, 1);
  AddUser("0008", "", "2026-12-22");  // no doors: still listed
  EXPECT_EQ(list(0), QStringList({"0003 2026-12-20 Main held", "0002 2026-12-21 Main"}));
  EXPECT_EQ(list(7), QStringList({"0003 2026-12-20 Main held", "0002 2026-12-21 Main",
                                  "0008 2026-12-22 ", "0007 2026-12-28 Store"}));

  // The synchronisation queues the expired entry: pending until the controller confirms.
  TRegUserOperater().QueueExpiredDeletes(1);
  EXPECT_EQ(list(0).value(0), "0003 2026-12-20 Main pending");
  TRevocationOp().MarkSent("0003", "00032345", 3);
  EXPECT_EQ(list(0), QStringList({"0002 2026-12-21 Main"}));
}
