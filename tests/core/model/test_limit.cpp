// The time-rule stores on the delivered database.
#include <gtest/gtest.h>

#include <QLocale>
#include <functional>

#include "model/bll_limit.h"
#include "support/TestInstall.h"

namespace {

// One store per kind, with what a test needs to put rows into its table directly.
struct TKind {
  const char* name;
  std::function<std::unique_ptr<TControlParamOp>()> make;
  const char* table;
  const char* idColumn;
  const char* nameColumn;
};

const TKind kKinds[] = {
    {"TimeZone", [] { return std::make_unique<TTimeZoneOp>(); }, "TimeZone", "ZoneId", "ZoneName"},
    {"WeekScheme", [] { return std::make_unique<TWeekSchemeOp>(); }, "WeekScheme", "WkSchemeId",
     "WkSchemeName"},
    {"Holiday", [] { return std::make_unique<THolidayOp>(); }, "Holiday", "HolidayId",
     "HolidayName"},
    {"HolidayPlan", [] { return std::make_unique<THolidayPlanOp>(); }, "HolidayPlan",
     "HolidayPlanId", "HolidayPlanName"},
    {"ControlGroup", [] { return std::make_unique<TControlGroupOp>(); }, "ControlGroup", "CGrpId",
     "CGroupName"},
};

// Writes one row per id straight into the kind's table, bypassing the store's Add and its checks,
// so that ids such as 0 or 99 can be placed freely. For id 7 on TimeZone the statement is "insert
// into TimeZone(ZoneId, ZoneName) values(7, 'r7')": the first arg fills %1 to %3, and the second
// fills both occurrences of %4.
void InsertIds(const TKind& kind, const QList<int>& ids) {
  // A single transaction wraps all the inserts, so a 99-row case commits once rather than once per
  // row.
  BeginTrans();
  for (int id : ids) {
    ExecSQL(QString("insert into %1(%2, %3) values(%4, 'r%4')")
                .arg(kind.table, kind.idColumn, kind.nameColumn)
                .arg(id));
  }
  CommitTrans();
}

// Both ends are inclusive, so Range(1, 5) gives 1,2,3,4,5; when from is above to the list is
// empty.
QList<int> Range(int from, int to) {
  QList<int> ids;
  for (int i = from; i <= to; ++i) ids << i;
  return ids;
}

// Builds five chained slots, each ending where the next begins. The flow i % 4 + 1 gives 1,2,3,4,1
// for i = 0..4, which is why the expected insert ends with Flow5 1 and Slots[3].Flow reads back as
// 4.
TTimeZone Zone(int id, const QString& name) {
  TTimeZone zone;
  zone.ZoneId = id;
  zone.ZoneName = name;
  // Six boundaries make five slots: slot i runs from bounds[i] to bounds[i + 1].
  const char* bounds[] = {"00:00:00", "08:00:00", "12:00:00", "13:30:00", "18:00:00", "23:59:59"};
  for (int i = 0; i < 5; ++i) zone.Slots[i] = {bounds[i], bounds[i + 1], i % 4 + 1};
  return zone;
}

// Both ends are set at midnight; the round-trip test expects the table to hold only the date part,
// "2025-01-01".
THoliday Holiday(int id, const QString& name, QDate begin, QDate end, int zone) {
  THoliday holiday;
  holiday.HolidayId = id;
  holiday.HolidayName = name;
  holiday.HolidayBgn = QDateTime(begin, QTime(0, 0));
  holiday.HolidayEnd = QDateTime(end, QTime(0, 0));
  holiday.ZoneId = zone;
  return holiday;
}

// With holidays, the plan id equals the group id and the flag is "1"; without them, the plan is 0
// and the flag "0". Group 5 with holidays therefore reads back as "51" when plan id and flag are
// concatenated.
TControlGroup Group(int id, const QString& name, int week, bool holidays) {
  TControlGroup group;
  group.CGrpId = id;
  group.CGroupName = name;
  group.WkSchemeId = week;
  group.HolidayPlanId = holidays ? id : 0;
  group.HldPlanEnabled = holidays ? "1" : "0";
  return group;
}

}  // namespace

class TimeRules : public FreshInstall {};

