// Every controller command against kv60sim over a real pseudo-terminal: the exact frame on
// the wire, what the controller keeps, and what the read commands bring back.
#include <gtest/gtest.h>

#include <functional>

#include "comm/PortPool.h"
#include "comm/u_MjComm.h"
#include "support/SimLine.h"
#include "support/TestInstall.h"

using kv60sim::Fault;

namespace {

// Each test gets one simulated controller with device number 1 and serial ABC123456, and port 1
// already open. SetUp stops the test if OpenPort does not return 0.
class Commands : public FreshInstall {
 protected:
  void SetUp() override {
    FreshInstall::SetUp();
    sim = std::make_unique<SimLine>(1);
    door = &sim->Add(1, "ABC123456");
    ASSERT_EQ(OpenPort(1), 0);
  }
  void TearDown() override {
    // The simulated line is destroyed before the install is torn down.
    sim.reset();
    FreshInstall::TearDown();
  }
  // The one frame the last command put on the line; empty when it sent none.
  QString LastFrame() {
    // Waits until the line is idle, so the frame of the command just returned is already recorded.
    sim->line.WaitIdle();
    const std::vector<QString> requests = sim->line.Requests();
    // Clearing means the next call sees only frames sent after this one. When a command sent
    // several frames, only the last is returned.
    sim->line.ClearRequests();
    return requests.empty() ? QString() : requests.back();
  }

