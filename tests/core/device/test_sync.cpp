// The synchronisation end to end against simulated controllers on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QFile>

#include "comm/u_MjComm.h"
#include "core/device/SyncFixture.h"

namespace {

// Builds a card record; type defaults to 1, and a type 6 record with an unknown card becomes a
// waiting card.
kv60sim::Record CardRecord(const QString& uid, const QString& card, const QDateTime& at,
                           int type = 1) {
  kv60sim::Record r;
  r.type = type;
  r.userId = uid;
  r.cardNo = card;
  r.time = at;
  return r;
}

}  // namespace

class Sync : public SyncFixture {
 protected:
  // A fresh installation for the next case of a table: door 1 on controller 1, which holds
  // `records` card records of 2024-06-01, one a minute from 08:00.
  kv60sim::Controller& FreshDoorWithRecords(int records) {
    // TearDown and SetUp run in turn so each case of a table starts on a fresh installation; the
    // host is reset too, or the statuses of the earlier case would remain.
    TearDown();
    SetUp();
    host = RecordingHost();
    AddDoor(1, 1);
    kv60sim::Controller& controller = sim->Add(1);
    for (int i = 0; i < records; ++i) {
      controller.AddRecord(
          CardRecord("0001", "12345678", QDateTime(QDate(2024, 6, 1), QTime(8, i, 0))));
    }
    return controller;
  }
};

