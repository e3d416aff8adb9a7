// The synchronisation reports what the controller did not do: refused commands, unconfirmed
// clears, records it would not deliver, stored values that cannot be sent. Each of these is a
// failure of its phase, with a line in the error log naming device, command and record.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "base/u_Function.h"
#include "core/device/SyncFixture.h"

using kv60sim::Fault;

namespace {

kv60sim::Record CardRecord(const QDateTime& at) {
  kv60sim::Record r;
  r.userId = "0001";
  r.cardNo = "12345678";
  r.time = at;
  return r;
}

// A host that lets a test act just before a given read of the collection (each read is
// preceded by one ProcessMessages call).
class HookedHost : public RecordingHost {
 public:
  void ProcessMessages() override {
    RecordingHost::ProcessMessages();
    if (onPump) onPump(pumps);
  }
  void DoorStatus(int row, const QString& text) override {
    RecordingHost::DoorStatus(row, text);
    if (onStatus) onStatus(text);
  }
  // A loop that never ends is stopped, so that the test fails instead of hanging.
  bool StopRequested() override { return RecordingHost::StopRequested() || pumps > 60; }
  std::function<void(int)> onPump;
  std::function<void(const QString&)> onStatus;
};

}  // namespace

class SyncFailures : public SyncFixture {
 protected:
  void SetUp() override {
    SyncFixture::SetUp();
    AddDoor(1, 1);
    controller = &sim->Add(1);
  }
  // A fresh installation for the next case of a table.
  void Fresh() {
    TearDown();
    SetUp();
    host = RecordingHost();
  }
  QString ErrorLog() const {
    QFile log(ErrorLogFileName(Today()));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  // Collection only, through `hooked`.
  TSyncOutcome Collect(HookedHost& hooked) {
    TCommSyncEngine engine(hooked);
    return engine.Run({Row(1, 1)}, {true, false, false});
  }
  void AddRecords(int count) {
    for (int i = 0; i < count; ++i)
      controller->AddRecord(CardRecord(QDateTime(QDate(2024, 6, 1), QTime(8, i))));
  }
  QString Stored(const QString& columns) {
    ExecSQL("attach 'database/202406.sqb' as june");
    const QString rows = Scalar("select group_concat(" + columns +
                                ", ' ') from (select * from june.IoData "
                                "order by rowid)");
    ExecSQL("detach june");
    return rows;
  }

  kv60sim::Controller* controller = nullptr;
};

// A write the controller answers with an error, a status or a spoilt reply did not store the
// entry or rule: the phase fails, the log says which, and the other records are still written.
TEST_F(SyncFailures, ARefusedWriteFailsItsPhase) {
  struct Case {
    const char* name;
    Fault fault;
    TSyncOptions options;
    const char* failure;
    const char* logged;  // command and record in the error log
  };
  const Case cases[] = {
      {"user, error reply",
       Fault::Error("F8").On("009"),
       {false, true, false},
       "Regist user failure",
       "MjAddUser of card 12345678 UID 0001, result 8"},
      {"user, status byte",
       Fault::Status(0x10).On("009"),
       {false, true, false},
       "Regist user failure",
       "MjAddUser of card 12345678 UID 0001, result 16"},
      {"user, spoilt reply",
       Fault::BadChecksum().On("009"),
       {false, true, false},
       "Regist user failure",
       "MjAddUser of card 12345678 UID 0001, result 6"},
      {"time zone, error reply",
       Fault::Error("F9").On("021"),
       {false, false, true},
       "Set time zone failure",
       "MjSetTimeZone of time zone 1, result 8"},
      {"control group, status",
       Fault::Status(0x05).On("012"),
       {false, false, true},
       "Set group failure",
       "MjSetControlGroup of control group 1, result 5"},
      {"input port, wrong letter",
       Fault::WrongLetter().On("032"),
       {false, false, true},
       "Set input port failure",
       "MjSetInPort of input port 1, result 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Authorise(AddUser("0001", "12345678"), 1);
    Authorise(AddUser("0002", "22222222"), 1);
    AddControlGroup(1, 1, 1, "1");
    AddControlGroup(2, 1, 1, "1");
    AddTimeZone(1);
    AddTimeZone(2);
    ExecSQL(
        "insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime) "
        "values(1, 1, 1, '1', '0', '08:30:00', '17:00:00'), "
        "(1, 2, 2, '1', '0', '08:30:00', '17:00:00')");
    ExecSQL("insert into Outportinfo(did, Portnum, Fncid, delaytime) values(1, 1, 1, 5)");
    sim->line.AddFault(c.fault);
    const TSyncOutcome outcome = RunSync({Row(1, 1)}, c.options);
    EXPECT_TRUE(host.statuses[0].contains(c.failure)) << host.statuses[0].join(" | ").toStdString();
    EXPECT_TRUE(outcome.AnyFailure);
    EXPECT_TRUE(ErrorLog().contains(c.logged)) << ErrorLog().toStdString();
    // The records after the refused one were still sent.
    if (c.options.Users) {
      EXPECT_EQ(controller->Users().count("22222222"), 1u);
    }
    if (c.options.Params) {
      EXPECT_EQ(controller->TimeZones().count(2), 1u);
      EXPECT_EQ(controller->ControlGroups().count(2), 1u);
      EXPECT_EQ(controller->InPorts().count(2), 1u);
    }
    // The status left in the door's row names the failed step.
    EXPECT_EQ(host.statuses[0].last(), QString("Sync operation Finish, but failed: ") + c.failure);
  }
}

// Rules the operator deleted stay on a controller whose clear went unconfirmed: the records are
// written all the same, and the status and the log say that the clear failed.
TEST_F(SyncFailures, AnUnconfirmedClearFailsItsPhase) {
  AddTimeZone(1);
  ExecSQL(
      "insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime) "
      "values(1, 1, 1, '1', '0', '08:30:00', '17:00:00')");
  sim->line.AddFault(Fault::Error("F8").On("023"));   // delete all time zones
  sim->line.AddFault(Fault::NoAnswer().On("034"));    // clear input port 1
  sim->line.AddFault(Fault::Status(0x10).On("020"));  // delete all week plans, no records
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, false, true});
  EXPECT_TRUE(outcome.AnyFailure);
  const QString cleared = ": the controller did not confirm clearing its old data";
  const QStringList& statuses = host.statuses[0];
  EXPECT_TRUE(statuses.contains("Set time zone failure" + cleared));
  EXPECT_TRUE(statuses.contains("Set week plan failure" + cleared));
  EXPECT_TRUE(statuses.contains("Set input port failure" + cleared));
  EXPECT_TRUE(statuses.contains("Setting holiday success"));
  EXPECT_EQ(controller->TimeZones().count(1), 1u);  // the records were still written
  EXPECT_EQ(controller->InPorts().count(1), 1u);
  const QString log = ErrorLog();
  EXPECT_TRUE(log.contains("MjDeleteTimeZone(255) of all records, result 8"));
  EXPECT_TRUE(log.contains("MjDeleteWeekScheme(255) of all records, result 16"));
  EXPECT_TRUE(log.contains("MjClearInPort(1..3) of all records, result 3"));
}

