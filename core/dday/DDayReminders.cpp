#include "core/dday/DDayReminders.h"

#include "core/calendar/Localized.h"
#include "core/dday/DDayOccurrences.h"

#include <algorithm>
#include <limits>

namespace pelimo::DDayCalc {

namespace {

// The reminder's wall-clock time on a day, with the calendar's gap and repeat rules.
struct ReminderClock {
  int hour = 9;
  int minute = 0;

  Timestamp on(CivilDate day, const Calendar& calendar) const {
    if (auto at = calendar.wallTime(day, hour, minute)) return *at;
    return calendar.startOfDay(day).value_or(Timestamp{});
  }
};

// The reminder for lead day L of the occurrence O: the reminder time L calendar days before O.
Timestamp fireTime(Timestamp occurrence, int leadDay, const ReminderClock& clock, const Calendar& calendar) {
  return clock.on(Calendar::addingDays(calendar.date(occurrence), -leadDay), calendar);
}

// Whether one repeating calendar request can stand for every occurrence. Lunar dates do not
// recur on fixed solar fields, nor does the last day of the month; and a yearly 29 February is
// shown on 28 February in common years, where a request matching the 29th would never fire.
bool canMatchCalendar(const DDay& dday, const CivilDate& stored) {
  if (dday.isLunar() || dday.isMonthEnd()) return false;
  return !(dday.repeatRule == DDayRepeatRule::yearly && stored.month == 2 && stored.day == 29);
}

ReminderMatching matchingFor(const DDay& dday, const ReminderClock& clock, const Calendar& calendar) {
  ReminderMatching matching{clock.hour, clock.minute, std::nullopt, std::nullopt, std::nullopt};
  const DateParts stored = calendar.parts(dday.date);
  switch (*dday.repeatRule) {
  case DDayRepeatRule::weekly:
    matching.weekday = stored.weekday;
    break;
  case DDayRepeatRule::monthly:
    matching.day = stored.date.day;
    break;
  case DDayRepeatRule::yearly:
    matching.month = stored.date.month;
    matching.day = stored.date.day;
    break;
  }
  return matching;
}

void planOne(const DDay& dday, Timestamp now, int occurrences, const Calendar& calendar,
             std::vector<PlannedReminder>& out) {
  const DateParts at = calendar.parts(*dday.reminderAt);
  const ReminderClock clock{at.hour, at.minute};
  const std::string ddayId = dday.id.text();
  const std::vector<int> leadDays = dday.effectiveLeadDays();
  auto record = [&](std::string id, int leadDay, Timestamp fireAt) {
    out.push_back(PlannedReminder{std::move(id), reminderTitle(), reminderBody(dday.title, leadDay), fireAt, false,
                                  std::nullopt, ddayId, 0});
  };

  if (!dday.repeatRule) {
    const Timestamp occurrence = nextOccurrence(dday, now, calendar);
    for (int leadDay : leadDays) {
      const Timestamp fireAt = fireTime(occurrence, leadDay, clock, calendar);
      if (fireAt > now) record(reminderIdentifier(dday.id, leadDay), leadDay, fireAt);
    }
    return;
  }

  // The next occurrences, found once for all lead days. Each search starts at the beginning of the
  // calendar day after the previous occurrence, so days of 23 or 25 hours neither repeat nor skip
  // an occurrence.
  std::vector<Timestamp> upcoming;
  Timestamp cursor = now;
  for (int i = 0; i < occurrences; ++i) {
    const Timestamp occurrence = nextOccurrence(dday, cursor, calendar);
    upcoming.push_back(occurrence);
    cursor = calendar.startOfNextDay(occurrence);
  }

  const bool matchable = canMatchCalendar(dday, calendar.date(dday.date));
  for (int leadDay : leadDays) {
    const std::string base = reminderIdentifier(dday.id, leadDay);
    if (matchable && leadDay == 0) {
      PlannedReminder repeating{base,
                                reminderTitle(),
                                reminderBody(dday.title, 0),
                                fireTime(nextOccurrence(dday, now, calendar), 0, clock, calendar),
                                true,
                                matchingFor(dday, clock, calendar),
                                ddayId,
                                0};
      out.push_back(std::move(repeating));
      continue;
    }
    for (std::size_t i = 0; i < upcoming.size(); ++i) {
      const Timestamp fireAt = fireTime(upcoming[i], leadDay, clock, calendar);
      if (fireAt > now) record(base + "-" + std::to_string(i), leadDay, fireAt);
    }
  }
}

} // namespace

std::vector<PlannedReminder> plannedReminders(const std::vector<DDay>& ddays, Timestamp now, int limit,
                                              int occurrences, std::int64_t badgeBase, const Calendar& calendar) {
  std::vector<PlannedReminder> plan;
  if (limit <= 0) return plan;
  for (const DDay& dday : ddays) {
    if (dday.reminderAt) planOne(dday, now, std::max(occurrences, 0), calendar, plan);
  }
  std::stable_sort(plan.begin(), plan.end(),
                   [](const PlannedReminder& a, const PlannedReminder& b) { return a.fireAt < b.fireAt; });
  if (plan.size() > static_cast<std::size_t>(limit)) plan.resize(static_cast<std::size_t>(limit));
  for (std::size_t p = 0; p < plan.size(); ++p) plan[p].badge = badgeBase + static_cast<std::int64_t>(p) + 1;
  return plan;
}

std::vector<std::string> reminderIdentifiers(const Uuid& id, int occurrences) {
  std::vector<std::string> identifiers;
  const std::string older = "dday-" + id.text();
  for (int leadDay : allowedLeadDays) {
    const std::string base = reminderIdentifier(id, leadDay);
    identifiers.push_back(base);
    for (int i = 0; i < occurrences; ++i) identifiers.push_back(base + "-" + std::to_string(i));
  }
  identifiers.push_back(older);
  for (int i = 0; i < occurrences; ++i) identifiers.push_back(older + "-" + std::to_string(i));
  return identifiers;
}

std::string reminderIdentifier(const Uuid& id, int leadDay) {
  return "dday-" + id.text() + "-L" + std::to_string(leadDay);
}

std::string reminderTitle() { return localized("펠 디데이"); }

std::string reminderBody(std::string_view title, long long days) {
  std::string lead = days == 0   ? localized("오늘입니다")
                     : days == 1 ? localized("내일입니다")
                                 : localizedFormat("%d일 남았습니다", days);
  return lead + " · '" + std::string(title) + "'";
}

DDay migrateLegacyReminder(const DDay& dday, const Calendar& calendar) {
  if (dday.reminderLeadDays || !dday.reminderAt) return dday;
  DDay migrated = dday;
  if (dday.repeatRule) {
    migrated.reminderLeadDays = std::vector<int>{0};
  } else {
    const long long days = calendar.daysBetween(*dday.reminderAt, dday.date);
    migrated.reminderLeadDays =
        std::vector<int>{days > 0 ? static_cast<int>(std::min<long long>(days, std::numeric_limits<int>::max())) : 0};
  }
  return migrated;
}

} // namespace pelimo::DDayCalc