TEST_F(Sync, TwoControllersAreBroughtUpToDateAndTheirRecordsCollected) {
  AddDoor(1, 1);
  AddDoor(2, 2);
  AddControlGroup(1, 1, 1, "1");
  AddTimeZone(1);
  ExecSQL("insert into WeekScheme values(1, 'Week', 1, 1, 1, 1, 1, 0, 0)");
  ExecSQL("insert into Holiday values(2, 'Xmas', '2024-12-24', '2024-12-26', 1)");
  ExecSQL(
      "insert into HolidayPlan(HolidayPlanId, HolidayPlanName, HolidayId0) values(1, 'Group 1', "
      "2)");
  ExecSQL(
      "insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime) "
      "values(1, 1, 1, '1', '0', '2005-04-04 08:30:00', '2005-04-04 17:00:00')");
  ExecSQL("insert into Outportinfo(did, Portnum, Fncid, delaytime) values(1, 1, 1, 5)");
  // AddUser returns the id that Authorise takes; Bob has no card.
  const int alice = AddUser("0001", "12345678");
  const int bob = AddUser("0002", "");
  Authorise(alice, 1);
  Authorise(bob, 1);
  Authorise(alice, 2);

  kv60sim::Controller& one = sim->Add(1);
  kv60sim::Controller& two = sim->Add(2);
  // Dated in the month before the others, this record goes to its own month file.
  one.AddRecord(CardRecord("0001", "12345678", QDateTime(QDate(2024, 5, 31), QTime(23, 59, 0))));
  // The unknown card of this type 6 record becomes a waiting card with the record's time.
  one.AddRecord(CardRecord("0000", "99999999", QDateTime(QDate(2024, 6, 1), QTime(8, 0, 0)), 6));
  two.AddRecord(CardRecord("0001", "12345678", QDateTime(QDate(2024, 6, 2), QTime(9, 0, 0))));
  one.SetUser({"01", "01FFFFFF", "FFFFFF", "55555555", "0055"});  // stays: nothing queued it
  // What the controller held before: every kind is cleared before the database's is written.
  one.SetTimeZone(9, {});
  one.SetWeekPlan(9, {});
  one.SetHoliday(9, {});
  one.SetHolidayPlan(9, {});
  one.SetControlGroup(9, {});
  one.SetInPort(2, {});
  one.SetOutPort(3, {});

  // Both rows are ticked, and the default options collect, write users and write parameters.
  const TSyncOutcome outcome = RunSync({Row(1, 1), Row(2, 2)});
  EXPECT_TRUE(outcome.SomeOnline);
  EXPECT_FALSE(outcome.AnyOffline);
  EXPECT_FALSE(outcome.AnyFailure);
  // All three records are stored: two from controller 1 and one from controller 2.
  EXPECT_EQ(outcome.RecordsStored, 3);
  // A single hint, at the end of the whole run.
  EXPECT_EQ(messages.hints, QStringList({"Sync operation Finish"}));

  // Records in two month files, a waiting card for the unknown card of the type-6 record.
  EXPECT_TRUE(QFile::exists(Path("database/202405.sqb")));
  EXPECT_TRUE(QFile::exists(Path("database/202406.sqb")));
  ExecSQL("attach 'database/202405.sqb' as may; attach 'database/202406.sqb' as june");
  EXPECT_EQ(Scalar("select UName || '|' || DName || '|' || IoDate from may.IoData"),
            "User 0001|Door 1|2024-05-31 23:59:00");
  // The two records of the later month share the other file.
  EXPECT_EQ(Scalar("select count(*) from june.IoData"), "2");
  EXPECT_EQ(Scalar("select CardNo || '|' || IssueTime from WaitingCard"),
            "99999999|2024-06-01 08:00:00");
  ExecSQL("detach may; detach june");

  // Clock, users, time rules and ports on the controller.
  // The controller's clock runs on from what was set: a slow run may see it a few seconds later.
  EXPECT_LE(QDateTime(QDate(2024, 6, 15), QTime(12, 30, 45)).secsTo(one.Clock()), 10);
  EXPECT_EQ(one.WeekDay(), 6);  // Saturday
  const auto users = one.Users();
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users.at("12345678").userId, "0001");
  EXPECT_EQ(users.at("12345678").groupField, "01FFFFFF");
  EXPECT_EQ(users.at("12345678").password, "123456");
  EXPECT_EQ(users.at("00020002").userId, "0002");  // no card: the UID twice
  // Controller 2 holds Alice only, as she alone is authorised at door 2.
  EXPECT_EQ(two.Users().size(), 1u);
  ASSERT_EQ(one.TimeZones().count(1), 1u);
  EXPECT_EQ(one.TimeZones().at(1).mode, (std::array<int, 5>{0, 1, 2, 3, 0}));
  // The week plan follows the WeekScheme row: zone 1 on five days, 0 on the last two.
  EXPECT_EQ(one.WeekPlans().at(1).zones, (std::array<int, 7>{1, 1, 1, 1, 1, 0, 0}));
  EXPECT_EQ(one.Holidays().at(2).endDay, 26);
  // Holiday plan 1 lists holiday 2 first, taken from HolidayId0.
  EXPECT_EQ(one.HolidayPlans().at(1).holidays[0], 2);
  EXPECT_TRUE(one.ControlGroups().at(1).holidayPlanEnabled);
  EXPECT_EQ(one.InPorts().at(1).begin, QTime(8, 30));
  EXPECT_EQ(one.OutPorts().at(1).delay, 5);
  // Door 2 has no input port row in the database.
  EXPECT_TRUE(two.InPorts().empty() || two.InPorts().at(1).funcId == 0);
  // Every kind held under id 9 was cleared, and the leftover input port 2 and output port 3 too,
  // leaving one port of each.
  EXPECT_EQ(one.TimeZones().count(9) + one.WeekPlans().count(9) + one.Holidays().count(9) +
                one.HolidayPlans().count(9) + one.ControlGroups().count(9),
            0u);
  EXPECT_EQ(one.InPorts().size(), 1u);
  EXPECT_EQ(one.OutPorts().size(), 1u);

  // The order of one door: probe, collection, clock, users, then each kind cleared and set.
  QStringList codes = RequestCodes();
  // The second door's probe is the last "001", so everything before it belongs to door 1.
  const int secondDoor = codes.lastIndexOf("001");
  codes = codes.mid(0, secondDoor);
  // Repeats are dropped keeping first appearances, so the list shows the order in which each code
  // is first used.
  codes.removeDuplicates();
  EXPECT_EQ(codes, QStringList({"001", "045", "067", "066", "003", "063", "009",
                                "023", "021", "020", "018", "017", "015", "026",
                                "024", "014", "012", "034", "032", "037", "035"}));
  // Door 1's statuses begin with On-Line and end with the final message.
  EXPECT_EQ(host.statuses[0].first(), "On-Line");
  EXPECT_TRUE(host.statuses[0].contains("Complete collecting"));
  EXPECT_EQ(host.statuses[0].last(), "Sync operation Finish");
}