// A "067" retry answered with 8 is no end of the records: the record the failed read was on
// was never stored, so the collection ends there and leaves it on the controller.
TEST_F(SyncFailures, ARecordRefusedOnItsRetryIsNotSkipped) {
  AddRecords(3);
  HookedHost hooked;
  hooked.onPump = [this](int pump) {
    if (pump == 2) {  // the second pass: its "066" is spoilt, the retry refused
      sim->line.AddFault(Fault::BadChecksum().On("066"));
      sim->line.AddFault(Fault::Error("F8").On("067"));
    }
  };
  TSyncOutcome outcome = Collect(hooked);
  EXPECT_EQ(RequestCodes().filter(QRegularExpression("^06[67]$")),
            QStringList({"067", "066", "067"}));
  EXPECT_EQ(outcome.RecordsStored, 1);
  EXPECT_TRUE(outcome.AnyFailure);
  EXPECT_TRUE(hooked.statuses[0].contains("Collection error,please check the device"));
  EXPECT_FALSE(hooked.statuses[0].contains("Collection is complete."));
  EXPECT_EQ(controller->ReadPosition(), 1);  // on the second record
  EXPECT_TRUE(ErrorLog().contains("device 1 (Door 1), record 2 was refused when read again"));

  // The next run starts at that record: nothing is lost, nothing stored twice.
  HookedHost again;
  outcome = Collect(again);
  EXPECT_EQ(outcome.RecordsStored, 2);
  EXPECT_TRUE(again.statuses[0].contains("Complete collecting"));
  EXPECT_EQ(Stored("substr(IoDate, 12, 5)"), "08:00 08:01 08:02");
}

