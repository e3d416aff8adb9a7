// Synchronising only what changed: after every run the controller must hold what a full rewrite
// gives. Two doors get the same authorisations and ports; door 1 is synchronised with changes
// only, door 2 rewritten in full, and the two controllers' dumps are compared.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "core/device/SyncFixture.h"
#include "model/bll_ControllerState.h"
#include "model/bll_RegUser.h"

namespace {

// What a controller holds for the doors: its dump without identity, clock and records.
QString Held(const kv60sim::Controller& controller) {
  // The dump's sections are copied under fixed keys into a new object. QJsonObject keeps its keys
  // sorted, so two controllers holding the same data give the same compact string even though
  // their serial numbers and clocks differ.
  QJsonObject all = controller.ToJson();
  QJsonObject held;
  for (const char* key : {"users", "timeZones", "weekPlans", "holidays", "holidayPlans",
                          "controlGroups", "inPorts", "outPorts"}) {
    held[QLatin1String(key)] = all[QLatin1String(key)];
  }
  return QString::fromUtf8(QJsonDocument(held).toJson(QJsonDocument::Compact));
}

}  // namespace

// Fixture with two doors and two simulated controllers fed from one database. It runs door 1
// changes-only and door 2 as a full rewrite, then compares what each controller holds. `one` and
// `two` point into `sim` and must be set again whenever `sim` is replaced.
class SyncChanges : public SyncFixture {
 protected:
  // Both doors: users 0001..0006 (0005 without card), groups 1 and 2, a time zone, a week plan,
  // a holiday with its plan, ports; then a first synchronisation of both.
  void Install() {
    AddDoor(1, 1);
    AddDoor(2, 2);
    // The controllers are owned by `sim`. These pointers stay valid only until RestartLine or
    // Reinstall replaces it.
    one = &sim->Add(1);
    two = &sim->Add(2);
    AddTimeZone(1);
    AddTimeZone(2);
    ExecSQL("insert into WeekScheme values(1, 'Week', 1, 1, 1, 1, 1, 2, 2)");
    ExecSQL("insert into Holiday values(2, 'Xmas', '2024-12-24', '2024-12-26', 1)");
    ExecSQL(
        "insert into HolidayPlan(HolidayPlanId, HolidayPlanName, HolidayId0) values(1, 'Group "
        "1', 2)");
    AddControlGroup(1, 1, 1, "1");
    AddControlGroup(2, 1, 1, "0");
    // Both doors get identical port rows, so the port sections of Held can be compared between the
    // two controllers.
    for (int did : {1, 2}) {
      ExecSQL(QString("insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, "
                      "Endtime) values(%1, 1, 1, '1', '0', '08:30:00', '17:00:00'), (%1, 2, 2, "
                      "'1', '1', '00:00:00', '23:59:00')")
                  .arg(did));
      ExecSQL(QString("insert into Outportinfo(did, Portnum, Fncid, delaytime) values(%1, 1, 1, "
                      "5), (%1, 2, 3, 9)")
                  .arg(did));
    }
    for (int i = 1; i <= 6; ++i) {
      // Zero-padded to four digits: i = 1 gives "0001".
      const QString uid = QString("%1").arg(i, 4, 10, QLatin1Char('0'));
      // User 5 gets an empty card, so its entry is keyed without one.
      const int key = AddUser(uid, i == 5 ? QString() : QString::number(10000000 + i));
      // The third argument alternates with i: i = 1 gives 2, i = 2 gives 1.
      Authorise(key, 1, i % 2 + 1);
      Authorise(key, 2, i % 2 + 1);
    }
    // The first synchronisation puts both controllers in a known state. The assertion stops a case
    // from starting with controllers that already differ.
    SyncBoth();
    ASSERT_EQ(Held(*one), Held(*two));
  }

  // A fresh installation for the next case of a table.
  void Reinstall() {
    // TearDown and SetUp give a new database and a new simulated line. Install must come after
    // them because it sets `one` and `two` on the new `sim`.
    TearDown();
    SetUp();
    Install();
  }