  std::unique_ptr<SimLine> sim;
  kv60sim::Controller* door = nullptr;
};

// Five begin times for a time zone. Each zone ends where the next begins, and the last ends at
// 23:59.
const std::array<QTime, 5> kZoneBegins = {QTime(8, 0), QTime(12, 0), QTime(13, 30), QTime(18, 0),
                                          QTime(22, 0)};

TEST_F(Commands, PutTheirExactFramesOnTheLine) {
  // Three stored records and a presented card let the read commands below get real answers.
  for (int i = 0; i < 3; ++i) door->AddRecord(kv60sim::Record());
  door->PresentCard("12345678");
  // Thirty holiday places, all empty (-1) except the first, which holds holiday 5.
  std::array<int, 30> onlyFive;
  onlyFive.fill(-1);
  onlyFive[0] = 5;
  std::array<int, 30> empty;
  empty.fill(-1);
  // Each frame is zzz, the letter A, the device number in four hex digits, a length field, the
  // three-digit command, the payload, a two-digit checksum and jjj. The length is 12 plus the
  // payload length, in hex. For example, AddUser's payload 01 03FFFFFF 123456 12345678 0042 has 28
  // characters, and 12 + 28 = 40 gives the field 28.
  struct Case {
    const char* name;
    std::function<int()> send;
    const char* frame;
  } cases[] = {
      {"TestOnline", [] { return MjTestOnline(1, 1); }, "zzzA00010C00102jjj"},
      {"SetDateTime Friday 2024-03-15 12:30:45",
       [] { return MjSetDateTime(1, 1, 2024, 3, 15, 12, 30, 45, 5); },
       "zzzA00011C003202403151230450506jjj"},
      {"AddUser", [] { return MjAddUser(1, 1, "01", "03FFFFFF", "123456", "12345678", "0042"); },
       "zzzA0001280090103FFFFFF12345612345678004278jjj"},
      {"DeleteUser sends UID then card", [] { return MjDeleteUser(1, 1, "12345678", "0042"); },
       "zzzA00011801000421234567876jjj"},
      {"GetRecordCount",
       [] {
         int n;
         return MjGetRecordCount(1, 1, n);
       },
       "zzzA00010C04502jjj"},
      {"ReadCurrentRecord",
       [] {
         QString r;
         return MjReadCurrentRecord(1, 1, r);
       },
       "zzzA00010C06500jjj"},
      {"ReadRecord next",
       [] {
         // false asks for the next record (command 066); the case with true below sends 067 for
         // the current one again.
         QString r;
         return MjReadRecord(1, 1, false, r);
       },
       "zzzA00010C06603jjj"},
      {"ReadRecord again",
       [] {
         QString r;
         return MjReadRecord(1, 1, true, r);
       },
       "zzzA00010C06702jjj"},
      {"SetControlGroup", [] { return MjSetControlGroup(1, 1, 3, 2, true, 0); },
       "zzzA0001140120302010076jjj"},
      {"DeleteControlGroup all", [] { return MjDeleteControlGroup(1, 1, 255); },
       "zzzA00010E014FF00jjj"},
      {"SetHoliday 2 from 2024-12-24 to 2024-12-26 in zone 10",
       [] { return MjSetHoliday(1, 1, 2, 10, 2024, 12, 24, 2024, 12, 26); },
       "zzzA0001200150220241224202412260A07jjj"},
      {"DeleteHoliday", [] { return MjDeleteHoliday(1, 1, 2); }, "zzzA00010E0170201jjj"},
      {"SetWeekScheme",
       [] {
         // Seven time zone ids, one per weekday, go out as 01 to 07.
         return MjSetWeekScheme(1, 1, 4, {1, 2, 3, 4, 5, 6, 7});
       },
       "zzzA00011C01804010203040506070Fjjj"},
      {"DeleteWeekScheme", [] { return MjDeleteWeekScheme(1, 1, 4); }, "zzzA00010E0200403jjj"},
      {"SetTimeZone 3",
       [] {
         // Each of the five zones goes out as begin, end and mode: 0800 1200 00, 1200 1330 01, and
         // so on. The last is 2200 2359 00, since the end is the next zone's begin or 23:59.
         return MjSetTimeZone(1, 1, 3, kZoneBegins, {0, 1, 2, 3, 0});
       },
       "zzzA000140021030800120000120013300113301800021800220003220023590071jjj"},
      {"DeleteTimeZone all", [] { return MjDeleteTimeZone(1, 1, 255); }, "zzzA00010E023FF04jjj"},
      {"SetHolidayPlan: empty places repeat the first holiday",
       [&] { return MjSetHolidayPlan(1, 1, 5, onlyFive); },
       "zzzA00014A0240505050505050505050505050505050505050505050505050505050505050506jjj"},
      {"SetHolidayPlan: all empty", [&] { return MjSetHolidayPlan(1, 1, 6, empty); },
       "zzzA00014A02406FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF05jjj"},
      {"DeleteHolidayPlan", [] { return MjDeleteHolidayPlan(1, 1, 5); }, "zzzA00010E0260504jjj"},
      {"SetInPort",
       [] { return MjSetInPort(1, 1, 2, 0x11, true, false, QTime(8, 0), QTime(17, 30)); },
       "zzzA00011C03202110100080017300Djjj"},
      {"ClearInPort", [] { return MjClearInPort(1, 1, 2); }, "zzzA00010E0340200jjj"},
      {"SetOutPort", [] { return MjSetOutPort(1, 1, 1, 0x41, 254); }, "zzzA0001120350141FE72jjj"},
      {"ClearOutPort", [] { return MjClearOutPort(1, 1, 1); }, "zzzA00010E0370100jjj"},
      {"GetSerial",
       [] {
         QString s;
         return MjGetSerial(1, 1, s);
       },
       "zzzA00010C06306jjj"},
      {"GetVersion",
       [] {
         QString v;
         return MjGetVersion(1, 1, v);
       },
       "zzzA00010C11201jjj"},
      {"SetKeySensitivity", [] { return MjSetKeySensitivity(1, 1, 1, 255); },
       "zzzA00011007001FF77jjj"},
      {"SetOpenPassword", [] { return MjSetOpenPassword(1, 1, 1, 0); }, "zzzA000110072010075jjj"},
      {"SetSensorDelay 300", [] { return MjSetSensorDelay(1, 1, 300); }, "zzzA000110074012C02jjj"},
      {"SetPasswordLock", [] { return MjSetPasswordLock(1, 1, 3, 5); }, "zzzA00011207603000574jjj"},
      {"SetAntiPassback", [] { return MjSetAntiPassback(1, 1, 1, 10000); },
       "zzzA00011207801271079jjj"},
      {"SetDeviceNo addresses the new number", [] { return MjSetDeviceNo(1, 5, 5, "ABC123456"); },
       "zzzA000517062ABC1234560534jjj"},
  };
  // Numbers are sent in hex: sensor delay 300 appears as 012C and anti-passback 10000 as 2710.
  // SetDeviceNo's frame carries device number 0005, the new number.
  for (const Case& c : cases) {
    EXPECT_EQ(c.send(), 0) << c.name;
    EXPECT_EQ(LastFrame(), QString::fromLatin1(c.frame)) << c.name;
  }
}

TEST_F(Commands, SetDateTimeChecksTheDateAndSetsTheClock) {
  // 2023 has no 29 February. This invalid date, hour 24, month 13 and minute 60 all give result 4.
  EXPECT_EQ(MjSetDateTime(1, 1, 2023, 2, 29, 12, 0, 0, 3), 4);
  EXPECT_EQ(MjSetDateTime(1, 1, 2024, 3, 15, 24, 0, 0, 5), 4);
  EXPECT_EQ(MjSetDateTime(1, 1, 2024, 13, 1, 0, 0, 0, 5), 4);
  EXPECT_EQ(MjSetDateTime(1, 1, 2024, 3, 15, 12, 60, 0, 5), 4);
  // The invalid dates were rejected without any frame being sent.
  EXPECT_EQ(LastFrame(), QString());                            // nothing on the line
  // Port 2 was never opened. The same invalid date now gives 1, so the port is checked before the
  // date.
  EXPECT_EQ(MjSetDateTime(2, 1, 2023, 2, 29, 12, 0, 0, 3), 1);  // port test first

  // 29 February 2024 is valid. The weekday 4 passed here is what the controller stores as its
  // weekday.
  ASSERT_EQ(MjSetDateTime(1, 1, 2024, 2, 29, 23, 59, 58, 4), 0);
  const QDateTime expected(QDate(2024, 2, 29), QTime(23, 59, 58));
  // The simulated clock keeps running after being set, so two seconds of difference are allowed.
  EXPECT_LE(qAbs(door->Clock().secsTo(expected)), 2);
  EXPECT_EQ(door->WeekDay(), 4);
}

TEST_F(Commands, UserEntriesAreKeptByCardAndDeletedOneByOne) {
  ASSERT_EQ(MjAddUser(1, 1, "01", "03FFFFFF", "123456", "12345678", "0042"), 0);
  // A second entry under another card, so the deletions below can show which one goes.
  ASSERT_EQ(MjAddUser(1, 1, "01", "07FFFFFF", "FFFFFF", "00430043", "0043"), 0);
  EXPECT_EQ(door->Users().size(), 2u);

  QString kind, password, group, uid;
  ASSERT_EQ(MjGetUser(1, 1, "12345678", kind, password, group, uid), 0);
  EXPECT_EQ(kind, "01");
  EXPECT_EQ(password, "123456");
  EXPECT_EQ(group, "03FFFFFF");
  EXPECT_EQ(uid, "0042");
  kind = QStringLiteral("untouched");
  // A card that is not found gives the simulator's not-found status and leaves every output
  // argument as it was.
  EXPECT_EQ(MjGetUser(1, 1, "99999999", kind, password, group, uid), kv60sim::kStatusNotFound);
  EXPECT_EQ(kind, "untouched");

  // The texts go out unchanged; the controller rejects an entry of another width.
  EXPECT_EQ(MjAddUser(1, 1, "01", "03FFFFFF", "1234", "12345678", "0042"), 8);

  // UID then card: with the two swapped the controller finds no such entry.
  ASSERT_EQ(MjDeleteUser(1, 1, "0042", "12345678"), 0);
  // The swapped call still returned 0, yet both entries remain; a zero result does not prove
  // anything was deleted.
  EXPECT_EQ(door->Users().size(), 2u);
  ASSERT_EQ(MjDeleteUser(1, 1, "12345678", "0042"), 0);
  const auto users = door->Users();
  ASSERT_EQ(users.size(), 1u);
  // The controller keeps users by card number, so the remaining key is the second card.
  EXPECT_EQ(users.begin()->first, "00430043");
}

TEST_F(Commands, StoredRecordsAreReadOneByOne) {
  kv60sim::Record first;
  first.cardNo = "11111111";
  first.time = QDateTime(QDate(2024, 5, 1), QTime(7, 0, 0));
  door->AddRecord(first);
  door->AddRecordText("020301000000000000001A0B20240501070100");
  // The presented card adds the third record, with door index 2 and InFlag false.
  door->PresentCard("33333333", 2, false);

  int count = 0;
  ASSERT_EQ(MjGetRecordCount(1, 1, count), 0);
  EXPECT_EQ(count, 3);

  QString record;
  TMjRecord fields;
  ASSERT_EQ(MjReadRecord(1, 1, true, record), 0);  // "067": the current one
  // The reply starts with command 067 and status 00, followed by the 38-character stored record.
  EXPECT_EQ(record.left(5), "06700");
  EXPECT_EQ(record.mid(5, 38), door->Records()[0]);
  EXPECT_EQ(record.size(), 44);
  ASSERT_EQ(MjParseRecord(record, fields), 0);
  EXPECT_EQ(fields.CardNo, "11111111");
  EXPECT_EQ(fields.Time, first.time);
  // Reading the current record again does not advance to the next one.
  ASSERT_EQ(MjReadRecord(1, 1, true, record), 0);  // again the same
  EXPECT_EQ(record.mid(5, 38), door->Records()[0]);

  ASSERT_EQ(MjReadRecord(1, 1, false, record), 0);  // "066": the next
  ASSERT_EQ(MjParseRecord(record, fields), 0);
  EXPECT_EQ(fields.RecordType, 2);
  EXPECT_EQ(fields.WarnType, 11);
  ASSERT_EQ(MjReadRecord(1, 1, false, record), 0);
  ASSERT_EQ(MjParseRecord(record, fields), 0);
  EXPECT_EQ(fields.CardNo, "33333333");
  EXPECT_EQ(fields.DoorIndex, 2);
  EXPECT_FALSE(fields.InFlag);

  // Past the last record the result is 105, the record field is filled with F, and the count is
  // then 0.
  ASSERT_EQ(MjReadRecord(1, 1, false, record), 105);  // no more
  EXPECT_EQ(record.mid(5, 10), "FFFFFFFFFF");
  ASSERT_EQ(MjGetRecordCount(1, 1, count), 0);
  EXPECT_EQ(count, 0);

  // A record of 38 zeros also reads as no record and gives 105.
  door->AddRecordText(QString(38, QLatin1Char('0')));
  EXPECT_EQ(MjReadRecord(1, 1, false, record), 105);

  // One injected fault affects one answer. Both read commands turn it into result 8, so the fault
  // is added again before the second read.
  sim->line.AddFault(Fault::Status(1));
  EXPECT_EQ(MjReadRecord(1, 1, true, record), 8);
  sim->line.AddFault(Fault::Status(1));
  EXPECT_EQ(MjReadCurrentRecord(1, 1, record), 8);
}

TEST_F(Commands, TheCurrentRecordReportsEachPresentedCardOnce) {
  QString record;
  TMjRecord fields;
  ASSERT_EQ(MjReadCurrentRecord(1, 1, record), 0);
  // Before any card is presented, the current record parses with result 12.
  EXPECT_EQ(MjParseRecord(record, fields), 12);  // nothing presented yet

  // Registering the card first lets the record carry its UID 0042.
  door->SetUser({"01", "03FFFFFF", "FFFFFF", "12345678", "0042"});
  const QDateTime clock(QDate(2024, 6, 1), QTime(9, 15, 0));
  door->SetClock(clock);
  door->PresentCard("12345678");
  ASSERT_EQ(MjReadCurrentRecord(1, 1, record), 0);
  EXPECT_EQ(record.left(5), "06500");
  ASSERT_EQ(MjParseRecord(record, fields), 0);
  EXPECT_EQ(fields.RecordType, 1);
  EXPECT_EQ(fields.CardNo, "12345678");
  EXPECT_EQ(fields.UserId, "0042");
  EXPECT_LE(qAbs(fields.Time.secsTo(clock)), 2);

  ASSERT_EQ(MjReadCurrentRecord(1, 1, record), 0);
  // A presented card is reported once; reading again gives 12 until the card is presented again.
  EXPECT_EQ(MjParseRecord(record, fields), 12);  // already reported
  door->PresentCard("12345678");
  ASSERT_EQ(MjReadCurrentRecord(1, 1, record), 0);
  EXPECT_EQ(MjParseRecord(record, fields), 0);
}

TEST_F(Commands, TimeRulesAreWrittenReadAndDeleted) {
  ASSERT_EQ(MjSetTimeZone(1, 1, 3, kZoneBegins, {0, 1, 2, 3, 0}), 0);
  ASSERT_EQ(MjSetTimeZone(1, 1, 4, kZoneBegins, {3, 3, 3, 3, 3}), 0);
  std::array<QTime, 5> begin;
  std::array<int, 5> mode{};
  ASSERT_EQ(MjGetTimeZone(1, 1, 3, begin, mode), 0);
  EXPECT_EQ(begin, kZoneBegins);
  EXPECT_EQ(mode, (std::array<int, 5>{0, 1, 2, 3, 0}));
  // The last zone's end is 23:59 rather than a sixth begin time.
  EXPECT_EQ(door->TimeZones().at(3).end[4], QTime(23, 59));
  EXPECT_EQ(door->TimeZones().at(3).end[0], QTime(12, 0));  // each ends where the next begins
  // Invalid begin times are rejected with result 4.
  EXPECT_EQ(MjSetTimeZone(1, 1, 5, {QTime(), QTime(), QTime(), QTime(), QTime()}, mode), 4);
  ASSERT_EQ(MjDeleteTimeZone(1, 1, 3), 0);
  EXPECT_EQ(MjGetTimeZone(1, 1, 3, begin, mode), kv60sim::kStatusNotFound);
  EXPECT_EQ(door->TimeZones().size(), 1u);
  // Id 255 deletes every time zone, just as it does for week schemes, holiday plans and control
  // groups below. The frame for it carries FF.
  ASSERT_EQ(MjDeleteTimeZone(1, 1, 255), 0);
  EXPECT_TRUE(door->TimeZones().empty());

  ASSERT_EQ(MjSetWeekScheme(1, 1, 4, {1, 2, 3, 4, 5, 6, 7}), 0);
  std::array<int, 7> zones{};
  ASSERT_EQ(MjGetWeekScheme(1, 1, 4, zones), 0);
  EXPECT_EQ(zones, (std::array<int, 7>{1, 2, 3, 4, 5, 6, 7}));
  ASSERT_EQ(MjDeleteWeekScheme(1, 1, 255), 0);
  EXPECT_EQ(MjGetWeekScheme(1, 1, 4, zones), kv60sim::kStatusNotFound);

  ASSERT_EQ(MjSetHoliday(1, 1, 2, 10, 2024, 12, 24, 2024, 12, 26), 0);
  int y1, m1, d1, y2, m2, d2, zone;
  ASSERT_EQ(MjGetHoliday(1, 1, 2, y1, m1, d1, y2, m2, d2, zone), 0);
  EXPECT_EQ(std::vector<int>({y1, m1, d1, y2, m2, d2, zone}),
            std::vector<int>({2024, 12, 24, 2024, 12, 26, 10}));
  sim->line.AddFault(Fault::Data("022O241224202412260A"));  // a letter O in the year
  EXPECT_EQ(MjGetHoliday(1, 1, 2, y1, m1, d1, y2, m2, d2, zone), 4);
  ASSERT_EQ(MjDeleteHoliday(1, 1, 2), 0);
  EXPECT_TRUE(door->Holidays().empty());

  // Only two holidays are set. The empty places repeat the first holiday, so place 29 holds 2.
  std::array<int, 30> plan;
  plan.fill(-1);
  plan[0] = 2;
  plan[1] = 3;
  ASSERT_EQ(MjSetHolidayPlan(1, 1, 7, plan), 0);
  EXPECT_EQ(door->HolidayPlans().at(7).holidays[1], 3);
  EXPECT_EQ(door->HolidayPlans().at(7).holidays[29], 2);
  ASSERT_EQ(MjDeleteHolidayPlan(1, 1, 255), 0);
  EXPECT_TRUE(door->HolidayPlans().empty());

  // Plan 150 and the disabled flag both read back as written.
  ASSERT_EQ(MjSetControlGroup(1, 1, 3, 4, false, 150), 0);
  int week = 0, planId = 0;
  bool enabled = true;
  ASSERT_EQ(MjGetControlGroup(1, 1, 3, week, enabled, planId), 0);
  EXPECT_EQ(week, 4);
  EXPECT_FALSE(enabled);
  EXPECT_EQ(planId, 150);
  ASSERT_EQ(MjDeleteControlGroup(1, 1, 3), 0);
  EXPECT_EQ(MjGetControlGroup(1, 1, 3, week, enabled, planId), kv60sim::kStatusNotFound);
}

// Record ids go on the wire in hexadecimal: from 10 on that differs from decimal, and a read
// must ask for the record its write stored.
TEST_F(Commands, RecordIdsFromTenOnAreWrittenAndReadInHex) {
  // 10, 26 and 99 go out as 0A, 1A and 63, so an id read in decimal would ask for a different
  // record.
  for (const int id : {10, 26, 99}) {
    SCOPED_TRACE(id);
    const QString hexId = QString::asprintf("%02X", id);
    ASSERT_EQ(MjSetTimeZone(1, 1, id, kZoneBegins, {0, 1, 2, 3, 0}), 0);
    std::array<QTime, 5> begin;
    std::array<int, 5> mode;
    ASSERT_EQ(MjGetTimeZone(1, 1, id, begin, mode), 0);
    // zzzA, the device number and the length field fill ten characters. mid(10, 5) is therefore
    // the command followed by the two-digit id, for example 0221A for zone 26.
    EXPECT_EQ(LastFrame().mid(10, 5), "022" + hexId);
    EXPECT_EQ(begin, kZoneBegins);

    ASSERT_EQ(MjSetWeekScheme(1, 1, id, {id, 2, 3, 4, 5, 6, 7}), 0);
    std::array<int, 7> zones{};
    ASSERT_EQ(MjGetWeekScheme(1, 1, id, zones), 0);
    EXPECT_EQ(LastFrame().mid(10, 5), "019" + hexId);
    EXPECT_EQ(zones[0], id);

    ASSERT_EQ(MjSetHoliday(1, 1, id, id, 2024, 12, 24, 2024, 12, 26), 0);
    int y1, m1, d1, y2, m2, d2, zone;
    ASSERT_EQ(MjGetHoliday(1, 1, id, y1, m1, d1, y2, m2, d2, zone), 0);
    EXPECT_EQ(LastFrame().mid(10, 5), "016" + hexId);
    EXPECT_EQ(zone, id);
    EXPECT_EQ(d2, 26);

    ASSERT_EQ(MjSetControlGroup(1, 1, id, id, true, id), 0);
    int week = 0, plan = 0;
    bool enabled = false;
    ASSERT_EQ(MjGetControlGroup(1, 1, id, week, enabled, plan), 0);
    EXPECT_EQ(LastFrame().mid(10, 5), "013" + hexId);
    EXPECT_EQ(week, id);
    EXPECT_EQ(plan, id);
  }
  // The map is keyed by the numeric id, so 26 was stored under 26 and not under 0x26.
  EXPECT_EQ(door->TimeZones().count(26), 1u);
  EXPECT_EQ(door->ControlGroups().count(99), 1u);
}

TEST_F(Commands, PortsAreWrittenReadAndCleared) {
  // Function 17 goes out as 11 hex, as in the frame test's 0x11.
  ASSERT_EQ(MjSetInPort(1, 1, 2, 17, true, true, QTime(8, 0), QTime(23, 59)), 0);
  int func = 0;
  bool enabled = false, high = false;
  QTime begin, end;
  ASSERT_EQ(MjGetInPort(1, 1, 2, func, enabled, high, begin, end), 0);
  EXPECT_EQ(func, 17);
  EXPECT_TRUE(enabled);
  EXPECT_TRUE(high);
  EXPECT_EQ(begin, QTime(8, 0));
  EXPECT_EQ(end, QTime(23, 59));
  ASSERT_EQ(MjClearInPort(1, 1, 2), 0);
  EXPECT_EQ(MjGetInPort(1, 1, 2, func, enabled, high, begin, end), kv60sim::kStatusNotFound);

  ASSERT_EQ(MjSetOutPort(1, 1, 3, 33, 255), 0);
  int delay = 0;
  ASSERT_EQ(MjGetOutPort(1, 1, 3, func, delay), 0);
  EXPECT_EQ(func, 33);
  EXPECT_EQ(delay, 255);
  ASSERT_EQ(MjClearOutPort(1, 1, 3), 0);
  EXPECT_TRUE(door->OutPorts().empty());
}

TEST_F(Commands, DoorSetupRoundTrips) {
  QString serial, version;
  ASSERT_EQ(MjGetSerial(1, 1, serial), 0);
  EXPECT_EQ(serial, "ABC123456");
  ASSERT_EQ(MjGetVersion(1, 1, version), 0);
  EXPECT_EQ(version, kv60sim::kDefaultVersion);
  // A 66-character version reads back as 46 characters.
  door->SetVersion(QString(66, QLatin1Char('V')));  // length field 0x50
  ASSERT_EQ(MjGetVersion(1, 1, version), 0);
  EXPECT_EQ(version, QString(46, QLatin1Char('V')));

  int a = 0, b = 0;
  ASSERT_EQ(MjSetKeySensitivity(1, 1, 1, 128), 0);
  ASSERT_EQ(MjGetKeySensitivity(1, 1, a, b), 0);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 128));
  ASSERT_EQ(MjSetOpenPassword(1, 1, 0, 1), 0);
  ASSERT_EQ(MjGetOpenPassword(1, 1, a, b), 0);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1));
  ASSERT_EQ(MjSetSensorDelay(1, 1, 300), 0);
  ASSERT_EQ(MjGetSensorDelay(1, 1, a), 0);
  EXPECT_EQ(a, 300);
  ASSERT_EQ(MjSetPasswordLock(1, 1, 20, 255), 0);
  ASSERT_EQ(MjGetPasswordLock(1, 1, a, b), 0);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(20, 255));
  ASSERT_EQ(MjSetAntiPassback(1, 1, 1, 10000), 0);
  ASSERT_EQ(MjGetAntiPassback(1, 1, a, b), 0);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 10000));
  EXPECT_EQ(door->Options().antiPassbackTime, 10000);

  sim->line.AddFault(Fault::Data("XX80"));  // garbled: no setting of 0 to compare with
  ASSERT_EQ(MjGetKeySensitivity(1, 1, a, b), 4);
  // XX cannot be read, so the first value is set to 0. 80 is still decoded as 128, and the call
  // returns 4.
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 128));
}

