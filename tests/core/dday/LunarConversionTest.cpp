#include "core/dday/LunarConversion.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using test::at;
using test::newYork;
using test::seoul;

TEST(LunarConversion, LunarTextOfSolarDays) {
  EXPECT_EQ(DDayCalc::lunarText(at(seoul(), 2025, 7, 25, 23, 59), seoul()), "음력 윤6월 1일");
  EXPECT_EQ(DDayCalc::lunarText(at(seoul(), 2024, 2, 10), seoul()), "음력 1월 1일");
  EXPECT_EQ(DDayCalc::lunarText(at(seoul(), 2024, 2, 9), seoul()), "음력 12월 30일");
  // The same instant is another day in New York.
  EXPECT_EQ(DDayCalc::lunarText(at(seoul(), 2024, 2, 10, 9), newYork()), "음력 12월 30일");
  EXPECT_EQ(DDayCalc::lunarDateText(12, 30, false), "음력 12월 30일");
  EXPECT_EQ(DDayCalc::lunarDateText(1, 1, true), "음력 윤1월 1일");
}

TEST(LunarConversion, LunarTextOutsideTheTableUsesTheChineseCalendar) {
  // Solar 2051-02-11 is the Chinese new year's day of 2051.
  EXPECT_EQ(DDayCalc::lunarText(at(seoul(), 2051, 2, 11, 12), seoul()), "음력 1월 1일");
}

TEST(LunarConversion, LunarYearFromTheTableOnly) {
  EXPECT_EQ(DDayCalc::lunarYear(at(seoul(), 2024, 2, 9), seoul()), 2023);
  EXPECT_EQ(DDayCalc::lunarYear(at(seoul(), 2024, 2, 10), seoul()), 2024);
  EXPECT_EQ(DDayCalc::lunarYear(at(seoul(), 2051, 6, 1), seoul()), std::nullopt);
}

TEST(LunarConversion, SolarDatesFromTheTable) {
  struct Case {
    int year, month, day;
    bool leap;
    CivilDate solar;
  };
  for (const Case& c : {Case{2025, 6, 1, true, {2025, 7, 25}}, Case{2025, 6, 1, false, {2025, 6, 25}},
                        Case{2024, 5, 1, true, {2024, 6, 6}}, Case{2024, 5, 1, false, {2024, 6, 6}},
                        Case{2033, 11, 1, true, {2033, 12, 22}}, Case{1000, 1, 1, false, {1000, 2, 13}}}) {
    for (const Calendar* calendar : {&seoul(), &newYork()}) {
      const auto date = DDayCalc::solarDate(c.year, c.month, c.day, c.leap, *calendar);
      ASSERT_TRUE(date) << c.year << "-" << c.month << "-" << c.day;
      EXPECT_EQ(*date, *calendar->startOfDay(c.solar)) << c.year << "-" << c.month << "-" << c.day;
    }
  }
}

TEST(LunarConversion, DatesBefore1582AreProlepticGregorian) {
  // Lunar 1500-01-01 is solar 1500-02-09 in the proleptic Gregorian calendar (Julian 01-30), and
  // the Chinese calendar, read through the same proleptic dates, agrees.
  const auto date = DDayCalc::solarDate(1500, 1, 1, false, seoul());
  ASSERT_TRUE(date);
  EXPECT_EQ(seoul().date(*date), (CivilDate{1500, 2, 9}));
  EXPECT_EQ(DDayCalc::chineseCalendarDate(1500, 1, 1, false, seoul()), date);
  EXPECT_EQ(DDayCalc::lunarText(*date, seoul()), "음력 1월 1일");
  EXPECT_EQ(DDayCalc::lunarYear(*date, seoul()), 1500);
}

TEST(LunarConversion, ChineseCalendarOutsideTheTable) {
  // Lunar 2051-01-01: the first Chinese new year's day from solar 2051-01-01 on.
  const auto newYear = DDayCalc::solarDate(2051, 1, 1, false, seoul());
  ASSERT_TRUE(newYear);
  EXPECT_EQ(seoul().date(*newYear), (CivilDate{2051, 2, 11}));
  EXPECT_EQ(DDayCalc::chineseCalendarDate(2051, 1, 1, false, seoul()), newYear);
  // Before the table: the new year's day of 999 is proleptic 999-01-25, and the year it opens runs
  // into the table's first day, lunar 1000-01-01 = solar 1000-02-13.
  const auto early = DDayCalc::solarDate(999, 1, 1, false, seoul());
  ASSERT_TRUE(early);
  EXPECT_EQ(seoul().date(*early), (CivilDate{999, 1, 25}));
  const auto lastOf999 = DDayCalc::solarDate(999, 12, 1, false, seoul());
  ASSERT_TRUE(lastOf999);
  const long long daysToTable = seoul().daysBetween(*lastOf999, *DDayCalc::solarDate(1000, 1, 1, false, seoul()));
  EXPECT_TRUE(daysToTable == 29 || daysToTable == 30) << daysToTable;
}

TEST(LunarConversion, ChineseCalendarLeapRequestWithoutLeapMonthGivesRegularMonth) {
  // 2052 has its leap month after month 8 in the Chinese calendar, none after month 3.
  const auto leap = DDayCalc::chineseCalendarDate(2052, 3, 1, true, seoul());
  const auto regular = DDayCalc::chineseCalendarDate(2052, 3, 1, false, seoul());
  ASSERT_TRUE(regular);
  EXPECT_EQ(leap, regular);
  EXPECT_FALSE(DDayCalc::hasLeapMonth(2052, 3, seoul()));
}

TEST(LunarConversion, ChineseCalendarLeapMonthsAndLengths) {
  // The Chinese calendar puts a leap month after month 8 of 2052.
  EXPECT_TRUE(DDayCalc::hasLeapMonth(2052, 8, seoul()));
  const auto leapEighth = DDayCalc::chineseCalendarDate(2052, 8, 1, true, seoul());
  const auto regularEighth = DDayCalc::chineseCalendarDate(2052, 8, 1, false, seoul());
  ASSERT_TRUE(leapEighth && regularEighth);
  const long long gap = seoul().daysBetween(*regularEighth, *leapEighth);
  EXPECT_TRUE(gap == 29 || gap == 30) << gap;
  EXPECT_EQ(DDayCalc::lunarMonthLength(2052, 8, false, seoul()), gap);
  const int length = DDayCalc::lunarMonthLength(2052, 8, true, seoul());
  EXPECT_TRUE(length == 29 || length == 30);
}

TEST(LunarConversion, TableLeapMonthsAndLengths) {
  EXPECT_TRUE(DDayCalc::hasLeapMonth(2025, 6, seoul()));
  EXPECT_FALSE(DDayCalc::hasLeapMonth(2025, 5, seoul()));
  EXPECT_FALSE(DDayCalc::hasLeapMonth(2024, 6, seoul()));
  EXPECT_FALSE(DDayCalc::hasLeapMonth(2024, 0, seoul()));
  EXPECT_EQ(DDayCalc::lunarMonthLength(2025, 6, true, seoul()), 29);
  EXPECT_EQ(DDayCalc::lunarMonthLength(2025, 6, false, seoul()), 30);
}

} // namespace
} // namespace pelimo