// A record given up after its retries is logged with its own position and the last reply that
// came, not with the text of the record read before it.
TEST_F(SyncFailures, TheGiveUpLogNamesTheRecordThatFailed) {
  AddRecords(3);
  const QString firstText = controller->Records().at(0);
  HookedHost hooked;
  hooked.onPump = [this](int pump) {
    if (pump == 2) {
      sim->line.AddFault(Fault::BadChecksum().On("066"));
      sim->line.AddFault(Fault::BadChecksum().On("067").Times(6));
    }
  };
  const TSyncOutcome outcome = Collect(hooked);
  EXPECT_EQ(outcome.RecordsStored, 2);
  const QString log = ErrorLog();
  EXPECT_TRUE(
      log.contains("Operation error, retry too much: device 1 (Door 1), record 2, "
                   "result 6, last reply: zA0001"))
      << log.toStdString();
  EXPECT_FALSE(log.contains(firstText)) << log.toStdString();
}

// A stored time that is no time cannot be sent: its record is named in the log and the phase
// fails, while the other records are still written.
TEST_F(SyncFailures, AStoredTimeThatDoesNotParseFailsThePhaseAndNamesTheRecord) {
  AddTimeZone(1);
  AddTimeZone(3);
  ExecSQL(
      "insert into TimeZone values(2, 'Broken', '25:99:00', '12:00:00', 1, '12:00:00', "
      "'13:30:00', 2, '13:30:00', '18:00:00', 3, '18:00:00', '22:00:00', 4, '22:00:00', "
      "'23:59:59', 1)");
  ExecSQL(
      "insert into Inportinfo(Did, Portnum, Fncid, Isenable, Ishigh, Bgntime, Endtime) "
      "values(1, 1, 1, '1', '0', 'soon', '17:00:00'), "
      "(1, 2, 2, '1', '0', '08:30:00', '17:00:00')");
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, false, true});
  EXPECT_TRUE(outcome.AnyFailure);
  EXPECT_TRUE(host.statuses[0].contains("Set time zone failure"));
  EXPECT_TRUE(host.statuses[0].contains("Set input port failure"));
  EXPECT_EQ(controller->TimeZones().size(), 2u);  // 1 and 3
  EXPECT_EQ(controller->TimeZones().count(2), 0u);
  EXPECT_EQ(controller->InPorts().count(2), 1u);
  const QString log = ErrorLog();
  EXPECT_TRUE(log.contains("time zone 2, begin 1 is no time: '25:99:00'")) << log.toStdString();
  EXPECT_TRUE(log.contains("input port 1, valid times are no times: 'soon'")) << log.toStdString();
}

// Every column of a collected row as the record text gives it.
TEST_F(SyncFailures, EveryColumnOfACollectedRecordComesFromItsText) {
  auto record = [](int type, bool in, int pass, int card, int warn, int source, int minute) {
    kv60sim::Record r;
    r.type = type;
    r.in = in;
    r.userId = "0042";
    r.cardNo = "87654321";
    r.passType = pass;
    r.cardType = card;
    r.warnType = warn;
    r.eventSrc = source;
    r.time = QDateTime(QDate(2024, 6, 1), QTime(8, minute));
    return r;
  };
  controller->AddRecord(record(1, false, 3, 0x0A, 0, 0, 0));  // card read, outward
  controller->AddRecord(record(1, true, 0, 2, 0, 0, 1));      // card read, inward
  controller->AddRecord(record(2, true, 0x11, 0, 5, 0, 2));   // alarm
  controller->AddRecord(record(4, true, 2, 0, 0, 1, 3));      // exit button: outward
  controller->AddRecord(record(4, true, 0, 0, 0, 15, 4));     // source 15 is a card type too
  controller->AddRecord(record(5, true, 0, 0, 7, 3, 5));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {true, false, false});
  EXPECT_EQ(outcome.RecordsStored, 6);
  // EventType:Isin:CardType:PassType:WarnType:EventSrc:UID:UCard
  EXPECT_EQ(Stored("EventType||':'||Isin||':'||CardType||':'||PassType||':'||WarnType||':'||"
                   "EventSrc||':'||UID||':'||UCard"),
            "1:1:10:3:0:0:0042:87654321 1:0:2:0:0:0:0042:87654321 2:0:0:17:5:0:: 4:1:0:2:0:1:: "
            "4:0:15:0:0:15:: 5:0:0:0:7:3::");
}