TEST_F(Commands, SetDeviceNoIsAnsweredByTheControllerOfTheSerialNumber) {
  // A second controller, device 2, on the same line.
  kv60sim::Controller& other = sim->Add(2, "XYZ987654");
  // The wizard addresses the new number; the serial number picks the controller.
  ASSERT_EQ(MjSetDeviceNo(1, 9, 9, "XYZ987654"), 0);
  EXPECT_EQ(other.DevNo(), 9);
  EXPECT_EQ(door->DevNo(), 1);
  EXPECT_EQ(MjTestOnline(1, 9), 0);
  // Device 2 was renumbered and no longer answers, which gives 3; an unknown serial number gives 3
  // as well.
  EXPECT_EQ(MjTestOnline(1, 2), 3);
  EXPECT_EQ(MjSetDeviceNo(1, 9, 9, "NOSUCHONE"), 3);
}

TEST_F(Commands, ManyControllersShareTheLine) {
  for (int devNo : {2, 17, 255}) sim->Add(devNo);
  for (int devNo : {1, 2, 17, 255}) {
    QString serial;
    ASSERT_EQ(MjGetSerial(1, devNo, serial), 0) << devNo;
    // Added controllers get their device number padded to nine digits as serial, for example 17
    // gives 000000017.
    EXPECT_EQ(serial,
              devNo == 1 ? QString("ABC123456") : QString("%1").arg(devNo, 9, 10, QChar('0')));
  }
  ASSERT_EQ(MjSetTimeZone(1, 17, 1, kZoneBegins, {0, 0, 0, 0, 0}), 0);
  // The time zone reached only device 17; device 1 still has none.
  EXPECT_EQ(sim->line.FindController(17)->TimeZones().size(), 1u);
  EXPECT_TRUE(door->TimeZones().empty());
  // The NoAnswer fault is bound to device 2. It is used up by the one request to device 2, so that
  // device answers again on the next call.
  sim->line.AddFault(Fault::NoAnswer().For(2));
  EXPECT_EQ(MjTestOnline(1, 17), 0);  // a fault for another controller stays
  EXPECT_EQ(MjTestOnline(1, 2), 3);
  EXPECT_EQ(MjTestOnline(1, 2), 0);
}

TEST_F(Commands, APacedLineStillAnswers) {
  // With pacing on, a long reply (the version) and a short one (the record count) both still
  // arrive complete.
  sim->line.SetPacing(true);
  QString version;
  ASSERT_EQ(MjGetVersion(1, 1, version), 0);
  EXPECT_EQ(version, kv60sim::kDefaultVersion);
  int count = -1;
  ASSERT_EQ(MjGetRecordCount(1, 1, count), 0);
  EXPECT_EQ(count, 0);
}

}  // namespace
