/*
 * Implements the table's lookups. Each year's packed word is unpacked by small bit readers, and
 * running sums of lunar and solar year lengths are built once on first use. Conversions place both
 * calendars in one day-number series. Solar-to-lunar finds the lunar year by comparing against the
 * previous year's lunar running sum, then scans months backwards from 12. Lunar-to-solar finds the
 * solar year by comparing against the solar sums, then scans solar months the same way.
 */
#include "core/dday/LunarTable.h"

namespace pelimo {

namespace {

constexpr int kSolarMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Solar 1000-02-13 is day 1: 31 days of January plus 12 of February come before it.
constexpr int kDayOneOffset = 43;

// The index is unchecked, so callers must keep `year` within the table.
std::uint32_t word(int year) { return lunarTableYears[static_cast<std::size_t>(year - kLunarTableFirstYear)]; }
bool inTable(int year) { return year >= kLunarTableFirstYear && year <= kLunarTableLastYear; }
int leapMonthOf(std::uint32_t w) { return static_cast<int>((w >> 12) & 0xF); }
// Month 1 sits at bit 11 and month 12 at bit 0, so a larger month shifts less.
bool regularMonthIsLong(std::uint32_t w, int month) { return ((w >> (12 - month)) & 1u) != 0; }
int yearLength(std::uint32_t w) { return static_cast<int>((w >> 17) & 0x1FF); }
bool solarLeap(std::uint32_t w) { return ((w >> 30) & 1u) != 0; }

int solarMonthLength(std::uint32_t w, int month) {
  return month == 2 && solarLeap(w) ? 29 : kSolarMonthLengths[month - 1];
}

// Entry i holds the total days of years 1000 through 1000 + i. Lunar totals are day numbers
// directly, because day 1 is lunar new year 1000. Solar totals count from solar January 1, 1000,
// so they need kDayOneOffset subtracted to join the series.
struct RunningSums {
  std::array<long long, kLunarTableYearCount> lunarYearEnds{};
  std::array<long long, kLunarTableYearCount> solarYearEnds{};