TEST_F(TimeRules, NewIdGrowsToNinetySevenThenFillsGapsAndReportsFull) {
  struct Case {
    const char* what;
    QList<int> ids;
    int expected;
  };
  const Case cases[] = {
      {"empty table", {}, 1},
      {"ids 1..5", Range(1, 5), 6},
      {"gaps below 97 are not filled", {3, 50}, 51},
      {"ids 1..96", Range(1, 96), 97},
      {"ids 1..97", Range(1, 97), 98},
      {"ids 1..98", Range(1, 98), 99},
      {"ids 1..99: full", Range(1, 99), -1},
      {"1..10 and 12..98", Range(1, 10) + Range(12, 98), 11},
      {"97 rows, largest 99", Range(1, 96) + QList<int>{99}, 97},
      {"a stray id 0 is not a gap", QList<int>{0} + Range(1, 97), 98},
  };
  // Every case runs against each of the five stores, so all kinds must share the same id rule.
  for (const TKind& kind : kKinds) {
    for (const Case& c : cases) {
      // The table is emptied before each case so rows do not pile up across cases, and make()
      // gives a fresh store for each NewId call.
      ExecSQL(QString("delete from %1").arg(kind.table));
      InsertIds(kind, c.ids);
      EXPECT_EQ(kind.make()->NewId(), c.expected) << kind.name << ": " << c.what;
    }
  }
}

TEST_F(TimeRules, RecordsRoundTripWithQuotesInNames) {
  TTimeZoneOp zones;
  TWeekSchemeOp weeks;
  THolidayOp holidays;
  THolidayPlanOp plans;

  const TTimeZone zone = Zone(3, "Night's shift");
  ASSERT_TRUE(zones.Add(zone));
  // LastStatement exposes the SQL text that was run; the apostrophe in the name appears doubled
  // inside the literal.
  EXPECT_EQ(zones.LastStatement(),
            "insert into TimeZone(ZoneId,ZoneName,Bgn1,End1,Flow1,Bgn2,End2,Flow2,Bgn3,End3,Flow3,"
            "Bgn4,end4,Flow4,Bgn5,End5,Flow5) values(3,'Night''s shift','00:00:00','08:00:00',1,"
            "'08:00:00','12:00:00',2,'12:00:00','13:30:00',3,'13:30:00','18:00:00',4,'18:00:00',"
            "'23:59:59',1)");
  TTimeZone read;
  // This overload of GetById fills the record and returns success; the one-argument overload used
  // below returns a pointer instead.
  ASSERT_TRUE(zones.GetById("3", read));
  EXPECT_EQ(read.ZoneName, "Night's shift");
  EXPECT_EQ(read.Slots[2].Bgn, "12:00:00");
  EXPECT_EQ(read.Slots[3].Flow, 4);
  // Reading a record sets its kind tag, which the stores check on writes.
  EXPECT_EQ(read.ParamKind, pkTimeZone);

  TWeekScheme week;
  week.WkSchemeId = 2;
  week.WkSchemeName = QString::fromUtf8("工作周");
  // Seven places map to columns Wk0..Wk6. The in-use test shows each value is a time-segment id:
  // Wk3=7 makes segment 7 in use.
  week.Wk = {3, 3, 3, 3, 3, 0, 0};
  ASSERT_TRUE(weeks.Add(week));
  week.Wk[6] = 3;
  // Update rewrites the name and all seven day columns, as the expected statement shows.
  ASSERT_TRUE(weeks.Update(week));
  EXPECT_EQ(weeks.LastStatement(),
            QString::fromUtf8("update WeekScheme set WkSchemeName='工作周',Wk0=3,Wk1=3,Wk2=3,"
                              "Wk3=3,Wk4=3,Wk5=0,Wk6=3 where WkSchemeId=2"));
  std::vector<TWeekScheme> allWeeks;
  weeks.GetAll(allWeeks);
  ASSERT_EQ(allWeeks.size(), 1u);
  EXPECT_EQ(allWeeks[0].Wk, (std::array<int, 7>{3, 3, 3, 3, 3, 0, 3}));

  ASSERT_TRUE(holidays.Add(Holiday(5, "New Year's Day", {2025, 1, 1}, {2025, 1, 2}, 3)));
  // The two date columns are joined in SQL, which shows they are stored as date-only text.
  EXPECT_EQ(Scalar("select HolidayBgn || '/' || HolidayEnd from Holiday where HolidayId=5"),
            "2025-01-01/2025-01-02");
  THoliday day;
  ASSERT_TRUE(holidays.GetById("5", day));
  EXPECT_EQ(day.HolidayEnd.date(), QDate(2025, 1, 2));

  THolidayPlan plan;
  plan.HolidayPlanId = 7;
  plan.HolidayPlanName = "Plan";
  // A plan has thirty places, 0..29; places left unset read back as -1.
  plan.HolidayId[0] = 5;
  ASSERT_TRUE(plans.Add(plan));
  TControlParamList all;
  plans.GetAll(all);
  ASSERT_EQ(all.size(), 1u);
  // GetAll fills a list of base-class pointers, so a reference dynamic_cast is needed to reach the
  // plan's fields. It throws std::bad_cast if the stored kind differs.
  const auto& storedPlan = dynamic_cast<const THolidayPlan&>(*all[0]);
  EXPECT_EQ(storedPlan.HolidayId[0], 5);
  EXPECT_EQ(storedPlan.HolidayId[29], -1);

  // Names are found unchanged, apostrophes and all; the record itself is left out.
  EXPECT_TRUE(zones.NameExists("Night's shift", 4));
  // The second argument is the id of the record being edited: that record is excluded, so its own
  // name does not count as a clash.
  EXPECT_FALSE(zones.NameExists("Night's shift", 3));
  EXPECT_TRUE(holidays.NameExists("New Year's Day", 0));
  EXPECT_EQ(zones.GetName(3), "Night's shift");
  // An unknown id gives an empty name rather than failing.
  EXPECT_EQ(zones.GetName(42), "");
  EXPECT_EQ(zones.GetById("42"), nullptr);
  EXPECT_EQ(zones.GetById("3 or 1=1"), nullptr);  // not a number: nothing is run
  // A non-numeric id makes Delete return false, and the row count that follows shows nothing was
  // removed.
  EXPECT_FALSE(zones.Delete("3; delete from TimeZone"));
  EXPECT_EQ(Scalar("select count(*) from TimeZone"), "1");
  EXPECT_TRUE(zones.Delete("3"));
  EXPECT_EQ(Scalar("select count(*) from TimeZone"), "0");
}

