/*
 * Shared helpers for the d-day tests. They provide Seoul and New York calendars built once,
 * timestamps for a wall-clock time in a calendar's zone, and DDay records with a fixed id, title
 * and creation time, either solar or lunar.
 */
#pragma once

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <chrono>

namespace pelimo::test {

inline const Calendar& seoul() {
  // The function-local static builds the calendar on first use only, and every later call returns
  // that same object.
  static const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  return calendar;
}

inline const Calendar& newYork() {
  static const Calendar calendar = *Calendar::forTimeZone("America/New_York");
  return calendar;
}

// A wall-clock time in a calendar's zone.
inline Timestamp at(const Calendar& calendar, int y, int m, int d, int h = 0, int min = 0) {
  return *calendar.wallTime(CivilDate{y, m, d}, h, min);
}

inline Uuid uuid(std::string_view text) { return *Uuid::fromText(text); }

inline DDay solarDDay(const Calendar& calendar, int y, int m, int d, std::optional<DDayRepeatRule> rule = std::nullopt) {
  DDay dday;
  dday.id = uuid("00000000-0000-4000-8000-000000000001");
  dday.title = "기념일";
  dday.date = at(calendar, y, m, d);
  dday.repeatRule = rule;
  dday.createdAt = at(calendar, 2024, 1, 1);
  return dday;
}

inline DDay lunarDDay(const Calendar& calendar, int ly, int lm, int ld, bool leap,
                      std::optional<DDayRepeatRule> rule = std::nullopt) {
  // A lunar record starts from a solar record dated 2000-01-01, then switches calendarKind and
  // fills in the lunar fields; the solar date stays as built.
  DDay dday = solarDDay(calendar, 2000, 1, 1, rule);
  dday.calendarKind = DDayCalendarKind::lunar;
  dday.lunarYear = ly;
  dday.lunarMonth = lm;
  dday.lunarDay = ld;
  dday.isLeapMonth = leap;
  return dday;
}

} // namespace pelimo::test