TEST_F(Sync, NothingTickedSendsNothingButStillPurgesTheQueue) {
  AddDoor(1, 1);
  ExecSQL("insert into WaitingDelete values('0009', '00090009', 77)");  // no such controller
  sim->Add(1);
  // The third argument false leaves the row unticked.
  const TSyncOutcome outcome = RunSync({Row(1, 1, false)});
  EXPECT_TRUE(sim->line.Requests().empty());
  EXPECT_TRUE(messages.hints.isEmpty());
  // The waiting deletion for a controller that does not exist is removed anyway.
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "0");
  EXPECT_FALSE(outcome.SomeOnline);
}

TEST_F(Sync, OffLineDoorsAreSkippedWithoutAFinalMessage) {
  AddDoor(1, 1);
  AddDoor(2, 2);
  const TSyncOutcome outcome = RunSync({Row(1, 1), Row(2, 2)});  // no controller answers
  // An off-line door gets that single status and nothing more.
  EXPECT_EQ(host.statuses[0], QStringList({"Off-Line"}));
  EXPECT_EQ(host.statuses[1], QStringList({"Off-Line"}));
  EXPECT_TRUE(outcome.AnyOffline);
  // No final message when no door was reached.
  EXPECT_TRUE(messages.hints.isEmpty());
}

TEST_F(Sync, APortThatCannotBeOpenedIsSaidAndNothingSent) {
  // The stored port setting and the current port both name COM5, whose name appears in the
  // message.
  ExecSQL("update PublicInfo set value='5' where id=6");  // nothing behind COM5
  CurrentComPort = 5;
  const TSyncOutcome outcome = RunSync({Row(1, 1)});
  EXPECT_FALSE(outcome.PortOpened);
  EXPECT_EQ(messages.hints, QStringList({"The current serial port (COM5) can not be opened."}));
}

TEST_F(Sync, CollectionStatusesFollowWhatTheControllerReports) {
  // Flags are collect, users, parameters, as the other tests' options show: this one only
  // collects.
  TSyncOptions collectOnly{true, false, false};
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);

  // No stored record: no read at all.
  RunSync({Row(1, 1)}, collectOnly);
  EXPECT_TRUE(host.statuses[0].contains("On-line,but no record."));
  EXPECT_FALSE(RequestCodes().contains("067"));

  // The first "067" answering "no more records" is not trusted: "066" decides.
  c.AddRecord(CardRecord("0001", "12345678", QDateTime(QDate(2024, 6, 1), QTime(8, 0))));
  c.SetReadPosition(1);  // the count says one more, the current record is past the end
  sim->line.ClearRequests();
  host.statuses.clear();
  // The count reply is replaced, so the controller claims one more record although its read
  // position is past the end.
  sim->line.AddFault(kv60sim::Fault::Data("0001").On("045"));
  RunSync({Row(1, 1)}, collectOnly);
  QStringList reads = RequestCodes().filter(QRegularExpression("^06[67]$"));
  // "067" answers first; "066" is still asked before the collection is taken as complete.
  EXPECT_EQ(reads, QStringList({"067", "066"}));
  EXPECT_TRUE(host.statuses[0].contains("Complete collecting"));
}