// A stored record that cannot be parsed ends the collection there, with its status and a log
// line, and no "066" moves past it.
TEST_F(SyncFailures, AnUnparseableRecordEndsTheCollection) {
  AddRecords(1);
  controller->AddRecordText("ZZ" + QString(36, '0'));
  AddRecords(1);
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {true, false, false});
  EXPECT_EQ(outcome.RecordsStored, 1);
  EXPECT_EQ(RequestCodes().filter(QRegularExpression("^06[67]$")), QStringList({"067", "066"}));
  EXPECT_TRUE(host.statuses[0].contains("Collection error,please check the device"));
  EXPECT_FALSE(host.statuses[0].contains("Collection is complete."));
  EXPECT_TRUE(ErrorLog().contains("record 2 cannot be read or stored: 06600ZZ000"))
      << ErrorLog().toStdString();
}

// More than three unanswered user entries end the user phase: the fifth is not sent.
TEST_F(SyncFailures, TheUserPhaseStopsAfterFourUnansweredEntries) {
  for (int i = 1; i <= 6; ++i) Authorise(AddUser(QString("000%1").arg(i), ""), 1);
  sim->line.AddFault(Fault::NoAnswer().On("009").Times(0));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, true, false});
  EXPECT_EQ(RequestCodes().count("009"), 4);
  EXPECT_TRUE(host.statuses[0].contains("Regist user failure"));
  EXPECT_TRUE(outcome.AnyFailure);
}

TEST_F(SyncFailures, TheClockOnASundayAndARefusedClock) {
  FreezeClock(QDateTime(QDate(2024, 6, 16), QTime(23, 59, 30)));  // a Sunday
  RunSync({Row(1, 1)}, {false, false, false});
  EXPECT_EQ(controller->WeekDay(), 7);
  EXPECT_EQ(controller->Clock().date(), QDate(2024, 6, 16));
  EXPECT_TRUE(host.statuses[0].contains("Set datetime success."));

  host = RecordingHost();
  sim->line.AddFault(Fault::Error("F8").On("003"));
  const TSyncOutcome outcome = RunSync({Row(1, 1)}, {false, false, false});
  EXPECT_TRUE(host.statuses[0].contains("Set datetime failure."));
  EXPECT_TRUE(outcome.AnyFailure);
}

// A line that hangs up during a collection ends that door's collection at once: the records
// read before are stored once, nothing more is sent to the door, and the next door opens the
// port again.
TEST_F(SyncFailures, AClosedPortEndsTheDoorsCollectionAndTheNextDoorOpensItAgain) {
  AddDoor(2, 2);
  kv60sim::Controller& second = sim->Add(2);
  AddRecords(5);
  second.AddRecord(CardRecord(QDateTime(QDate(2024, 6, 2), QTime(9, 0))));
  HookedHost hooked;
  hooked.onPump = [this](int pump) {
    if (pump == 3) sim->line.AddFault(Fault::HangUp().On("066"));  // the third record's read
  };
  hooked.onStatus = [this](const QString& text) {
    if (text.contains("serial port has closed")) sim->line.Reconnect();
  };
  const TSyncOutcome outcome = TCommSyncEngine(hooked).Run({Row(1, 1), Row(2, 2)}, {});

  const QStringList& first = hooked.statuses[0];
  EXPECT_TRUE(first.contains("Collection ended: the serial port has closed."))
      << first.join(" | ").toStdString();
  EXPECT_FALSE(first.contains("Setting datetime..."));
  EXPECT_EQ(first.last(),
            "Sync operation Finish, but failed: Collection ended: the serial port has closed.");
  ASSERT_FALSE(hooked.statuses[1].isEmpty());
  EXPECT_TRUE(hooked.statuses[1].contains("Complete collecting"))
      << hooked.statuses[1].join(" | ").toStdString();
  EXPECT_EQ(hooked.statuses[1].last(), "Sync operation Finish");
  EXPECT_TRUE(outcome.AnyFailure);
  EXPECT_FALSE(outcome.Failed);
  EXPECT_EQ(Stored("substr(IoDate, 12, 5)"), "08:00 08:01 09:00");
  EXPECT_TRUE(ErrorLog().contains("device 1 (Door 1), record 3: the serial port has closed"))
      << ErrorLog().toStdString();
}

