#pragma once

// Planning of D-Day reminders: which local notifications the D-Day store registers for its whole
// list, with their identifiers, texts, firing times and badge numbers. Pure functions; nothing
// here touches the notification centre.
//
// Identifiers ("dday-" + upper-case id text + ...):
//   "-L<lead>"       single request of a one-off D-Day; repeating request of a repeating D-Day
//   "-L<lead>-<i>"   single request for occurrence i (0 = next) of a repeating D-Day
//   "" and "-<i>"    older forms: never planned, only withdrawn

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::DDayCalc {

// The calendar fields a repeating request matches: hour and minute always, plus the weekday
// (weekly), the day of month (monthly) or the month and day of month (yearly).
struct ReminderMatching {
  int hour = 0;
  int minute = 0;
  std::optional<int> weekday; // 1 = Sunday to 7 = Saturday
  std::optional<int> month;
  std::optional<int> day;

  friend bool operator==(const ReminderMatching&, const ReminderMatching&) = default;
};

struct PlannedReminder {
  std::string id;
  std::string title; // reminderTitle()
  std::string body;  // reminderBody(D-Day title, lead day)
  // A single request fires here (to the minute). A repeating request's firing on the next
  // occurrence, which may have passed; the plan is sorted by it.
  Timestamp fireAt{};
  bool repeating = false;
  std::optional<ReminderMatching> matching; // present exactly when repeating
  std::string ddayId;                       // upper-case id text
  std::int64_t badge = 0;                   // badge base + position in the plan + 1

  friend bool operator==(const PlannedReminder&, const PlannedReminder&) = default;
};

// Every reminder of the list to register now, earliest first, at most `limit` of them; repeating
// D-Days get single requests for their next `occurrences` occurrences where a calendar-matching
// request cannot express them.
std::vector<PlannedReminder> plannedReminders(const std::vector<DDay>& ddays, Timestamp now, int limit,
                                              int occurrences, std::int64_t badgeBase, const Calendar& calendar);

// The reminders of the plan as it stood at `after` that fire after it and at or before `upTo`,
// in firing order: the ones a machine that was off in between missed.
std::vector<PlannedReminder> remindersFiringBetween(const std::vector<DDay>& ddays, Timestamp after, Timestamp upTo,
                                                    int occurrences, const Calendar& calendar);

// Every identifier one D-Day's reminders can carry, for all allowed lead days and the older forms:
// 24 with 3 occurrences.
std::vector<std::string> reminderIdentifiers(const Uuid& id, int occurrences);

// "dday-" + id text + "-L" + lead day.
std::string reminderIdentifier(const Uuid& id, int leadDay);

// "펠 디데이"
std::string reminderTitle();

// "오늘입니다" / "내일입니다" / "%d일 남았습니다", then " · '" + title + "'".
std::string reminderBody(std::string_view title, long long days);

// A D-Day stored in the older form (a reminder time without lead days) with its lead days filled
// in: [0] for a repeating D-Day, else the days from the reminder's day to the D-Day's day.
DDay migrateLegacyReminder(const DDay& dday, const Calendar& calendar);

} // namespace pelimo::DDayCalc