TEST_F(Sync, AControllerThatStopsAnsweringKeepsTheRecordsReadSoFar) {
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);
  // Sixty records within one minute, one a second, so each time is distinct.
  for (int i = 0; i < 60; ++i) {
    c.AddRecord(CardRecord("0001", "12345678", QDateTime(QDate(2024, 6, 1), QTime(8, 0, i % 60))));
  }
  // Probe and count, then the first read and 49 more: 50 records are answered.
  sim->line.AddFault(kv60sim::Fault::StopAfter(52));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {true, false, false});
  // The 50 answered records are kept although the collection failed.
  EXPECT_EQ(outcome.RecordsStored, 50);
  EXPECT_TRUE(host.statuses[0].contains("Collection error,please check the device"));
  const QStringList reads = RequestCodes().mid(52);
  EXPECT_EQ(reads.size(), 7 + 1);  // one "066", six "067", then the clock (unanswered)
  EXPECT_EQ(reads.mid(0, 7), QStringList({"066", "067", "067", "067", "067", "067", "067"}));
  ExecSQL("attach 'database/202406.sqb' as june");
  EXPECT_EQ(Scalar("select count(*) from june.IoData"), "50");
}

TEST_F(Sync, ParameterRules) {
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);
  AddTimeZone(1);
  AddTimeZone(100);                 // ids from 100 on are never sent
  AddControlGroup(2, 1, 150, "0");  // no holidays: plan 1 is sent
  AddControlGroup(3, 1, 150, "1");  // holidays: 150 is sent
  RunSync({Row(1, 1)}, {false, false, true});
  // Zone 100 is left out, so only zone 1 arrives.
  EXPECT_EQ(c.TimeZones().size(), 1u);
  // A group without holidays gets plan 1 in place of its own 150.
  EXPECT_EQ(c.ControlGroups().at(2).holidayPlanId, 1);
  EXPECT_EQ(c.ControlGroups().at(3).holidayPlanId, 150);
}

TEST_F(Sync, FourUnansweredCommandsFailAPhaseAndTheNextPhaseStillRuns) {
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);
  // Six zones, of which only four requests go out before the phase gives up.
  for (int id = 1; id <= 6; ++id) AddTimeZone(id);
  ExecSQL("insert into WeekScheme values(1, 'Week', 1, 1, 1, 1, 1, 1, 1)");
  // Times(0) leaves every "021" unanswered.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("021").Times(0));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, false, true});
  EXPECT_TRUE(outcome.AnyFailure);
  EXPECT_TRUE(host.statuses[0].contains("Set time zone failure"));
  EXPECT_TRUE(host.statuses[0].contains("Set week plan success"));
  EXPECT_EQ(RequestCodes().count("021"), 4);  // the fifth zone is not sent
  // The week plan phase still ran after the zone phase failed.
  EXPECT_EQ(c.WeekPlans().size(), 1u);
}

TEST_F(Sync, AStopRequestAnsweredYesEndsTheRunBeforeTheNextDoor) {
  AddDoor(1, 1);
  AddDoor(2, 2);
  sim->Add(1);
  sim->Add(2);
  ExecSQL("insert into WaitingDelete values('0009', '00090009', 77)");
  host.stopAtPoll = 2;  // the first poll discards an earlier press; the second is door 1's
  const TSyncOutcome outcome = RunSync({Row(1, 1), Row(2, 2)});
  EXPECT_TRUE(outcome.Stopped);
  // Only door 1's question was asked: the yes ends the run before door 2 and before any request.
  EXPECT_EQ(host.questions, QStringList({"Setting Door 1. Do you stop Setting?"}));
  EXPECT_TRUE(sim->line.Requests().empty());
  EXPECT_EQ(Scalar("select count(*) from WaitingDelete"), "1");  // no purge after a stop
}