  // Door 1 with changes only, door 2 rewritten in full.
  void SyncBoth() {
    // A new host clears the statuses, so Summary and the other checks see only these two runs.
    host = RecordingHost();
    // Options {false, true, true} mean no collection, with users and rules. Door 2's row is passed
    // with false here, and door 1's row is passed with false in the full run below.
    RunSync({Row(1, 1), Row(2, 2, false)}, {false, true, true});
    TSyncOptions full{false, true, true};
    // Only this second run sets Full, so door 2 is always rewritten completely.
    full.Full = true;
    RunSync({Row(1, 1, false), Row(2, 2)}, full);
  }

  // kv60sim restarted: every controller empty; controller 1 with this serial number.
  void RestartLine(const QString& serialOne) {
    // The old line is destroyed before a new one is made, so both new controllers start empty.
    sim.reset();
    sim = std::make_unique<SimLine>();
    // The same serial "000000001" leaves the program unable to see the replacement from the serial
    // number. It has to detect it some other way.
    one = &sim->Add(1, serialOne);
    two = &sim->Add(2);
  }

  // The entries the database grants door 1, as the controller holds them.
  QStringList Granted() {
    QStringList entries;
    for (const TRegUser& reg : TRegUserOperater().GetValidDoorRegs(1)) {
      // A registration without a UID is written as "FFFF", both as the key's user part and in the
      // entry.
      const QString uid = reg.UID.isEmpty() ? "FFFF" : reg.UID;
      // The group is formatted in two digits and padded with F's: CGrpId 2 gives "02FFFFFF".
      entries << EntryCard(reg.UCard, uid) + "/" + uid +
                     QString("/%1FFFFFF").arg(reg.CGrpId, 2, 10, QLatin1Char('0'));
    }
    // Both lists are sorted so that query order and map order don't matter.
    entries.sort();
    return entries;
  }
  QStringList Entries(const kv60sim::Controller& controller) {
    QStringList entries;
    for (const auto& [card, entry] : controller.Users())
      entries << card + "/" + entry.userId + "/" + entry.groupField;
    entries.sort();
    return entries;
  }
  QString Summary(int row) {
    // Returns the first matching status in row 0, which comes from the changes-only run of door 1.
    // An empty string means no summary was reported, and the comparison then fails.
    for (const QString& status : host.statuses[row]) {
      if (status.contains("entries written")) return status;
    }
    return QString();
  }

  kv60sim::Controller* one = nullptr;
  kv60sim::Controller* two = nullptr;
};

