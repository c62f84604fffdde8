#pragma once

// Lunar and solar date conversion for D-Days. Every operation asks the built-in Korean table
// (LunarTable.h) first and ICU's Chinese calendar only when the table has no answer: lunar years
// outside 1000 to 2050 and solar dates outside the table's range. Solar dates are read and built
// in the caller's calendar (proleptic Gregorian, the caller's zone).

#include "core/calendar/Calendar.h"

#include <optional>
#include <string>

namespace pelimo::DDayCalc {

// "음력 %1$d월 %2$d일", or "음력 윤%1$d월 %2$d일" for a leap month; the lunar year is never shown.
std::string lunarDateText(int month, int day, bool isLeapMonth);

// The lunar date of the day that holds `date`, as lunarDateText. Falls back to the Chinese
// calendar outside the table, with 0 for a month or day it cannot give.
std::string lunarText(Timestamp date, const Calendar& calendar);

// The lunar year of the day that holds `date`, from the table only.
std::optional<int> lunarYear(Timestamp date, const Calendar& calendar);

// The start of the solar day of a lunar date: the table, else the Chinese calendar. A day past
// the end of its month runs on into the next month; a leap flag on a month that is not that
// year's leap month gives the regular month.
std::optional<Timestamp> solarDate(int lunarYear, int lunarMonth, int lunarDay, bool isLeapMonth,
                                   const Calendar& calendar);

// The same through the Chinese calendar only, searching forward from solar January 1 of the year
// with the same number. A missing leap month gives the regular month; a day the month lacks
// carries on to the next month of that number that has it.
std::optional<Timestamp> chineseCalendarDate(int lunarYear, int lunarMonth, int lunarDay, bool isLeapMonth,
                                             const Calendar& calendar);

// Whether `month` of that lunar year is followed by a leap month.
bool hasLeapMonth(int lunarYear, int month, const Calendar& calendar);

// Days (29 or 30) of that lunar month; 30 when the Chinese calendar cannot tell.
int lunarMonthLength(int lunarYear, int month, bool isLeapMonth, const Calendar& calendar);

} // namespace pelimo::DDayCalc