TEST_F(TimeRules, ValidityRulesOfEachKind) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TControlParam>()> record;
    bool valid;
  };
  // Each helper returns a factory rather than a record, so every call to record() builds a fresh
  // object from Zone or Group with one change applied.
  auto zone = [](std::function<void(TTimeZone&)> change) {
    return [change] {
      auto z = std::make_unique<TTimeZone>(Zone(1, "Day"));
      change(*z);
      return z;
    };
  };
  auto holiday = [](QDate begin, QDate end) {
    return [begin, end] { return std::make_unique<THoliday>(Holiday(1, "H", begin, end, 1)); };
  };
  auto group = [](std::function<void(TControlGroup&)> change) {
    return [change] {
      auto g = std::make_unique<TControlGroup>(Group(1, "G", 1, false));
      change(*g);
      return g;
    };
  };
  // Taken together, the cases fix these ranges: flows 1..4, ids below 100, names of 1 to 30
  // characters (30 non-ASCII characters pass), times of at most 8 characters, a holiday may begin
  // and end on the same day, and a group flag of "x" is refused.
  const Case cases[] = {
      {"time segment as made", zone([](TTimeZone&) {}), true},
      {"flow 0", zone([](TTimeZone& z) { z.Slots[2].Flow = 0; }), false},
      {"flow 5", zone([](TTimeZone& z) { z.Slots[4].Flow = 5; }), false},
      {"id 100", zone([](TTimeZone& z) { z.ZoneId = 100; }), false},
      {"empty name", zone([](TTimeZone& z) { z.ZoneName = ""; }), false},
      {"30 characters", zone([](TTimeZone& z) { z.ZoneName = QString(30, QChar(0x65e5)); }), true},
      {"31 characters", zone([](TTimeZone& z) { z.ZoneName = QString(31, 'x'); }), false},
      {"a time of 9 characters", zone([](TTimeZone& z) { z.Slots[0].End = "08:00:000"; }), false},
      {"holiday of one day", holiday({2024, 5, 1}, {2024, 5, 1}), true},
      {"holiday ending before it begins", holiday({2024, 5, 2}, {2024, 5, 1}), false},
      {"group without holidays", group([](TControlGroup&) {}), true},
      {"group flag 'x'", group([](TControlGroup& g) { g.HldPlanEnabled = "x"; }), false},
      {"group week plan 100", group([](TControlGroup& g) { g.WkSchemeId = 100; }), false},
      {"plan id -1",
       [] {
         // A default-constructed plan has every place at -1; the case expects id -1 to be
         // accepted.
         auto p = std::make_unique<THolidayPlan>();
         p->HolidayPlanId = -1;
         p->HolidayPlanName = "P";
         return p;
       },
       true},
      {"plan place -2",
       [] {
         auto p = std::make_unique<THolidayPlan>();
         p->HolidayPlanName = "P";
         // -1 marks an empty place, and -2 in any place makes the plan invalid.
         p->HolidayId[3] = -2;
         return p;
       },
       false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.record()->IsValid(), c.valid) << c.what;

  // The virtual constructor makes a record of the same kind.
  for (const Case& c : cases) {
    const auto original = c.record();
    // Create is expected to build a new record carrying the same kind tag as the record it is
    // called on.
    EXPECT_EQ(original->Create()->ParamKind, original->ParamKind) << c.what;
  }
}

