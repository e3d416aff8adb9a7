/*
 * Works out from the stored authorisations and time rules whether a person can pass a door at a
 * moment, and spells out the chain of rules behind that verdict. TAccessRules::Load reads time
 * segments, week plans, holidays, holiday plans and control groups into maps keyed by id. DayRule
 * picks a day's segment from the group's week plan, or from a covering holiday when the group uses
 * its holiday plan. Explain combines that segment with the slot at the time of day, the person's
 * validity and their card to reach a verdict, and TAccessAnswer::Lines turns the answer into
 * translated text. TAccessExplainer keeps one loaded rule set and answers per user (Explain) or
 * per door (Who), while ExpiringUsers lists users near or past their last valid day.
 */
#include "model/AccessExplainer.h"

#include <algorithm>

#include "base/Translation.h"
#include "base/u_Function.h"
#include "model/bll_RegUser.h"
#include "model/bll_Revocation.h"
#include "model/bll_User.h"
#include "model/bll_door.h"
#include "model/bll_limit.h"

namespace {

constexpr int kSecondsPerDay = 24 * 3600;
constexpr int kLargestSentId = 99;  // records with larger ids never reach a controller

// The begin of a slot as the controller holds it (hours and minutes), in seconds; -1 when the
// text is no time of day.
int BeginSeconds(const QString& text) {
  QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
  if (!time.isValid()) time = QTime::fromString(text, QStringLiteral("HH:mm"));
  // Seconds are dropped, so "08:30:45" gives 8*3600 + 30*60 = 30600, the same as "08:30"; text
  // that neither format reads gives -1, which DaySpans skips.
  return time.isValid() ? time.hour() * 3600 + time.minute() * 60 : -1;
}

// Any seconds are discarded. 86400, the End of a day's last span, formats as "24:00", so the last
// slot shows as running until midnight.
QString ClockText(int seconds) {
  return QStringLiteral("%1:%2")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
}

QString ModeCaption(int mode) {
  QString caption;
  DoorModeText(mode, caption);
  return caption;
}

// Compares dates only, so the times of day on the holiday's begin and end are ignored. The ranges
// overlap when each starts no later than the other ends; with from == to, this asks whether the
// holiday covers that one day.
bool Covers(const THoliday& holiday, const QDate& from, const QDate& to) {
  return holiday.HolidayBgn.date() <= to && holiday.HolidayEnd.date() >= from;
}

// Reads every record of the store and keys it by the member that `id` points to. Ids below 0 or
// above kLargestSentId are dropped. With duplicate ids, emplace keeps the first record and ignores
// the later ones.
template <class TRecord, class TStore>
std::map<int, TRecord> LoadAll(TStore store, int TRecord::*id) {
  std::vector<TRecord> records;
  store.GetAll(records);
  std::map<int, TRecord> byId;
  for (TRecord& record : records)
    if (record.*id >= 0 && record.*id <= kLargestSentId) byId.emplace(record.*id, record);
  return byId;
}

// Returns a pointer into the map, or null; it stays valid only while the map is left unchanged.
template <class TMap>
const typename TMap::mapped_type* Find(const TMap& map, int id) {
  const auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

// Only the first ten characters are parsed, so a time after the date is ignored. Any other text
// gives an invalid date, which Explain treats as expired and ExpiringUsers skips.
QDate ValidUntil(const TUserInfo& user) {
  return QDate::fromString(user.UInvalidate.left(10), QStringLiteral("yyyy-MM-dd"));
}

// Builds a user from the user fields carried on an authorisation row, so Who needs no separate
// user lookup; fields not copied keep their defaults.
TUserInfo UserOf(const TRegUser& reg) {
  TUserInfo user;
  user.UKey = reg.UKey;
  user.UID = reg.UID;
  user.UName = reg.UName;
  user.UCard = reg.UCard;
  user.UPSW = reg.UPSW;
  user.UInvalidate = reg.UInvalidate;
  return user;
}

}  // namespace

QString VerdictText(TAccessVerdict verdict) {
  switch (verdict) {
    case TAccessVerdict::ByCard:
      return _("by card");
    case TAccessVerdict::ByCardAndPassword:
      return _("by card and password");
    case TAccessVerdict::Open:
      return _("open");
    case TAccessVerdict::Closed:
      return _("closed");
    case TAccessVerdict::NotAuthorised:
      return _("denied: not authorised");
    case TAccessVerdict::Expired:
      return _("denied: expired");
    case TAccessVerdict::NoCard:
      return _("denied: no card");
  }
  // Reached only for a value outside the enumerators; the result is then empty.
  return QString();
}

bool CanPass(TAccessVerdict verdict) {
  return verdict == TAccessVerdict::ByCard || verdict == TAccessVerdict::ByCardAndPassword ||
         verdict == TAccessVerdict::Open;
}

// Example: slot begins "08:00", "12:00", "", "10:00", "18:00" give slot 1 [28800, 43200), slot 2
// [43200, 64800) and slot 5 [64800, 86400). Slot 3 is unreadable and slot 4 is not after 12:00, so
// both cover nothing. Slot numbers are 1-based positions in Slots, so a skipped slot leaves a gap
// in the numbering.
std::vector<TSlotSpan> DaySpans(const TTimeZone& zone) {
  std::vector<TSlotSpan> spans;
  int previous = -1;
  for (size_t i = 0; i < zone.Slots.size(); ++i) {
    const int begin = BeginSeconds(zone.Slots[i].Bgn);
    if (begin < 0 || begin <= previous) continue;
    // A new valid begin ends the span before it; the last span keeps kSecondsPerDay as its end.
    if (!spans.empty()) spans.back().End = begin;
    spans.push_back({static_cast<int>(i) + 1, begin, kSecondsPerDay, zone.Slots[i].Flow});
    previous = begin;
  }
  return spans;
}

QString WeekdayName(int weekday) {
  static const QString names[7] = {N_("Mon"), N_("Tue"), N_("Wed"), N_("Thu"),
                                   N_("Fri"), N_("Sat"), N_("Sun")};
  // The names are only marked for translation in the table and translated on each call; an index
  // outside 0..6 gives an empty string.
  return weekday >= 0 && weekday < 7 ? _(names[weekday]) : QString();
}

// Milliseconds are cut to whole seconds. Spans are half-open, so with the DaySpans example
// 12:00:00 falls in slot 2, not slot 1. Before the first begin, or for a segment with no readable
// begin, the default span is returned: Slot 0 and Mode 0, which Explain treats as closed.
TSlotSpan SlotAt(const TTimeZone& zone, const QTime& time) {
  const int at = time.msecsSinceStartOfDay() / 1000;
  for (const TSlotSpan& span : DaySpans(zone))
    if (at >= span.Begin && at < span.End) return span;
  return {};
}

// Each store is read once here, so a TAccessRules made earlier does not see later changes to the
// database.
TAccessRules TAccessRules::Load() {
  TAccessRules rules;
  rules.Zones = LoadAll<TTimeZone>(TTimeZoneOp(), &TTimeZone::ZoneId);
  rules.WeekPlans = LoadAll<TWeekScheme>(TWeekSchemeOp(), &TWeekScheme::WkSchemeId);
  rules.Holidays = LoadAll<THoliday>(THolidayOp(), &THoliday::HolidayId);
  rules.HolidayPlans = LoadAll<THolidayPlan>(THolidayPlanOp(), &THolidayPlan::HolidayPlanId);
  rules.Groups = LoadAll<TControlGroup>(TControlGroupOp(), &TControlGroup::CGrpId);
  return rules;
}

// Keeps the order of ids in the plan. An id that was not loaded (missing, or above kLargestSentId)
// is skipped silently, and a group without a loaded plan gets no holidays.
std::vector<THoliday> TAccessRules::PlanHolidays(const TControlGroup& group) const {
  std::vector<THoliday> holidays;
  const THolidayPlan* plan = Find(HolidayPlans, group.HolidayPlanId);
  if (!plan) return holidays;
  for (int id : plan->HolidayId)
    if (const THoliday* holiday = Find(Holidays, id)) holidays.push_back(*holiday);
  return holidays;
}

TDayRule TAccessRules::DayRule(int controlGroupId, const QDate& date) const {
  TDayRule day;
  // QDate counts Monday as 1 to Sunday as 7; the rule uses 0 to 6. This is set before the group
  // lookup, so even an unknown group's rule carries the weekday.
  day.Weekday = date.dayOfWeek() - 1;
  const TControlGroup* group = Find(Groups, controlGroupId);
  if (!group) return day;
  day.GroupFound = true;
  day.Group = *group;
  // The plan counts as in use only when the stored text starts with '1'.
  day.PlanInUse = group->HldPlanEnabled.startsWith(QLatin1Char('1'));
  if (const TWeekScheme* week = Find(WeekPlans, group->WkSchemeId)) {
    day.WeekPlanFound = true;
    day.WeekPlan = *week;
    // Without a week plan, ZoneId keeps its default unless a holiday sets it.
    day.ZoneId = week->Wk[day.Weekday];
  }
  // The first holiday of the plan, in plan order, that covers the day.
  for (const THoliday& holiday : PlanHolidays(*group)) {
    if (!Covers(holiday, date, date)) continue;
    if (day.PlanInUse) {
      day.Holiday = holiday;
      day.ZoneId = holiday.ZoneId;
    } else {
      day.IgnoredHoliday = holiday;
    }
    // The search stops at the first covering holiday whether it counts or not, so at most one
    // holiday is reported, and a later one in the plan is never considered.
    break;
  }
  // Zone is filled only when the chosen id is among the loaded segments; Lines uses its absence to
  // end the chain.
  if (const TTimeZone* zone = Find(Zones, day.ZoneId)) day.Zone = *zone;
  return day;
}

std::array<TDayRule, 7> TAccessRules::WeekRules(int controlGroupId, const QDate& date) const {
  // Steps back to that week's Monday: a Wednesday (dayOfWeek 3) moves 1 - 3 = -2 days. Each of the
  // seven days runs DayRule on its own, so a holiday affects only the days it covers.
  const QDate monday = date.addDays(1 - date.dayOfWeek());
  std::array<TDayRule, 7> week;
  for (int day = 0; day < 7; ++day) week[day] = DayRule(controlGroupId, monday.addDays(day));
  return week;
}

// Unlike DayRule, this returns every holiday of the plan that touches the range, not just the
// first. It also returns nothing at all when the plan is off.
std::vector<THoliday> TAccessRules::HolidaysBetween(int controlGroupId, const QDate& from,
                                                    const QDate& to) const {
  std::vector<THoliday> holidays;
  const TControlGroup* group = Find(Groups, controlGroupId);
  if (!group || !group->HldPlanEnabled.startsWith(QLatin1Char('1'))) return holidays;
  for (const THoliday& holiday : PlanHolidays(*group))
    if (Covers(holiday, from, to)) holidays.push_back(holiday);
  return holidays;
}

// The checks run in a fixed order. No authorisation stops the check at once. The day rule and slot
// are then worked out before validity is checked, so an Expired answer still carries the day chain
// that Lines prints. Only the card check depends on the slot mode.
TAccessAnswer Explain(const TAccessRules& rules, const TAccessPerson& person, const QDateTime& at) {
  TAccessAnswer answer;
  answer.Person = person;
  answer.At = at;
  if (!person.Reg) {
    answer.Verdict = TAccessVerdict::NotAuthorised;
    return answer;
  }
  answer.Day = rules.DayRule(person.Reg->CGrpId, at.date());
  if (answer.Day.Zone) answer.Slot = SlotAt(*answer.Day.Zone, at.time());
  const QDate validUntil = ValidUntil(person.User);
  // Only the date is compared, so any moment on the last valid day itself still passes; only a
  // later date is expired.
  if (!validUntil.isValid() || at.date() > validUntil) {
    answer.Verdict = TAccessVerdict::Expired;
    return answer;
  }
  // Mode 0 (no segment, or no slot at this time), 3 and any other value fall to Closed. Only modes
  // 1 and 2 need a card.
  switch (answer.Slot.Mode) {
    case 1:
    case 2:
      if (person.User.UCard.isEmpty())
        answer.Verdict = TAccessVerdict::NoCard;
      else
        answer.Verdict =
            answer.Slot.Mode == 1 ? TAccessVerdict::ByCard : TAccessVerdict::ByCardAndPassword;
      break;
    case 4:
      answer.Verdict = TAccessVerdict::Open;
      break;
    default:  // closed, or no slot
      answer.Verdict = TAccessVerdict::Closed;
  }
  return answer;
}

// Starts with the verdict, then the person and the moment. Each later link is printed only when
// the link before it exists: no authorisation, no group, no segment or no slot ends the list
// there. Because of this, later lines never read parts of Day or Slot that were left unfilled.
QStringList TAccessAnswer::Lines() const {
  QStringList lines{VerdictText(Verdict)};
  const TUserInfo& user = Person.User;
  const TDoor& door = Person.Door;
  lines << _("person: %1 %2, card %3")
               .arg(user.UID, user.UName, user.UCard.isEmpty() ? _("none") : user.UCard);
  lines << _("moment: %1 at %2 (device %3)")
               .arg(FormatDateTimeText(At), door.DName, QString::number(door.DeviceId));
  if (!Person.Reg) {
    lines << _("no authorisation of this person at this door");
    return lines;
  }
  lines << _("authorisation: control group %1 (%2)")
               .arg(Day.GroupFound ? Day.Group.CGroupName : Person.Reg->CGroupName)
               .arg(Person.Reg->CGrpId);
  const QDate validUntil = ValidUntil(user);
  if (!validUntil.isValid())
    lines << _("validity: no valid last day stored");
  else if (Verdict == TAccessVerdict::Expired)
    lines << _("validity: ended %1").arg(FormatDate(validUntil));
  else
    lines << _("validity: until %1").arg(FormatDate(validUntil));
  if (!Day.GroupFound) {
    lines << _("the control group does not exist");
    return lines;
  }
  const QString date = FormatDate(At.date());
  if (Day.Holiday) {
    lines << _("day: %1 is holiday %2 (%3 to %4) of the group's holiday plan")
                 .arg(date, Day.Holiday->HolidayName, FormatDate(Day.Holiday->HolidayBgn.date()),
                      FormatDate(Day.Holiday->HolidayEnd.date()));
  } else {
    if (Day.IgnoredHoliday)
      lines << _("day: holiday %1 does not count, the group's holiday plan is not in use")
                   .arg(Day.IgnoredHoliday->HolidayName);
    if (Day.WeekPlanFound)
      lines << _("day: %1 is a %2 of week plan %3 (%4)")
                   .arg(date, WeekdayName(Day.Weekday), Day.WeekPlan.WkSchemeName)
                   .arg(Day.WeekPlan.WkSchemeId);
    else
      lines << _("day: the group's week plan %1 does not exist").arg(Day.Group.WkSchemeId);
  }
  if (!Day.Zone) {
    // When neither a holiday nor the week plan exists, the line above has already said why no
    // segment applies, so nothing is added here.
    if (Day.Holiday || Day.WeekPlanFound)
      lines << _("time segment: %1 does not exist, the door stays shut").arg(Day.ZoneId);
    return lines;
  }
  if (Slot.Slot == 0) {
    lines << _("time segment: %1 (%2), no slot covers %3")
                 .arg(Day.Zone->ZoneName)
                 .arg(Day.ZoneId)
                 .arg(FormatTime(At.time()));
    return lines;
  }
  lines << _("time segment: %1 (%2), slot %3 from %4 to %5: %6")
               .arg(Day.Zone->ZoneName)
               .arg(Day.ZoneId)
               .arg(Slot.Slot)
               .arg(ClockText(Slot.Begin), ClockText(Slot.End), ModeCaption(Slot.Mode));
  if (Verdict == TAccessVerdict::NoCard) lines << _("the person has no card to present");
  return lines;
}

// Scans every user and returns the first match. A user matches when their UID equals the text
// exactly, or, when the text reads as an integer, equals FormatUserId of that number. That is how
// "42" can also find a stored UID in another form.
std::optional<TUserInfo> FindUserByUid(const QString& uid) {
  bool numeric = false;
  const int number = uid.toInt(&numeric);
  for (const TUserInfo& user : TUserOperater().GetUsers())
    if (user.UID == uid || (numeric && user.UID == FormatUserId(number))) return user;
  return std::nullopt;
}

// Linear scan; the first door with that device number wins.
std::optional<TDoor> FindDoorByDevice(int deviceId) {
  for (const TDoor& door : TDoorOp().GetDoors())
    if (door.DeviceId == deviceId) return door;
  return std::nullopt;
}

// When the user has several authorisations for this door, the last one in the returned list wins;
// none leaves Reg empty, which Explain answers as NotAuthorised. The free function must be called
// as ::Explain because this member hides its name.
TAccessAnswer TAccessExplainer::Explain(const TUserInfo& user, const TDoor& door,
                                        const QDateTime& at) {
  TAccessPerson person{user, door, std::nullopt};
  for (const TRegUser& reg : TRegUserOperater().GetUserRegsDetailed(user.UKey))
    if (reg.DId == door.Did) person.Reg = reg;
  return ::Explain(rules, person, at);
}

// Builds each person from the authorisation row itself and keeps only answers that CanPass.
// Sorting compares UIDs as text, so "10" comes before "9".
std::vector<TAccessAnswer> TAccessExplainer::Who(const TDoor& door, const QDateTime& at) {
  std::vector<TAccessAnswer> passing;
  for (const TRegUser& reg : TRegUserOperater().GetDoorRegs(door.Did)) {
    if (reg.UID.isEmpty()) continue;  // an authorisation whose user row is gone
    TAccessAnswer answer = ::Explain(rules, {UserOf(reg), door, reg}, at);
    if (CanPass(answer.Verdict)) passing.push_back(std::move(answer));
  }
  std::sort(passing.begin(), passing.end(), [](const TAccessAnswer& a, const TAccessAnswer& b) {
    return a.Person.User.UID < b.Person.User.UID;
  });
  return passing;
}

bool TExpiringUser::StillHeld() const {
  return std::any_of(Doors.begin(), Doors.end(),
                     [](const TDoorEntry& door) { return door.StillHeld; });
}

// A negative `days` is treated as 0, so the window is today only. Users without a readable last
// valid day are skipped. Users who have not expired yet are always listed, with StillHeld and
// Pending left false on their doors. An expired user is listed only if some door is still held, so
// an expired user with no authorisations is dropped.
std::vector<TExpiringUser> ExpiringUsers(int days) {
  const QDate today = Today();
  const QDate last = today.addDays(qMax(0, days));
  std::vector<TExpiringUser> found;
  TRegUserOperater regs;
  TRevocationOp ledger;
  for (const TUserInfo& user : TUserOperater().GetUsers()) {
    const QDate validUntil = ValidUntil(user);
    if (!validUntil.isValid() || validUntil > last) continue;
    TExpiringUser entry;
    entry.User = user;
    entry.Expired = validUntil < today;
    std::vector<TRevocation> removals;
    if (entry.Expired) {
      TRevocationFilter filter;
      filter.User = user.UID;
      // Removals are fetched once per expired user and then matched per door by UID, entry card
      // and device number.
      removals = ledger.List(filter);
    }
    for (const TRegUser& reg : regs.GetUserRegsDetailed(user.UKey)) {
      TExpiringUser::TDoorEntry door{reg, false, false};
      if (entry.Expired) {
        const QString card = EntryCard(user.UCard, user.UID);
        bool confirmed = false;
        for (const TRevocation& removal : removals) {
          if (removal.UID != user.UID || removal.UCard != card || removal.DeviceId != reg.DeviceId)
            continue;
          if (removal.State() == TRevocationState::Pending) door.Pending = true;
          // A removal confirmed after the last valid day took the expired entry away.
          if (!removal.SentAt.isEmpty() && removal.SentAt.left(10) > FormatDate(validUntil))
            confirmed = true;
        }
        door.StillHeld = !confirmed;
      }
      entry.Doors.push_back(door);
    }
    if (!entry.Expired || entry.StillHeld()) found.push_back(std::move(entry));
  }
  // Expired users come first. Within each part, users are ordered by the UInvalidate text and then
  // by UID, and stable_sort keeps the read order for any remaining ties.
  std::stable_sort(found.begin(), found.end(), [](const TExpiringUser& a, const TExpiringUser& b) {
    if (a.Expired != b.Expired) return a.Expired;
    if (a.User.UInvalidate != b.User.UInvalidate) return a.User.UInvalidate < b.User.UInvalidate;
    return a.User.UID < b.User.UID;
  });
  return found;
}