TEST_F(SyncChanges, EachKindOfChangeEndsAsAFullRewriteWould) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* summary;  // door 1's status after the changes-only run
    // ... and after the next: an expired user's entry is deleted again at every run
    const char* again =
        "Changes only: 0 entries written, 0 deleted; 0 rule records written, 0 deleted";
  };
  // Looks up UKey by UID. toInt gives 0 when no row matches.
  auto key = [this](const char* uid) {
    return Scalar(QString("select UKey from UserInfo where UID='%1'").arg(uid)).toInt();
  };
  const std::vector<Case> cases = {
      {"nothing", [] {},
       "Changes only: 0 entries written, 0 deleted; 0 rule records written, 0 deleted"},
      {"a new user, in the database directly",
       [&] {
         // The new user is authorised on both doors, so door 2's full rewrite holds it too.
         const int k = AddUser("0007", "10000007");
         Authorise(k, 1, 2);
         Authorise(k, 2, 2);
       },
       "Changes only: 1 entries written, 0 deleted; 0 rule records written, 0 deleted"},
      {"an authorisation removed as the windows do",
       [&] {
         TRegUserOperater regs;
         // Each of the user's registrations is queued for deletion before the registration rows
         // are removed.
         for (const TRegUser& reg : regs.GetUserRegsDetailed(key("0002")))
           regs.AddWaitingDelete(reg.UID, reg.UCard, reg.DeviceId);
         ExecSQL("delete from RegUser where UKey=" + QString::number(key("0002")));
       },
       "Changes only: 0 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"a deletion queued for an entry the door still grants (a card taken and given back)",
       [&] {
         TRegUserOperater regs;
         // The deletion is queued but the registration stays. The entry is deleted and then
         // written again, which the summary counts once in each column.
         for (const TRegUser& reg : regs.GetUserRegsDetailed(key("0001")))
           regs.AddWaitingDelete(reg.UID, reg.UCard, reg.DeviceId);
       },
       "Changes only: 1 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"an authorisation removed in the database directly",
       [&] { ExecSQL("delete from RegUser where UKey=" + QString::number(key("0003"))); },
       "Changes only: 0 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"a new card, in the database directly",
       [&] { ExecSQL("update UserInfo set UCard='20000001' where UID='0001'"); },
       "Changes only: 1 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"a card given to the user without one",
       [&] { ExecSQL("update UserInfo set UCard='20000005' where UID='0005'"); },
       "Changes only: 1 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"a changed group and password",
       [&] {
         // Two entries change, one by group and one by password, so 2 are written.
         ExecSQL("update RegUser set CGrpId=2 where UKey=" + QString::number(key("0004")));
         ExecSQL("update UserInfo set UPSW='654321' where UID='0006'");
       },
       "Changes only: 2 entries written, 0 deleted; 0 rule records written, 0 deleted"},
      {"a user expired",
       [&] { ExecSQL("update UserInfo set UInvalidate='2024-06-14' where UID='0006'"); },
       "Changes only: 0 entries written, 1 deleted; 0 rule records written, 0 deleted",
       "Changes only: 0 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"the UID of a user without card",
       [&] { ExecSQL("update UserInfo set UID='0055' where UID='0005'"); },
       "Changes only: 1 entries written, 1 deleted; 0 rule records written, 0 deleted"},
      {"time rules: a zone changed, a week plan added, a holiday deleted, a group changed",
       [&] {
         // Four rule changes: the zone, the new week plan and the changed group are written (3),
         // and the holiday is deleted (1).
         ExecSQL("update TimeZone set Flow1=4 where ZoneId=2");
         ExecSQL("insert into WeekScheme values(2, 'Weekend', 0, 0, 0, 0, 0, 1, 1)");
         ExecSQL("delete from Holiday where HolidayId=2");
         ExecSQL("update ControlGroup set WkSchemeId=2 where CGrpId=2");
       },
       "Changes only: 0 entries written, 0 deleted; 3 rule records written, 1 deleted"},
      {"ports: one changed, one removed",
       [&] {
         // The same statement changes port 2 on both doors. Door 1 counts 1 rule written and 1
         // deleted.
         ExecSQL("update Inportinfo set Fncid=3 where Portnum=2");
         ExecSQL("delete from Outportinfo where Portnum=2");
       },
       "Changes only: 0 entries written, 0 deleted; 1 rule records written, 1 deleted"},
  };
  // Each case gets a fresh installation so that earlier changes cannot carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    c.change();
    SyncBoth();
    EXPECT_EQ(Held(*one), Held(*two));
    // Door 1 must hold exactly the entries the database grants, besides matching door 2.
    EXPECT_EQ(Entries(*one), Granted());
    EXPECT_EQ(Summary(0), c.summary);
    EXPECT_EQ(host.statuses[0].last(), "Sync operation Finish");
    // Nothing left to send: a second run changes nothing.
    SyncBoth();
    // The second run's summary must show nothing left, or the repeated deletion for the expired
    // user.
    EXPECT_EQ(Summary(0), c.again);
  }
}

