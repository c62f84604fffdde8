#include "core/dday/LunarConversion.h"

#include "core/calendar/ChineseCalendar.h"
#include "core/calendar/Localized.h"
#include "core/dday/LunarTable.h"

namespace pelimo::DDayCalc {

namespace {

using std::chrono::seconds;

// A new year's day is at most 13 lunar months after the anchor; a leap month of the year at most
// 13 months after its new year.
constexpr int kYearSearchMonths = 14;
// A day-30 request passes over the years whose month of that number has 29 days; half a century
// of months is far beyond any run of short months.
constexpr int kDaySearchMonths = 600;

bool inTable(int lunarYear) { return lunarYear >= kLunarTableFirstYear && lunarYear <= kLunarTableLastYear; }

} // namespace

std::string lunarDateText(int month, int day, bool isLeapMonth) {
  return localizedFormat(isLeapMonth ? "음력 윤%1$d월 %2$d일" : "음력 %1$d월 %2$d일", month, day);
}

std::string lunarText(Timestamp date, const Calendar& calendar) {
  const CivilDate solar = calendar.date(date);
  if (const auto lunar = lunarTableSolarToLunar(solar.year, solar.month, solar.day)) {
    return lunarDateText(lunar->month, lunar->day, lunar->isLeapMonth);
  }
  const auto chinese = chinese::monthDay(date, calendar);
  return chinese ? lunarDateText(chinese->month, chinese->day, chinese->isLeapMonth) : lunarDateText(0, 0, false);
}

std::optional<int> lunarYear(Timestamp date, const Calendar& calendar) {
  const CivilDate solar = calendar.date(date);
  if (const auto lunar = lunarTableSolarToLunar(solar.year, solar.month, solar.day)) return lunar->year;
  return std::nullopt;
}

std::optional<Timestamp> solarDate(int lunarYear, int lunarMonth, int lunarDay, bool isLeapMonth,
                                   const Calendar& calendar) {
  if (const auto solar = lunarTableLunarToSolar(lunarYear, lunarMonth, lunarDay, isLeapMonth)) {
    return calendar.startOfDay(*solar);
  }
  return chineseCalendarDate(lunarYear, lunarMonth, lunarDay, isLeapMonth, calendar);
}

std::optional<Timestamp> chineseCalendarDate(int lunarYear, int lunarMonth, int lunarDay, bool isLeapMonth,
                                             const Calendar& calendar) {
  // The lunar year is never given to the Chinese calendar as a cycle and year: the search is
  // anchored on solar January 1 of the year with the same number.
  const auto januaryFirst = calendar.startOfDay(CivilDate{lunarYear, 1, 1});
  if (!januaryFirst) return std::nullopt;
  const Timestamp anchor = *januaryFirst - seconds(1);
  const chinese::LunarMonthDay newYearsDay{1, 1, false};
  const auto newYear = chinese::nextMatch(anchor, newYearsDay, kYearSearchMonths, calendar);
  if (!newYear) return std::nullopt;
  const Timestamp start = *newYear - seconds(1);

  if (isLeapMonth) {
    const auto followingNewYear = chinese::nextMatch(*newYear, newYearsDay, kYearSearchMonths, calendar);
    const auto candidate =
        chinese::nextMatch(start, {lunarMonth, lunarDay, true}, kYearSearchMonths, calendar);
    if (candidate && (!followingNewYear || *candidate < *followingNewYear)) return candidate;
    // The year has no such leap month: the regular month stands in.
  }
  return chinese::nextMatch(start, {lunarMonth, lunarDay, false}, kDaySearchMonths, calendar);
}

bool hasLeapMonth(int lunarYear, int month, const Calendar& calendar) {
  // Month 0 would otherwise match the 0 that marks a year without a leap month.
  if (inTable(lunarYear)) return month >= 1 && month <= 12 && lunarTableLeapMonth(lunarYear) == month;
  const auto date = chineseCalendarDate(lunarYear, month, 1, true, calendar);
  if (!date) return false;
  const auto found = chinese::monthDay(*date, calendar);
  return found && found->isLeapMonth;
}

int lunarMonthLength(int lunarYear, int month, bool isLeapMonth, const Calendar& calendar) {
  if (inTable(lunarYear)) return lunarTableMonthLength(lunarYear, month, isLeapMonth);
  const auto date = chineseCalendarDate(lunarYear, month, 1, isLeapMonth, calendar);
  if (!date) return 30;
  return chinese::daysInMonth(*date, calendar).value_or(30);
}

} // namespace pelimo::DDayCalc