// A port that closed and cannot be opened again fails every later door without a wait.
TEST_F(SyncFailures, APortThatCannotBeOpenedAgainFailsTheLaterDoors) {
  AddDoor(2, 2);
  sim->Add(2);
  AddRecords(3);
  HookedHost hooked;
  hooked.onPump = [this](int pump) {
    if (pump == 2) sim->line.AddFault(Fault::HangUp().On("066"));
  };
  const TSyncOutcome outcome = TCommSyncEngine(hooked).Run({Row(1, 1), Row(2, 2)}, {});
  EXPECT_TRUE(hooked.statuses[0].contains("Collection ended: the serial port has closed."));
  EXPECT_EQ(hooked.statuses[1],
            QStringList({"The serial port has closed and cannot be opened again."}));
  EXPECT_TRUE(outcome.AnyFailure);
  EXPECT_EQ(outcome.RecordsStored, 1);
}

// A record that cannot be stored ends the collection of its door only: the record stays on
// the controller, the door's other phases and the other doors still run, and the status and
// the log name the month file.
TEST_F(SyncFailures, ARecordThatCannotBeStoredEndsOnlyThatDoorsCollection) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const Case cases[] = {
      {"damaged month file",
       [this] {
         QFile month(Path("database/202406.sqb"));
         ASSERT_TRUE(month.open(QIODevice::WriteOnly));
         month.write(QByteArray(4096, 'x'));
       }},
      {"no database folder", [this] { ASSERT_TRUE(QDir(Path("database")).removeRecursively()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    AddDoor(2, 2);
    kv60sim::Controller& second = sim->Add(2);
    AddRecords(2);
    second.AddRecord(CardRecord(QDateTime(QDate(2024, 6, 2), QTime(9, 0))));
    const int user = AddUser("0001", "12345678");
    Authorise(user, 1);
    Authorise(user, 2);
    AddControlGroup(1, 1, 1, "1");
    AddTimeZone(1);
    c.spoil();

    const TSyncOutcome outcome = RunSync({Row(1, 1), Row(2, 2)});

    EXPECT_FALSE(outcome.Failed);
    EXPECT_TRUE(outcome.AnyFailure);
    EXPECT_EQ(outcome.RecordsStored, 0);
    for (int row : {0, 1}) {
      const QStringList& statuses = host.statuses[row];
      const QStringList failed = statuses.filter(QRegularExpression("^Collection error: .*202406"));
      EXPECT_EQ(failed.size(), 1) << statuses.join(" | ").toStdString();
      EXPECT_TRUE(statuses.contains("Regist user success"));
      EXPECT_TRUE(statuses.contains("Set time zone success"));
      ASSERT_FALSE(statuses.isEmpty());
      EXPECT_TRUE(
          statuses.last().startsWith("Sync operation Finish, but failed: Collection error"));
    }
    EXPECT_EQ(controller->Users().count("12345678"), 1u);
    EXPECT_EQ(second.Users().count("12345678"), 1u);
    EXPECT_EQ(controller->ReadPosition(), 0);  // nothing was moved past
    EXPECT_TRUE(ErrorLog().contains("Collection ends: device 2 (Door 2): "))
        << ErrorLog().toStdString();
    EXPECT_TRUE(ErrorLog().contains("202406.sqb"));
  }
}

// An error log that cannot be written (a folder has its name) never ends the run: it is said
// once, and every door is synchronised.
TEST_F(SyncFailures, AnErrorLogThatCannotBeWrittenNeverEndsTheRun) {
  AddDoor(2, 2);
  sim->Add(2);
  AddTimeZone(1);
  ASSERT_TRUE(QDir().mkpath(ErrorLogFileName(Today())));
  sim->line.AddFault(Fault::Error("F9").On("021").Times(0));  // every time zone refused, logged
  const TSyncOutcome outcome = RunSync({Row(1, 1), Row(2, 2)}, {false, false, true});
  EXPECT_FALSE(outcome.Failed);
  int said = 0;
  for (int row : {0, 1}) {
    const QStringList& statuses = host.statuses[row];
    EXPECT_TRUE(statuses.contains("Set time zone failure")) << statuses.join(" | ").toStdString();
    EXPECT_TRUE(statuses.contains("Set output port success"));
    said += statuses.filter("The error log cannot be written: ").size();
  }
  EXPECT_EQ(said, 1);
  EXPECT_TRUE(messages.hints.filter("Sync operation failure.").isEmpty());
}
