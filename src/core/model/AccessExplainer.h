// The access explainer: what the stored authorisations and time rules say about one person at
// one door at one moment, and the chain of rules that leads there. It evaluates the rules the
// way a controller runs them once synchronised: a slot lasts from its begin (to the minute)
// until the next slot begins, the last one until midnight; a day that a holiday of the group's
// holiday plan covers takes the holiday's time segment, when the group uses its plan. The
// command-line tool, the user card, the door view, the record report and the week picture all
// ask this one function, so that they never disagree.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <map>
#include <optional>
#include <vector>

#include "model/m_ControlGroup.h"
#include "model/m_Door.h"
#include "model/m_Holiday.h"
#include "model/m_HolidayPlan.h"
#include "model/m_RegUser.h"
#include "model/m_TimeZone.h"
#include "model/m_UserInfo.h"
#include "model/m_WeekScheme.h"

enum class TAccessVerdict {
  ByCard,
  ByCardAndPassword,
  Open,           // the door stands open
  Closed,         // the door stays shut for this person now
  NotAuthorised,  // no authorisation at this door
  Expired,        // the person's validity ended before the day
  NoCard,         // the mode asks for a card and the person has none
};

// The answer's first line, translated ("by card", "denied: expired", ...).
QString VerdictText(TAccessVerdict verdict);
// By card, by card and password, or open.
bool CanPass(TAccessVerdict verdict);

// One stretch of a day under a time segment: [Begin, End) in seconds from midnight.
struct TSlotSpan {
  int Slot = 0;  // 1..5
  int Begin = 0;
  int End = 0;   // 86400: until midnight
  int Mode = 0;  // 1 by card, 2 by card and password, 3 closed, 4 open
};

// The stretches of a day as the controller runs the segment: each slot from its begin, cut to
// the minute, until the next slot that has a begin; the last until midnight. A slot whose begin
// is unreadable or not after the previous begin covers nothing; before the first begin no slot
// applies.
std::vector<TSlotSpan> DaySpans(const TTimeZone& zone);
// The stretch that covers `time`; Slot 0 when none does.
TSlotSpan SlotAt(const TTimeZone& zone, const QTime& time);
// The short name of a weekday, 0 Monday .. 6 Sunday (translated).
QString WeekdayName(int weekday);

// Which time segment applies on one day for one control group, and why.
struct TDayRule {
  bool GroupFound = false;
  TControlGroup Group;
  int Weekday = 0;  // 0 Monday .. 6 Sunday
  bool WeekPlanFound = false;
  TWeekScheme WeekPlan;
  bool PlanInUse = false;           // the group uses its holiday plan
  std::optional<THoliday> Holiday;  // the holiday that gives the day its segment
  // A holiday of the group's plan on this day that does not count because the plan is off.
  std::optional<THoliday> IgnoredHoliday;
  int ZoneId = 0;                 // the segment that applies; 0 when none
  std::optional<TTimeZone> Zone;  // that segment, when it exists
};

// Every time rule of the database, read once; the rules of ids the controllers never receive
// (above 99) are left out.
class TAccessRules {
 public:
  static TAccessRules Load();

  TDayRule DayRule(int controlGroupId, const QDate& date) const;
  // The seven days, Monday first, of the week that holds `date`.
  std::array<TDayRule, 7> WeekRules(int controlGroupId, const QDate& date) const;
  // The holidays of the group's plan that touch [from, to], in plan order; none when the
  // group does not use its plan.
  std::vector<THoliday> HolidaysBetween(int controlGroupId, const QDate& from,
                                        const QDate& to) const;

  std::map<int, TTimeZone> Zones;
  std::map<int, TWeekScheme> WeekPlans;
  std::map<int, THoliday> Holidays;
  std::map<int, THolidayPlan> HolidayPlans;
  std::map<int, TControlGroup> Groups;

 private:
  std::vector<THoliday> PlanHolidays(const TControlGroup& group) const;
};

// The person asked about: the user, the door, and the authorisation there (none: not
// authorised).
struct TAccessPerson {
  TUserInfo User;
  TDoor Door;
  std::optional<TRegUser> Reg;
};

struct TAccessAnswer {
  TAccessVerdict Verdict = TAccessVerdict::NotAuthorised;
  TAccessPerson Person;
  QDateTime At;
  TDayRule Day;    // filled when authorised
  TSlotSpan Slot;  // Slot 0: no slot applies (or not authorised)

  // The first line and the chain after it, translated, one line each.
  QStringList Lines() const;
};

// The answer for the person at the moment, from the rules alone.
TAccessAnswer Explain(const TAccessRules& rules, const TAccessPerson& person, const QDateTime& at);

// The user with this certificate ID ("42" also finds "0042").
std::optional<TUserInfo> FindUserByUid(const QString& uid);
// The door of this device number.
std::optional<TDoor> FindDoorByDevice(int deviceId);

// The explainer over the stored records: reads the rules once, then answers any number of
// questions.
class TAccessExplainer {
 public:
  TAccessExplainer() : rules(TAccessRules::Load()) {}

  const TAccessRules& Rules() const { return rules; }
  // The user at the door, the authorisation looked up.
  TAccessAnswer Explain(const TUserInfo& user, const TDoor& door, const QDateTime& at);
  // Every authorised person who can pass the door at the moment, ordered by UID.
  std::vector<TAccessAnswer> Who(const TDoor& door, const QDateTime& at);

 private:
  TAccessRules rules;
};

// A user whose validity ends soon or has ended, with the doors that still matter.
struct TExpiringUser {
  TUserInfo User;
  bool Expired = false;  // the validity ended before today
  struct TDoorEntry {
    TRegUser Reg;            // DName, DeviceId, CGroupName filled
    bool StillHeld = false;  // expired, and no removal from the controller confirmed since
    bool Pending = false;    // its removal is queued, not confirmed yet
  };
  std::vector<TDoorEntry> Doors;
  bool StillHeld() const;
};

// Users whose validity ends within `days` days from today (today included), with their doors;
// before them, expired users whose entries may still be on a controller (no removal confirmed
// after their last valid day). Each part ordered by the last valid day, then UID.
std::vector<TExpiringUser> ExpiringUsers(int days);