TEST_F(TimeRules, WrongKindOrInvalidRecordsAreNotWritten) {
  TTimeZoneOp zones;
  TWeekSchemeOp weeks;
  TTimeZone bad = Zone(1, "Bad");
  bad.Slots[0].Flow = 0;
  EXPECT_FALSE(zones.Add(bad));
  EXPECT_FALSE(zones.Update(bad));
  // A record of another kind handed to a store is refused.
  EXPECT_FALSE(weeks.Add(Zone(1, "Zone given to the week store")));
  TTimeZone relabelled = Zone(1, "Relabelled");
  // Even a real TTimeZone is refused once its kind tag no longer says time segment.
  relabelled.ParamKind = pkWeekScheme;
  EXPECT_FALSE(zones.Add(relabelled));
  // Control groups are saved with their holidays only.
  TControlGroupOp groups;
  // Plain Add on the group store returns false; groups are written only through AddWithHolidays.
  EXPECT_FALSE(groups.Add(Group(1, "G", 1, false)));
  for (const char* table : {"TimeZone", "WeekScheme", "ControlGroup"}) {
    EXPECT_EQ(Scalar(QString("select count(*) from %1").arg(table)), "0") << table;
  }
}

TEST_F(TimeRules, EmptyHolidayPlansAreNotStored) {
  THolidayPlanOp plans;
  THolidayPlan plan;
  plan.HolidayPlanId = 4;
  plan.HolidayPlanName = "Empty";
  EXPECT_TRUE(plans.Add(plan));  // all thirty places -1: nothing written
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");

  // A single used place, even the last one, makes the plan worth storing.
  plan.HolidayId[29] = 8;
  ASSERT_TRUE(plans.Add(plan));
  EXPECT_EQ(Scalar("select HolidayId29 from HolidayPlan where HolidayPlanId=4"), "8");

  plan.HolidayId[29] = -1;
  EXPECT_TRUE(plans.Update(plan));  // emptied: the row goes
  // Updating an emptied plan runs a delete of its row instead of an update.
  EXPECT_EQ(plans.LastStatement(), "delete from HolidayPlan  where HolidayPlanId=4");
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");

  // Ids that merely add up to -30 are no empty plan: they are invalid and nothing changes.
  plan.HolidayId[29] = 8;
  ASSERT_TRUE(plans.Add(plan));
  // Here 28 places hold -1, one holds -2 and one holds 0, giving a sum of -28 - 2 + 0 = -30, the
  // same as thirty -1s. The -2 makes the plan invalid, so Update refuses it.
  plan.HolidayId[0] = -2;
  plan.HolidayId[29] = 0;
  EXPECT_FALSE(plans.Update(plan));
  // The refused update left the stored row untouched.
  EXPECT_EQ(Scalar("select HolidayId29 from HolidayPlan where HolidayPlanId=4"), "8");
}