TEST_F(Sync, ReadsThatFailAreRetriedWithTheCurrentRecordAndGivenUpAfterTheLastTry) {
  struct Case {
    const char* name;
    kv60sim::Fault fault;
    QStringList reads;  // "066"/"067" in order
    int stored;
    bool logged;  // "Operation error, retry too much:" in the error log
  };
  const Case cases[] = {
      // The reply to "066" is spoilt once: the same record is read again with "067".
      {"one spoilt reply",
       kv60sim::Fault::BadChecksum().On("066"),
       {"067", "066", "067", "066", "066"},
       3,
       false},
      // Every read of the first record fails: six reads, a line in the error log, and the run
      // moves on to the next record.
      {"retries used up",
       kv60sim::Fault::BadChecksum().On("067").Times(6),
       {"067", "067", "067", "067", "067", "067", "066", "066", "066"},
       2,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts afresh with three records at door 1.
    FreshDoorWithRecords(3);
    sim->line.AddFault(c.fault);
    const TSyncOutcome outcome = RunSync({Row(1, 1)}, {true, false, false});
    // The exact sequence of reads, retries included.
    EXPECT_EQ(RequestCodes().filter(QRegularExpression("^06[67]$")), c.reads);
    EXPECT_EQ(outcome.RecordsStored, c.stored);
    // Even the case whose first record was given up ends with "Complete collecting".
    EXPECT_TRUE(host.statuses[0].contains("Complete collecting"));
    ExecSQL("attach 'database/202406.sqb' as june");
    EXPECT_EQ(Scalar("select count(*) from june.IoData"), QString::number(c.stored));
    ExecSQL("detach june");
    // The current day's error log holds the line only when a record's retries were used up.
    QFile log(ErrorLogFileName(Today()));
    const bool logged =
        log.open(QIODevice::ReadOnly) && log.readAll().contains("Operation error, retry too much:");
    EXPECT_EQ(logged, c.logged);
  }
}

TEST_F(Sync, StopRequestsInsideAPhase) {
  struct Case {
    const char* name;
    TSyncOptions options;
    int stopAtPoll;  // 1 discards an earlier press, 2 is the door's own question
    bool answer;
    const char* question;
    const char* status;
    int stored;
    size_t users;
  };
  // A yes during collection keeps the two records already stored while a no lets all five through;
  // a yes during users leaves one user written while a no writes all three.
  const Case cases[] = {
      {"collection, Yes",
       {true, false, false},
       5,
       true,
       "Collecting record. Do you stop collecting?",
       "Collection has been interrupted",
       2,
       0},
      {"collection, No",
       {true, false, false},
       5,
       false,
       "Collecting record. Do you stop collecting?",
       "Complete collecting",
       5,
       0},
      {"users, Yes",
       {false, true, false},
       4,
       true,
       "Registing user. Do you stop Registing?",
       "Regist user failure",
       0,
       1},
      {"users, No",
       {false, true, false},
       4,
       false,
       "Registing user. Do you stop Registing?",
       "Regist user success",
       0,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv60sim::Controller& controller = FreshDoorWithRecords(5);
    // Three users without a card, each authorised at door 1.
    for (const char* uid : {"0001", "0002", "0003"}) Authorise(AddUser(uid, QString()), 1);
    host.stopAtPoll = c.stopAtPoll;
    host.answer = c.answer;
    const TSyncOutcome outcome = RunSync({Row(1, 1)}, c.options);
    EXPECT_EQ(host.questions, QStringList({c.question}));
    // The whole status list is printed when the expected status is missing.
    EXPECT_TRUE(host.statuses[0].contains(c.status)) << host.statuses[0].join(" | ").toStdString();
    EXPECT_EQ(outcome.RecordsStored, c.stored);
    EXPECT_EQ(controller.Users().size(), c.users);
    // A stop inside a phase ends only that phase: the door's run goes on to its end (and an
    // unfinished user phase stays named in the door's last status).
    EXPECT_FALSE(outcome.Stopped);
    EXPECT_TRUE(host.statuses[0].last().startsWith("Sync operation Finish"));
  }
}

TEST_F(Sync, UserEntriesFillMissingFieldsAsTheControllerExpects) {
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);
  // A user with no card, UID or password is written with FFFFFFFF as card, FFFF as UID and FFFFFF
  // as password; group 26 is written as 1A, its hexadecimal form, ahead of FFFFFF.
  Authorise(AddUser("", "", "2099-12-31", ""), 1, 26);  // neither card nor UID nor password
  // UID 0007 without a card is keyed by 00070007, the UID twice; group 3 gives 03FFFFFF.
  Authorise(AddUser("0007", "", "2099-12-31", "004711"), 1, 3);
  RunSync({Row(1, 1)}, {false, true, false});
  const auto users = c.Users();
  ASSERT_EQ(users.size(), 2u);
  const kv60sim::UserEntry& blank = users.at("FFFFFFFF");
  EXPECT_EQ(blank.userId, "FFFF");
  EXPECT_EQ(blank.password, "FFFFFF");
  EXPECT_EQ(blank.groupField, "1AFFFFFF");
  EXPECT_EQ(blank.kind, "01");
  EXPECT_EQ(users.at("00070007").password, "004711");
  EXPECT_EQ(users.at("00070007").groupField, "03FFFFFF");
}

TEST_F(Sync, APhaseWhoseFewCommandsAllWentUnansweredIsNoSuccess) {
  AddDoor(1, 1);
  sim->Add(1);
  // Two input ports, so the input phase has only two commands to send.
  ExecSQL(
      "insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime) "
      "values(1, 1, 1, '1', '0', '08:30:00', '17:00:00'), "
      "(1, 2, 2, '1', '0', '08:30:00', '17:00:00')");
  Authorise(AddUser("0001", "12345678"), 1);
  // Every input port command and every user command goes unanswered.
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("032").Times(0));
  sim->line.AddFault(kv60sim::Fault::NoAnswer().On("009").Times(0));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, true, true});
  EXPECT_TRUE(host.statuses[0].contains("Set input port failure"));
  EXPECT_TRUE(host.statuses[0].contains("Regist user failure"));
  // The output port phase, whose commands are answered, still succeeds.
  EXPECT_TRUE(host.statuses[0].contains("Set output port success"));
  EXPECT_TRUE(outcome.AnyFailure);
}