TEST_F(SyncChanges, AControllerResetBehindTheProgramsBackIsFoundAndRewrittenInFull) {
  struct Case {
    const char* name;
    bool withEntries;
    const char* reason;
  };
  for (const Case& c : {Case{"entries to sample", true, "Full rewrite: the sample found entry "},
                        Case{"no entry, only rules", false,
                             "Full rewrite: the sample found control group 1 missing"}}) {
    SCOPED_TRACE(c.name);
    Reinstall();
    // With every registration gone and synchronised, the reset controller has no entry to sample.
    // Only the rules can reveal the reset.
    if (!c.withEntries) {
      ExecSQL("delete from RegUser");
      SyncBoth();
    }
    RestartLine("000000001");  // empty, same serial number
    SyncBoth();
    // The reason must appear exactly once. All statuses are printed if it does not.
    EXPECT_EQ(host.statuses[0].filter(c.reason).size(), 1)
        << host.statuses[0].join("\n").toStdString();
    EXPECT_EQ(Held(*one), Held(*two));
    EXPECT_EQ(Entries(*one), Granted());
    SyncBoth();
    // After the rewrite, the stored state matches again and the next run writes no entries.
    EXPECT_TRUE(Summary(0).startsWith("Changes only: 0 entries written"));
  }
}

TEST_F(SyncChanges, AReplacedControllerOrAnUnknownStateIsRewrittenInFull) {
  struct Case {
    const char* name;
    std::function<void()> change;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"another serial number", [this] { RestartLine("000000999"); },
       "Full rewrite: serial number 000000999, was 000000001"},
      {"another program sent a queued deletion",
       [] {
         // The queued deletion is inserted and then removed without this program sending it, so
         // the program can no longer know what the controller holds.
         ExecSQL("insert into WaitingDelete values('0009', '10000009', 1)");
         ExecSQL("delete from WaitingDelete");  // the older program's confirmed deletion
       },
       "Full rewrite: state unknown"},
      {"a run of this program that never ended",
       [] { ExecSQL("update ControllerStateMark set OwnRun=1"); }, "Full rewrite: state unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reinstall();
    c.change();
    SyncBoth();
    EXPECT_TRUE(host.statuses[0].contains(c.reason)) << host.statuses[0].join("\n").toStdString();
    // All six users are granted door 1, the one without a card included, so the full rewrite
    // writes 6 entries.
    EXPECT_TRUE(Summary(0).startsWith("Full rewrite: 6 entries written"));
    EXPECT_EQ(Held(*one), Held(*two));
    SyncBoth();
    EXPECT_TRUE(Summary(0).startsWith("Changes only: 0 entries written"));
  }
}

TEST_F(SyncChanges, ARunStoppedHalfWayLeavesAStateTheNextRunCompletes) {
  Install();
  // The expression 3 - CGrpId swaps groups 1 and 2, so every entry's group field changes.
  ExecSQL("update RegUser set CGrpId=3 - CGrpId");  // every entry differs
  ExecSQL("delete from RegUser where UKey=(select UKey from UserInfo where UID='0003')");
  host = RecordingHost();
  host.stopAtPoll = 4;  // inside the user phase, after a few entries
  RunSync({Row(1, 1)}, {false, true, true});
  // The stop must have taken effect, leaving door 1 only partly written.
  ASSERT_FALSE(host.questions.isEmpty());
  EXPECT_NE(Entries(*one), Granted());
  // A run after the interrupted one must reach the same state as a full rewrite.
  SyncBoth();
  EXPECT_EQ(Held(*one), Held(*two));
  EXPECT_EQ(Entries(*one), Granted());
}

TEST_F(SyncChanges, AWriteWithoutConfirmationIsSentAgainNextTime) {
  Install();
  ExecSQL("update UserInfo set UPSW='111111' where UID='0001'");
  // Only "009", the user write, goes unanswered. Options {false, true, false} run only the user
  // phase.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("009").For(1).Times(0));
  host = RecordingHost();
  RunSync({Row(1, 1)}, {false, true, false});
  sim->line.ClearFaults();
  // The unconfirmed write is kept as not sure in the stored controller state, so it is sent again.
  EXPECT_EQ(TControllerStateOp().Entries(1).at("10000001").Sure, false);
  SyncBoth();
  EXPECT_EQ(Held(*one), Held(*two));
  // The next run delivered the new password.
  EXPECT_EQ(one->Users().at("10000001").password, "111111");
}