TEST_F(TimeRules, InUseRules) {
  // Each link is seeded once: week 1 uses segment 7 on Wk3, holiday 1 uses segment 9, plan 2 lists
  // holiday 11 in HolidayId24 (its 25th place), group 2 uses week 1 and plan 2, and a RegUser row
  // uses group 2. Holiday 11 has no Holiday row, so being named in a plan is enough for it to
  // count as in use.
  ExecSQL(
      "insert into WeekScheme(WkSchemeId,WkSchemeName,Wk0,Wk1,Wk2,Wk3,Wk4,Wk5,Wk6) "
      "values(1,'W',0,0,0,7,0,0,0);"
      "insert into Holiday(HolidayId,HolidayName,HolidayBgn,HolidayEnd,ZoneId) "
      "values(1,'H','2024-01-01','2024-01-01',9);"
      "insert into HolidayPlan(HolidayPlanId,HolidayPlanName,HolidayId24) values(2,'P',11);"
      "insert into ControlGroup(CGrpId,CGroupName,WkSchemeId,HolidayPlanId,HldPlanEnabled) "
      "values(2,'G',1,2,'1');"
      "insert into RegUser(RecordId,UKey,DId,CGrpId) values(1,1,1,2);");
  struct Case {
    const char* what;
    std::function<bool()> inUse;
    bool expected;
  };
  TTimeZoneOp zones;
  TWeekSchemeOp weeks;
  THolidayOp holidays;
  THolidayPlanOp plans;
  TControlGroupOp groups;
  const Case cases[] = {
      {"segment of a week plan's Thursday", [&] { return zones.IsInUse(7); }, true},
      {"segment used only by a holiday", [&] { return zones.IsInUse(9); }, true},
      {"segment nobody uses", [&] { return zones.IsInUse(1); }, false},
      {"week plan of a control group", [&] { return weeks.IsInUse(1); }, true},
      {"week plan nobody uses", [&] { return weeks.IsInUse(2); }, false},
      {"holiday in the 25th place of a plan", [&] { return holidays.IsInUse(11); }, true},
      {"holiday in no plan", [&] { return holidays.IsInUse(1); }, false},
      {"plan of a control group", [&] { return plans.IsInUse(2); }, true},
      {"plan nobody uses", [&] { return plans.IsInUse(3); }, false},
      {"group of an authorisation", [&] { return groups.IsInUse(2); }, true},
      {"group nobody uses", [&] { return groups.IsInUse(3); }, false},
  };
  // Each true case follows exactly one link from the seeded rows; each false case uses an id that
  // no row references.
  for (const Case& c : cases) EXPECT_EQ(c.inUse(), c.expected) << c.what;
}

TEST_F(TimeRules, ControlGroupWithAndWithoutHolidays) {
  TControlGroupOp groups;
  // NoHolidays gives thirty -1 places; two are then filled.
  THolidayIds two = NoHolidays();
  two[0] = 3;
  two[1] = 6;
  // The plan row is written with the group's id and the group's name.
  ASSERT_TRUE(groups.AddWithHolidays(Group(5, "Staff's group", 1, true), two));
  QString ids;
  // This builds ",HolidayId0,...,HolidayId29". The replace turns each comma into "||','||", so the
  // query joins the name and all thirty places into one string, for example "Staff's
  // group,3,6,-1,...", where -1 repeats 28 times.
  for (int i = 0; i < 30; ++i) ids += QString(",HolidayId%1").arg(i);
  EXPECT_EQ(Scalar("select HolidayPlanName" + ids.replace(",", "||','||") +
                   " from HolidayPlan where HolidayPlanId=5"),
            "Staff's group,3,6" + QString(",-1").repeated(28));
  EXPECT_EQ(Scalar("select HolidayPlanId||HldPlanEnabled from ControlGroup where CGrpId=5"), "51");

  // Renamed with holidays: the plan takes the new name.
  ASSERT_TRUE(groups.UpdateWithHolidays(Group(5, "Staff", 1, true), two));
  EXPECT_EQ(Scalar("select HolidayPlanName from HolidayPlan where HolidayPlanId=5"), "Staff");

  // Saved without holidays: the plan row goes, the group keeps plan 0 and flag "0".
  ASSERT_TRUE(groups.UpdateWithHolidays(Group(5, "Staff", 1, false), NoHolidays()));
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");
  TControlGroup stored;
  ASSERT_TRUE(groups.GetById("5", stored));
  EXPECT_EQ(stored.HolidayPlanId, 0);
  EXPECT_EQ(stored.HldPlanEnabled, "0");

  // A group added without holidays writes no plan even when ids are given.
  ASSERT_TRUE(groups.AddWithHolidays(Group(6, "Visitors", 1, false), two));
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");

  // Holidays again, then delete: both rows go.
  ASSERT_TRUE(groups.UpdateWithHolidays(Group(6, "Visitors", 1, true), two));
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan where HolidayPlanId=6"), "1");
  // Deleting the group also deletes its plan; group 5 remains, so ControlGroup still holds one
  // row.
  EXPECT_TRUE(groups.Delete("6"));
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");
  EXPECT_EQ(Scalar("select count(*) from ControlGroup"), "1");
  // None of the group operations leaves a transaction open.
  EXPECT_FALSE(InTrans());
}