// One record and a door never synchronised before: the full sequence of statuses, with a full
// rewrite because there was no earlier synchronisation.
TEST_F(Sync, StatusesOfOneDoorInTheirOrder) {
  AddDoor(1, 1);
  kv60sim::Controller& c = sim->Add(1);
  c.AddRecord(CardRecord("0001", "12345678", QDateTime(QDate(2024, 6, 1), QTime(8, 0))));
  RunSync({Row(1, 1)});
  EXPECT_EQ(host.statuses[0], QStringList({"On-Line",
                                           "Collecting record ...",
                                           "Complete collecting",
                                           "Collection is complete.",
                                           "Setting datetime...",
                                           "Set datetime success.",
                                           "Full rewrite: never synchronised",
                                           "Clean invalid user data...",
                                           "Registing user...",
                                           "Regist user success",
                                           "Clean invalid time zone data...",
                                           "Setting time zone...",
                                           "Set time zone success",
                                           "Clean invalid week plan data...",
                                           "Setting week plan...",
                                           "Set week plan success",
                                           "Clean invalid holiday data...",
                                           "Setting holiday...",
                                           "Setting holiday success",
                                           "Setting holiday plan...",
                                           "Clean invalid holiday plan data...",
                                           "Setting holiday plan...",
                                           "Set holiday plan success",
                                           "Setting group...",
                                           "Clean invalid group data...",
                                           "Setting group data...",
                                           "Set group success",
                                           "Setting input port...",
                                           "Clean invalid input port data...",
                                           "Setting input port...",
                                           "Set input port success",
                                           "Setting output port...",
                                           "Clean invalid output port data...",
                                           "Setting output port...",
                                           "Set output port success",
                                           "Full rewrite: 0 entries written, 0 deleted; 0 rule "
                                           "records written, 0 deleted",
                                           "Sync operation Finish"}));
}
