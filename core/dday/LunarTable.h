#pragma once

// The built-in Korean lunisolar calendar for the lunar years 1000 to 2050.
//
// One 32-bit word per lunar year (bit 0 least significant):
//   bits 0-11   sizes of the twelve regular months, month m at bit 12 - m: 1 = 30 days, 0 = 29
//   bits 12-15  number of the leap month (it follows the regular month of that number); 0 = none
//   bit 16      size of the leap month (1 = 30 days)
//   bits 17-25  length of the lunar year in days (the sum of the sizes above)
//   bit 30      the solar year of the same number is a (proleptic) Gregorian leap year
//   bit 31      always set
//
// Both calendars are counted in one series of day numbers: day 1 is lunar 1000-01-01, which is
// solar 1000-02-13 in the proleptic Gregorian calendar. All functions are pure and thread-safe;
// the running sums behind them are built once on first use.

#include "core/calendar/Calendar.h"

#include <array>
#include <cstdint>
#include <optional>

namespace pelimo {

inline constexpr int kLunarTableFirstYear = 1000;
inline constexpr int kLunarTableLastYear = 2050;
inline constexpr int kLunarTableYearCount = kLunarTableLastYear - kLunarTableFirstYear + 1;

// Generated at build time from core/dday/data/lunar-years.txt.
extern const std::array<std::uint32_t, kLunarTableYearCount> lunarTableYears;

struct LunarDate {
  int year = 0;
  int month = 0; // 1 to 12
  int day = 0;   // 1 to 30
  bool isLeapMonth = false;

  friend bool operator==(const LunarDate&, const LunarDate&) = default;
};

// The number of the leap month of a lunar year (1 to 12), or 0 when it has none or lies outside
// the table.
int lunarTableLeapMonth(int lunarYear);

// Day number of the last day of a lunar year of the table (the year's running sum), and the number
// of days of the solar years 1000 to `solarYear`; both 0 for the year 999.
long long lunarTableYearEnd(int lunarYear);
long long lunarTableSolarYearEnd(int solarYear);

// Day number of a solar date (a day past the month's end rolls over); dates outside the table
// count on in the proleptic Gregorian calendar.
long long lunarTableSolarDayNumber(int year, int month, int day);

// 29 or 30; 29 outside the table or for a month outside 1 to 12. A leap flag on a month that is
// not the year's leap month gives the regular month's length.
int lunarTableMonthLength(int year, int month, bool isLeapMonth);

// Days from the first day of the lunar year through the end of regular month `month`; with
// includeLeap, also the leap month when it follows one of those months.
int lunarTableDaysThroughMonth(int year, int month, bool includeLeap);

// Solar date to lunar date; none outside solar 1000-02-13 to 2050-12-31.
std::optional<LunarDate> lunarTableSolarToLunar(int year, int month, int day);

// Lunar date to solar date; none outside the table (lunar 2050-11-19 and later fall after the
// table's last solar year). A day past the month's end runs on into the next month, and a leap
// flag on a month that is not the leap month is ignored.
std::optional<CivilDate> lunarTableLunarToSolar(int year, int month, int day, bool isLeapMonth);

} // namespace pelimo
