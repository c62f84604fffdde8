#pragma once

// ICU's Chinese lunisolar calendar, read in the time zone of a Calendar. The D-Day code asks it
// only for lunar dates outside its own built-in Korean table.
//
// The functions keep one ICU calendar per thread and zone (creating one costs far more than using
// it), so they may be called from any thread.

#include "core/calendar/Calendar.h"

#include <optional>

namespace pelimo::chinese {

struct LunarMonthDay {
  int month = 0; // 1 to 12
  int day = 0;   // 1 to 30
  bool isLeapMonth = false;
};

// Month, day and leap flag of the day that holds t; none when ICU cannot compute them.
std::optional<LunarMonthDay> monthDay(Timestamp t, const Calendar& calendar);

// The number of days (29 or 30) of the lunar month that holds t; none when ICU cannot say.
std::optional<int> daysInMonth(Timestamp t, const Calendar& calendar);

// The start of the first day after `after` whose lunar month, day and leap flag are exactly the
// ones given (strict matching: a month without that day is passed over, and a leap month matches
// only a leap request). Looks at most `monthLimit` lunar months ahead; none when nothing matches.
std::optional<Timestamp> nextMatch(Timestamp after, const LunarMonthDay& wanted, int monthLimit,
                                   const Calendar& calendar);

} // namespace pelimo::chinese
