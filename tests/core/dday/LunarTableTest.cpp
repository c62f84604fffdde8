/*
 * Checks the lunar table's packed per-year words and the lookups built on them: the bit layout of
 * every word, month lengths and leap months, a day count that makes solar 1000-02-13 day 1, and
 * conversions in both directions. Known rows and known dates pin the expected values. Loops over
 * every table year and every table day check that the fields agree with each other and that
 * solar-to-lunar and lunar-to-solar undo each other. Outside solar 1000-02-13 through 2050-12-31,
 * conversions return no value.
 */
#include "core/dday/LunarTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <set>

namespace pelimo {
namespace {

// Reads a regular month's size from the word itself, so the test does not depend on the library's
// lookup. Month 1 is bit 11 and month 12 is bit 0; a set bit means 30 days and a clear bit means
// 29.
int regularMonthSize(std::uint32_t word, int month) { return ((word >> (12 - month)) & 1u) != 0 ? 30 : 29; }

TEST(LunarTableWords, DecodedRowsMatchThePublishedTable) {
  struct Row {
    int year;
    std::uint32_t word;
    std::array<int, 12> months;
    int leapMonth;
    int leapSize;
    // The whole lunar year's day count, leap month included.
    int yearLength;
    bool gregorianLeap;
  };
  const Row rows[] = {
      {1000, 0x82C60A57, {30, 29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30}, 0, 0, 355, false},
      {2024, 0xC2C404B6, {29, 30, 29, 29, 30, 29, 30, 30, 29, 30, 30, 29}, 0, 0, 354, true},
      {2025, 0x83006A6E, {30, 29, 30, 29, 29, 30, 30, 29, 30, 30, 30, 29}, 6, 29, 384, false},
      {2033, 0x8300B4AF, {29, 30, 29, 29, 30, 29, 30, 29, 30, 30, 30, 30}, 11, 29, 384, false},
      {2050, 0x830138B6, {30, 29, 29, 29, 30, 29, 30, 30, 29, 30, 30, 29}, 3, 30, 384, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.year);
    // Index is the year minus the first table year, so year 1000 reads element 0.
    const std::uint32_t word = lunarTableYears[static_cast<std::size_t>(row.year - kLunarTableFirstYear)];
    EXPECT_EQ(word, row.word);
    for (int m = 1; m <= 12; ++m) EXPECT_EQ(lunarTableMonthLength(row.year, m, false), row.months[m - 1]) << m;
    EXPECT_EQ(lunarTableLeapMonth(row.year), row.leapMonth);
    if (row.leapMonth != 0) {
      EXPECT_EQ(lunarTableMonthLength(row.year, row.leapMonth, true), row.leapSize);
    }
    // Counting through month 12 with the leap flag covers the whole year. For 2025 the twelve
    // regular months sum to 355, and the 29-day leap month brings the total to 384.
    EXPECT_EQ(lunarTableDaysThroughMonth(row.year, 12, true), row.yearLength);
    EXPECT_EQ(Calendar::isLeapYear(row.year), row.gregorianLeap);
  }
}

// Checks the full word layout for every year: bits 0–11 hold the regular month sizes, bits 12–15
// the leap month (0 means none), bit 16 the leap month's size, bits 17–25 the year's day total,
// bits 26–29 zero, bit 30 the Gregorian leap rule, and bit 31 always set.
TEST(LunarTableWords, EveryWordIsConsistent) {
  int leapYears = 0;
  std::set<int> lengths;
  for (int year = kLunarTableFirstYear; year <= kLunarTableLastYear; ++year) {
    SCOPED_TRACE(year);
    const std::uint32_t word = lunarTableYears[static_cast<std::size_t>(year - kLunarTableFirstYear)];
    int sum = 0;
    for (int m = 1; m <= 12; ++m) sum += regularMonthSize(word, m);
    const int leap = static_cast<int>((word >> 12) & 0xF);
    if (leap != 0) {
      ++leapYears;
      // A leap month adds 30 days if bit 16 is set and 29 if it is clear.
      sum += ((word >> 16) & 1u) != 0 ? 30 : 29;
    } else {
      // In a year without a leap month, bit 16 must stay clear.
      EXPECT_EQ((word >> 16) & 1u, 0u) << "leap size without a leap month";
    }
    EXPECT_EQ(static_cast<int>((word >> 17) & 0x1FF), sum) << "bits 17-25 are the month sums";
    EXPECT_EQ((word >> 26) & 0xF, 0u);
    EXPECT_EQ(((word >> 30) & 1u) != 0, Calendar::isLeapYear(year)) << "bit 30 is the Gregorian leap rule";
    EXPECT_EQ(word >> 31, 1u);
    EXPECT_LE(leap, 12);
    lengths.insert(sum);
  }
  EXPECT_EQ(leapYears, 387);
  // Common years are 353–356 days long and leap-month years 383–385; no other length occurs
  // anywhere in the table.
  EXPECT_EQ(lengths, (std::set<int>{353, 354, 355, 356, 383, 384, 385}));
}

TEST(LunarTableDayNumbers, AnchorAndEnds) {
  EXPECT_EQ(lunarTableSolarDayNumber(1000, 2, 13), 1);
  // The year end is the day number of the lunar year's last day. Solar 2050-12-31 is lunar 11-18
  // (day 383827). The remaining 12 days of the 30-day month 11 and the 29 days of month 12 add 41,
  // giving 383868.
  EXPECT_EQ(lunarTableYearEnd(2050), 383868);
  EXPECT_EQ(lunarTableSolarDayNumber(2050, 12, 31), 383827);
  EXPECT_EQ(lunarTableYearEnd(999), 0);
  // Outside the table the count runs on: solar 1000-01-01 is 42 days before day 1.
  EXPECT_EQ(lunarTableSolarDayNumber(1000, 1, 1), -42);
  EXPECT_EQ(lunarTableSolarDayNumber(2051, 1, 1), 383828);
  // The day count normalizes overflowing fields: month 13 rolls into the next January. Conversion
  // does not normalize them and refuses the same date (see OutsideTheTableGivesNone).
  EXPECT_EQ(lunarTableSolarDayNumber(2024, 13, 1), lunarTableSolarDayNumber(2025, 1, 1));
  // February 30 of a common year counts as March 2.
  EXPECT_EQ(lunarTableSolarDayNumber(2025, 2, 30), lunarTableSolarDayNumber(2025, 3, 2));
}

TEST(LunarTableLookups, MonthLengths) {
  struct Case {
    int year, month;
    bool leap;
    int expected;
  };
  // A leap request for a month with no leap month gives that regular month's length, as 2025-5
  // does (29). Years outside the table and month 13 give 29.
  for (const Case& c : {Case{2025, 6, true, 29}, Case{2025, 6, false, 30}, Case{2050, 3, true, 30},
                        Case{2025, 5, true, 29}, Case{2051, 1, false, 29}, Case{2025, 13, false, 29},
                        Case{999, 1, false, 29}}) {
    EXPECT_EQ(lunarTableMonthLength(c.year, c.month, c.leap), c.expected) << c.year << "-" << c.month;
  }
}

TEST(LunarTableLookups, DaysThroughMonth) {
  // Through leap month 6 of 2025: 177 days for regular months 1–6 plus the 29-day leap month gives
  // 206. Through month 5 the leap flag adds nothing, since the leap month comes after month 6.
  EXPECT_EQ(lunarTableDaysThroughMonth(2025, 6, true), 206);
  EXPECT_EQ(lunarTableDaysThroughMonth(2025, 5, true), 147);
  EXPECT_EQ(lunarTableDaysThroughMonth(2025, 6, false), 177);
  EXPECT_EQ(lunarTableDaysThroughMonth(2025, 0, true), 0);
  // Years outside the table count no days.
  EXPECT_EQ(lunarTableDaysThroughMonth(999, 5, false), 0);
}

struct Conversion {
  CivilDate solar;
  LunarDate lunar;
};

TEST(LunarTableConversion, KnownDatesBothWays) {
  // The cases include both month 6s of 2025, both month 11s of 2033, the year boundary, and the
  // table's first and last convertible solar days.
  const Conversion cases[] = {
      {{2024, 2, 10}, {2024, 1, 1, false}},  {{2024, 2, 9}, {2023, 12, 30, false}},
      {{2025, 1, 29}, {2025, 1, 1, false}},  {{2025, 7, 25}, {2025, 6, 1, true}},
      {{2025, 6, 25}, {2025, 6, 1, false}},  {{2025, 7, 24}, {2025, 6, 30, false}},
      {{2027, 2, 7}, {2027, 1, 1, false}},   {{2033, 12, 22}, {2033, 11, 1, true}},
      {{2033, 11, 22}, {2033, 11, 1, false}}, {{2034, 1, 20}, {2033, 12, 1, false}},
      {{1000, 2, 13}, {1000, 1, 1, false}},  {{2050, 12, 31}, {2050, 11, 18, false}},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::Message() << c.solar.year << "-" << c.solar.month << "-" << c.solar.day);
    EXPECT_EQ(lunarTableSolarToLunar(c.solar.year, c.solar.month, c.solar.day), c.lunar);
    EXPECT_EQ(lunarTableLunarToSolar(c.lunar.year, c.lunar.month, c.lunar.day, c.lunar.isLeapMonth), c.solar);
  }
}

TEST(LunarTableConversion, OutsideTheTableGivesNone) {
  EXPECT_FALSE(lunarTableSolarToLunar(1000, 2, 12));
  EXPECT_FALSE(lunarTableSolarToLunar(1000, 1, 1));
  EXPECT_FALSE(lunarTableSolarToLunar(999, 12, 31));
  EXPECT_FALSE(lunarTableSolarToLunar(2051, 1, 1));
  EXPECT_FALSE(lunarTableSolarToLunar(2024, 13, 1));
  EXPECT_FALSE(lunarTableSolarToLunar(2024, 1, 32));
  // Lunar 2050-11-19 is the solar day after 2050-12-31, so conversion stops at the solar end of
  // the table even though the lunar year runs on.
  EXPECT_FALSE(lunarTableLunarToSolar(2050, 11, 19, false));
  EXPECT_FALSE(lunarTableLunarToSolar(2051, 1, 1, false));
  EXPECT_FALSE(lunarTableLunarToSolar(999, 12, 1, false));
  EXPECT_FALSE(lunarTableLunarToSolar(2024, 1, 31, false));
}

TEST(LunarTableConversion, LeapFlagAndOverlongDays) {
  // 2024 has no leap month: the flag is ignored.
  EXPECT_EQ(lunarTableLunarToSolar(2024, 5, 1, true), lunarTableLunarToSolar(2024, 5, 1, false));
  // Day 30 of the 29-day first month runs into the second.
  EXPECT_EQ(lunarTableLunarToSolar(2024, 1, 30, false), (CivilDate{2024, 3, 10}));
  EXPECT_EQ(lunarTableLunarToSolar(2024, 2, 1, false), (CivilDate{2024, 3, 10}));
}

// Walks every solar day of the table. Each step must raise the day number by exactly one, give a
// lunar day within its month's length, and convert back to the same solar date. ASSERT stops at
// the first failure instead of repeating it for thousands of later days.
TEST(LunarTableConversion, EveryDayOfTheTableRoundTrips) {
  const long long first = Calendar::dayNumber({1000, 2, 13});
  const long long last = Calendar::dayNumber({2050, 12, 31});
  long long expectedDayNumber = 1;
  for (long long n = first; n <= last; ++n, ++expectedDayNumber) {
    const CivilDate solar = Calendar::fromDayNumber(n);
    ASSERT_EQ(lunarTableSolarDayNumber(solar.year, solar.month, solar.day), expectedDayNumber);
    const auto lunar = lunarTableSolarToLunar(solar.year, solar.month, solar.day);
    ASSERT_TRUE(lunar) << n;
    ASSERT_GE(lunar->day, 1);
    ASSERT_LE(lunar->day, lunarTableMonthLength(lunar->year, lunar->month, lunar->isLeapMonth));
    ASSERT_EQ(lunarTableLunarToSolar(lunar->year, lunar->month, lunar->day, lunar->isLeapMonth), solar)
        << solar.year << "-" << solar.month << "-" << solar.day;
  }
}

} // namespace
} // namespace pelimo