  RunningSums() {
    long long lunar = 0;
    long long solar = 0;
    for (std::size_t i = 0; i < lunarYearEnds.size(); ++i) {
      lunar += yearLength(lunarTableYears[i]);
      solar += solarLeap(lunarTableYears[i]) ? 366 : 365;
      lunarYearEnds[i] = lunar;
      solarYearEnds[i] = solar;
    }
  }
};

const RunningSums& sums() {
  static const RunningSums built; // thread-safe one-time initialisation
  return built;
}

// L(Y) and S(Y) for Y = 999 to 2050; callers keep Y in that range.
long long lunarEnd(int year) {
  return year < kLunarTableFirstYear ? 0 : sums().lunarYearEnds[static_cast<std::size_t>(year - kLunarTableFirstYear)];
}
long long solarEnd(int year) {
  return year < kLunarTableFirstYear ? 0 : sums().solarYearEnds[static_cast<std::size_t>(year - kLunarTableFirstYear)];
}

} // namespace

int lunarTableLeapMonth(int lunarYear) { return inTable(lunarYear) ? leapMonthOf(word(lunarYear)) : 0; }

long long lunarTableYearEnd(int lunarYear) { return inTable(lunarYear) ? lunarEnd(lunarYear) : 0; }

long long lunarTableSolarYearEnd(int solarYear) { return inTable(solarYear) ? solarEnd(solarYear) : 0; }

long long lunarTableSolarDayNumber(int year, int month, int day) {
  if (!inTable(year) || month < 1 || month > 12) {
    // Outside the table the same count follows from the proleptic Gregorian calendar, which is
    // what bit 30 of every word encodes.
    static const long long dayZero = Calendar::dayNumber(CivilDate{1000, 2, 13}) - 1;
    return Calendar::dayNumber(CivilDate{year, month, day}) - dayZero;
  }
  const std::uint32_t w = word(year);
  // Adds the days of earlier solar years and months, then shifts by the offset. For example,
  // 1000-02-13 gives 0 + 31 + 13 - 43 = 1.
  long long n = solarEnd(year - 1);
  for (int m = 1; m < month; ++m) n += solarMonthLength(w, m);
  return n + day - kDayOneOffset;
}

int lunarTableMonthLength(int year, int month, bool isLeapMonth) {
  if (!inTable(year) || month < 1 || month > 12) return 29;
  const std::uint32_t w = word(year);
  if (isLeapMonth && month == leapMonthOf(w)) return ((w >> 16) & 1u) != 0 ? 30 : 29;
  return regularMonthIsLong(w, month) ? 30 : 29;
}

int lunarTableDaysThroughMonth(int year, int month, bool includeLeap) {
  if (year < kLunarTableFirstYear || month < 1) return 0;
  // Years past the table read as a zero word, so every month counts 29 days and no leap month is
  // added.
  const std::uint32_t w = year <= kLunarTableLastYear ? word(year) : 0;
  int days = 0;
  for (int m = 1; m <= month; ++m) {
    days += year <= kLunarTableLastYear && m <= 12 && regularMonthIsLong(w, m) ? 30 : 29;
  }
  if (includeLeap && year <= kLunarTableLastYear) {
    const int leap = leapMonthOf(w);
    if (leap != 0 && leap <= month) days += lunarTableMonthLength(year, leap, true);
  }
  return days;
}

std::optional<LunarDate> lunarTableSolarToLunar(int year, int month, int day) {
  if (!inTable(year) || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  const long long n = lunarTableSolarDayNumber(year, month, day);
  // A solar date before the lunar new year of its number belongs to the previous lunar year. For
  // example, solar 1000-01-10 gives n = -33, which is below 1, so it falls in lunar year 999 and
  // yields none.
  const int lunarYear = n < lunarEnd(year - 1) + 1 ? year - 1 : year;
  // Solar dates before lunar 1000-01-01 belong to a lunar year the table does not hold.
  if (lunarYear < kLunarTableFirstYear) return std::nullopt;

  const std::uint32_t w = word(lunarYear);
  const int leap = leapMonthOf(w);
  const long long yearStart = lunarEnd(lunarYear - 1) + 1;
  // The first month from the top whose first day is not after n holds the date. Each first day
  // already includes a leap month that follows an earlier month.
  for (int m = 12; m >= 1; --m) {
    const long long first = yearStart + lunarTableDaysThroughMonth(lunarYear, m - 1, true);
    if (first > n) continue;
    long long start = first;
    bool isLeap = false;
    const int regularLength = lunarTableMonthLength(lunarYear, m, false);
    // Days past the regular month's length belong to the leap month that follows it.
    if (m == leap && n >= start + regularLength) {
      isLeap = true;
      start += regularLength;
    }
    return LunarDate{lunarYear, m, static_cast<int>(n - start + 1), isLeap};
  }
  return std::nullopt;
}

std::optional<CivilDate> lunarTableLunarToSolar(int year, int month, int day, bool isLeapMonth) {
  if (!inTable(year) || month < 1 || month > 12 || day < 1 || day > 30) return std::nullopt;
  long long n = lunarEnd(year - 1) + lunarTableDaysThroughMonth(year, month - 1, true) + day;
  if (isLeapMonth && month == lunarTableLeapMonth(year)) n += lunarTableMonthLength(year, month, false);

  // Solar December 31 of `year` is day solarEnd(year) - 43 in the series. Any n from
  // solarEnd(year) - 42 on therefore falls in the next solar year.
  const int solarYear = n >= solarEnd(year) - 42 ? year + 1 : year;
  if (solarYear > kLunarTableLastYear) return std::nullopt;
  const std::uint32_t w = word(solarYear);
  long long monthFirst[13];
  // This is the series day number of January 1 of solarYear.
  long long first = solarEnd(solarYear - 1) + 1 - kDayOneOffset;
  for (int m = 1; m <= 12; ++m) {
    monthFirst[m] = first;
    first += solarMonthLength(w, m);
  }
  for (int m = 12; m >= 1; --m) {
    if (monthFirst[m] <= n) return CivilDate{solarYear, m, static_cast<int>(n - monthFirst[m] + 1)};
  }
  return std::nullopt;
}

} // namespace pelimo
