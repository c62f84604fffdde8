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

// One reminder the plan may hold, before it is chosen: only what ordering and choosing need, so a
// long list costs no texts for reminders that are not kept.
struct Candidate {
  Timestamp fireAt{};
  std::size_t order = 0; // position before sorting; equal times keep it
  std::size_t dday = 0;  // index into the list
  int leadDay = 0;
  int occurrence = -1; // i of the per-occurrence form "-L<lead>-<i>", -1 for "-L<lead>"
  bool repeating = false;
};

bool earlier(const Candidate& a, const Candidate& b) {
  return a.fireAt != b.fireAt ? a.fireAt < b.fireAt : a.order < b.order;
}

ReminderClock clockOf(const DDay& dday, const Calendar& calendar) {
  const DateParts at = calendar.parts(*dday.reminderAt);
  return ReminderClock{at.hour, at.minute};
}

void collectOne(const DDay& dday, std::size_t index, Timestamp now, int occurrences, const Calendar& calendar,
                std::vector<Candidate>& out) {
  const ReminderClock clock = clockOf(dday, calendar);
  const std::vector<int> leadDays = dday.effectiveLeadDays();
  auto record = [&](int leadDay, int occurrence, Timestamp fireAt, bool repeating) {
    out.push_back(Candidate{fireAt, out.size(), index, leadDay, occurrence, repeating});
  };

  if (!dday.repeatRule) {
    const Timestamp occurrence = nextOccurrence(dday, now, calendar);
    for (int leadDay : leadDays) {
      const Timestamp fireAt = fireTime(occurrence, leadDay, clock, calendar);
      if (fireAt > now) record(leadDay, -1, fireAt, false);
    }
    return;
  }

  // The next occurrences, found once for all lead days. Each search starts at the beginning of the
  // calendar day after the previous occurrence, so days of 23 or 25 hours neither repeat nor skip
  // an occurrence.
  std::vector<Timestamp> upcoming;
  upcoming.reserve(static_cast<std::size_t>(occurrences));
  Timestamp cursor = now;
  for (int i = 0; i < occurrences; ++i) {
    const Timestamp occurrence = nextOccurrence(dday, cursor, calendar);
    upcoming.push_back(occurrence);
    cursor = calendar.startOfNextDay(occurrence);
  }

  const bool matchable = canMatchCalendar(dday, calendar.date(dday.date));
  for (int leadDay : leadDays) {
    if (matchable && leadDay == 0) {
      const Timestamp next = upcoming.empty() ? nextOccurrence(dday, now, calendar) : upcoming.front();
      record(0, -1, fireTime(next, 0, clock, calendar), true);
      continue;
    }
    for (std::size_t i = 0; i < upcoming.size(); ++i) {
      const Timestamp fireAt = fireTime(upcoming[i], leadDay, clock, calendar);
      if (fireAt > now) record(leadDay, static_cast<int>(i), fireAt, false);
    }
  }
}

std::vector<Candidate> candidates(const std::vector<DDay>& ddays, Timestamp now, int occurrences,
                                  const Calendar& calendar) {
  std::vector<Candidate> all;
  for (std::size_t i = 0; i < ddays.size(); ++i) {
    if (ddays[i].reminderAt) collectOne(ddays[i], i, now, std::max(occurrences, 0), calendar, all);
  }
  return all;
}

PlannedReminder materialize(const Candidate& candidate, const DDay& dday, const Calendar& calendar) {
  std::string id = reminderIdentifier(dday.id, candidate.leadDay);
  if (candidate.occurrence >= 0) id += "-" + std::to_string(candidate.occurrence);
  PlannedReminder reminder{std::move(id),
                           reminderTitle(),
                           reminderBody(dday.title, candidate.leadDay),
                           candidate.fireAt,
                           candidate.repeating,
                           std::nullopt,
                           dday.id.text(),
                           0};
  if (candidate.repeating) reminder.matching = matchingFor(dday, clockOf(dday, calendar), calendar);
  return reminder;
}

} // namespace

std::vector<PlannedReminder> plannedReminders(const std::vector<DDay>& ddays, Timestamp now, int limit,
                                              int occurrences, std::int64_t badgeBase, const Calendar& calendar) {
  std::vector<PlannedReminder> plan;
  if (limit <= 0) return plan;
  std::vector<Candidate> all = candidates(ddays, now, occurrences, calendar);
  // Only the earliest `limit` are kept: choose them in linear time, then order just those.
  const auto kept = std::min(all.size(), static_cast<std::size_t>(limit));
  if (kept < all.size()) {
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(kept), all.end(), earlier);
    all.resize(kept);
  }
  std::sort(all.begin(), all.end(), earlier);
  plan.reserve(all.size());
  for (const Candidate& candidate : all) {
    plan.push_back(materialize(candidate, ddays[candidate.dday], calendar));
    plan.back().badge = badgeBase + static_cast<std::int64_t>(plan.size());
  }
  return plan;
}

std::vector<PlannedReminder> remindersFiringBetween(const std::vector<DDay>& ddays, Timestamp after, Timestamp upTo,
                                                    int occurrences, const Calendar& calendar) {
  std::vector<Candidate> all = candidates(ddays, after, occurrences, calendar);
  std::erase_if(all, [&](const Candidate& c) { return c.fireAt <= after || c.fireAt > upTo; });
  std::sort(all.begin(), all.end(), earlier);
  std::vector<PlannedReminder> due;
  due.reserve(all.size());
  for (const Candidate& candidate : all) due.push_back(materialize(candidate, ddays[candidate.dday], calendar));
  return due;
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
