// One small site for the access questions: time segments with every mode, a week plan, a
// holiday, a group that uses its holiday plan and one whose plan is switched off, two doors,
// and people for each case. The clock stands on Monday 2026-12-21 09:00.
//
//   segment 1 "Office":  00:00 closed, 08:00 by card, 12:00 card+password, 13:00 open, 18:00 closed
//   segment 2 "Holiday": 00:00 closed, 10:00 by card, 14:00 closed (x3)
//   segment 3 "Late":    first slot begins 06:00 (by card), 09:00:30 open, then 12:00 closed
//   segment 4 "Evening": 00:00 closed, 22:00 open (x4)
//   week plan 1: Monday to Friday Office, Saturday Late, Sunday Evening
//   holiday 1 "Christmas" 2026-12-24 .. 2026-12-26 on segment Holiday
//   group 1 "Staff" uses its plan (holiday 1); group 2 "Plain" has the same plan switched off
//   door 1 "Main" (device 3), door 2 "Store" (device 4)
//   0001 card, Staff at Main; 0002 valid until today; 0003 valid until yesterday;
//   0004 without a card; 0005 under Plain; 0006 authorised nowhere
#pragma once

#include "base/u_Function.h"
#include "core/model/StoreFixture.h"
#include "model/bll_limit.h"

class AccessFixture : public StoreFixture {
 protected:
  static QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  }

  void SetUp() override {
    StoreFixture::SetUp();
    FreezeClock(At("2026-12-21 09:00:00"));
    Zone(1, "Office", {"00:00:00", "08:00:00", "12:00:00", "13:00:00", "18:00:00"},
         {3, 1, 2, 4, 3});
    Zone(2, "Holiday", {"00:00:00", "10:00:00", "14:00:00", "15:00:00", "16:00:00"},
         {3, 1, 3, 3, 3});
    Zone(3, "Late", {"06:00:00", "09:00:30", "12:00:00", "13:00:00", "14:00:00"}, {1, 4, 3, 3, 3});
    Zone(4, "Evening", {"00:00:00", "22:00:00", "22:30:00", "23:00:00", "23:30:00"},
         {3, 4, 4, 4, 4});
    TWeekScheme week;
    week.WkSchemeId = 1;
    week.WkSchemeName = QStringLiteral("Workweek");
    week.Wk = {1, 1, 1, 1, 1, 3, 4};
    ASSERT_TRUE(TWeekSchemeOp().Add(week));
    THoliday christmas;
    christmas.HolidayId = 1;
    christmas.HolidayName = QStringLiteral("Christmas");
    christmas.HolidayBgn = QDate(2026, 12, 24).startOfDay();
    christmas.HolidayEnd = QDate(2026, 12, 26).startOfDay();
    christmas.ZoneId = 2;
    ASSERT_TRUE(THolidayOp().Add(christmas));
    Group(1, "Staff", true);
    Group(2, "Plain", false);
    AddDoor(1, 3, QStringLiteral("Main"));
    AddDoor(2, 4, QStringLiteral("Store"));
    AddReg(AddUser("0001", "00012345"), 1, 1);
    AddReg(AddUser("0002", "00022345", "2026-12-21"), 1, 1);
    AddReg(AddUser("0003", "00032345", "2026-12-20"), 1, 1);
    AddReg(AddUser("0004"), 1, 1);
    AddReg(AddUser("0005", "00052345"), 1, 2);
    AddUser("0006", "00062345");
  }

  void Zone(int id, const char* name, const QStringList& begins, const QList<int>& modes) {
    TTimeZone zone;
    zone.ZoneId = id;
    zone.ZoneName = QString::fromLatin1(name);
    for (int i = 0; i < 5; ++i)
      zone.Slots[i] = {begins[i], i < 4 ? begins[i + 1] : QStringLiteral("23:59:59"), modes[i]};
    ASSERT_TRUE(TTimeZoneOp().Add(zone));
  }

  // A group on week plan 1 whose own holiday plan holds Christmas; `used` switches it on.
  void Group(int id, const char* name, bool used) {
    TControlGroup group;
    group.CGrpId = id;
    group.CGroupName = QString::fromLatin1(name);
    group.WkSchemeId = 1;
    group.HolidayPlanId = id;
    group.HldPlanEnabled = used ? QStringLiteral("1") : QStringLiteral("0");
    THolidayIds holidays = NoHolidays();
    holidays[0] = 1;
    ASSERT_TRUE(TControlGroupOp().AddWithHolidays(group, holidays));
    if (!used) {  // a plan kept while switched off, as a group edited elsewhere may have it
      THolidayPlan plan;
      plan.HolidayPlanId = id;
      plan.HolidayPlanName = group.CGroupName;
      plan.HolidayId = holidays;
      ASSERT_TRUE(THolidayPlanOp().Add(plan));
    }
  }
};