TEST_F(TimeRules, ControlGroupOperationsRollBackWhatTheyBegan) {
  TControlGroupOp groups;
  THolidayIds one = NoHolidays();
  one[0] = 3;
  // A group added without holidays writes no plan row, so the next failure can be seen by the plan
  // count returning to 0.
  ASSERT_TRUE(groups.AddWithHolidays(Group(1, "One", 1, false), one));

  // The insert fails (the id exists): the plan written before it is rolled back.
  EXPECT_THROW(groups.AddWithHolidays(Group(1, "Again", 1, true), one), EDatabaseError);
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");

  // The triggers abort any update or delete on ControlGroup, forcing a database error after the
  // plan has already been written.
  ExecSQL(
      "create trigger refuse_update before update on ControlGroup "
      "begin select raise(abort, 'refused'); end;"
      "create trigger refuse_delete before delete on ControlGroup "
      "begin select raise(abort, 'refused'); end;");
  // The plan written before the refused update is rolled back, leaving the plan count at 0.
  EXPECT_THROW(groups.UpdateWithHolidays(Group(1, "One", 1, true), one), EDatabaseError);
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "0");

  ExecSQL("drop trigger refuse_update");
  ASSERT_TRUE(groups.UpdateWithHolidays(Group(1, "One", 1, true), one));
  // The group delete is refused by the remaining trigger; the plan delete made before it is
  // undone, so the count goes back to 1.
  EXPECT_THROW(groups.Delete("1"), EDatabaseError);
  EXPECT_FALSE(InTrans());
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "1");  // the plan is back

  // Inside a transaction the caller holds, the caller decides.
  ExecSQL("drop trigger refuse_delete");
  // When the caller already holds a transaction, Delete neither commits nor ends it; the caller's
  // rollback undoes both the group row and the plan row.
  BeginTrans();
  ASSERT_TRUE(groups.Delete("1"));
  EXPECT_TRUE(InTrans());
  RollbackTrans();
  EXPECT_EQ(Scalar("select count(*) from ControlGroup"), "1");
  EXPECT_EQ(Scalar("select count(*) from HolidayPlan"), "1");
}

TEST_F(TimeRules, HolidayRowsForThePage) {
  TTimeZoneOp zones;
  ASSERT_TRUE(zones.Add(Zone(4, "Late")));
  THolidayOp holidays;
  ASSERT_TRUE(holidays.Add(Holiday(9, "May Day", {2024, 5, 1}, {2024, 5, 2}, 4)));
  // The date cells follow the system locale's short format, so the expected text is built the same
  // way and does not depend on the machine.
  const QLocale locale = QLocale::system();
  const QString begin = locale.toString(QDate(2024, 5, 1), QLocale::ShortFormat);
  const QString end = locale.toString(QDate(2024, 5, 2), QLocale::ShortFormat);

  int row = 0;
  QStringList cells;
  // With true, the name is the first cell. The zone is shown by its name, "Late", taken from
  // segment 4, and the holiday id comes last. The row counter advances by one.
  ASSERT_TRUE(holidays.AddHolidayRow(true, 9, cells, row));
  EXPECT_EQ(row, 1);
  EXPECT_EQ(cells, QStringList({"May Day", begin, end, "Late", "9"}));
  // With false, the name is left out and the other four cells are the same.
  ASSERT_TRUE(holidays.AddHolidayRow(false, 9, cells, row));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(cells, QStringList({begin, end, "Late", "9"}));
  // An unknown holiday id returns false and leaves both the row counter and the cells as they
  // were.
  EXPECT_FALSE(holidays.AddHolidayRow(true, 10, cells, row));
  EXPECT_EQ(row, 2);
  EXPECT_EQ(cells, QStringList({begin, end, "Late", "9"}));
}
