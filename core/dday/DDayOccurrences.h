#pragma once

// D-Day date arithmetic: the day a D-Day counts towards, its day count and label, its date line
// and anniversary number, and the list's split into upcoming and past. Pure functions: they read
// no clock (the reference time is any instant) and keep no state; callers pass the user's
// calendar. They run for every D-Day on every redraw, so every search is bounded and cheap.

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::DDayCalc {

// The D-Day's own date as a solar date: a lunar D-Day's converted lunar date (start of that day),
// else the stored `date` unchanged.
Timestamp baseDate(const DDay& dday, const Calendar& calendar);

// The day the D-Day counts towards, as the start of a day. A one-off D-Day counts towards its base
// date even when that has passed; a repeating one towards its first occurrence on or after the
// reference time's day, so a D-Day that falls today yields today until the day is over.
Timestamp nextOccurrence(const DDay& dday, Timestamp reference, const Calendar& calendar);

// The start of the next last-day-of-a-month whose start lies after `start`, within 36 months.
std::optional<Timestamp> nextMonthEnd(Timestamp start, const Calendar& calendar);

// The start of the first day, from the reference time's day on, with that weekday (1 = Sunday to
// 7 = Saturday) or that day of month (months without it are passed over).
Timestamp nextWeekday(int weekday, Timestamp reference, const Calendar& calendar);
Timestamp nextMonthDay(int day, Timestamp reference, const Calendar& calendar);

// Whole calendar days from the reference time's day to the date's day (negative when earlier).
long long daysUntil(Timestamp date, Timestamp reference, const Calendar& calendar);

// "D-DAY", "D-5", "D+3".
std::string label(long long days);

// The locale's "MMMEd" form of the date, prefixed with "오늘 · " for days 0 and "내일 · " for 1.
std::string dateText(Timestamp date, long long days, const Calendar& calendar, std::string_view localeId);

// Which yearly occurrence `time` falls in, counting the D-Day's own year as 1; none for a D-Day
// that is not yearly or a time before its first year.
std::optional<int> yearlyOrdinal(const DDay& dday, Timestamp time, const Calendar& calendar);

// The number of D-Days whose next occurrence is the reference time's day.
int todayCount(const std::vector<DDay>& ddays, Timestamp reference, const Calendar& calendar);

struct DDayPartition {
  std::vector<DDay> upcoming; // every repeating D-Day and every one-off from today on; soonest first
  std::vector<DDay> past;     // one-off D-Days before today; latest first
};

// Splits the list; both sorts are stable, so D-Days on the same day keep the list's order.
DDayPartition partition(const std::vector<DDay>& ddays, Timestamp reference, const Calendar& calendar);

} // namespace pelimo::DDayCalc
