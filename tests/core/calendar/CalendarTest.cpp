/*
 * Tests Calendar's zone-aware conversions between instants and wall-clock fields, including
 * daylight-saving gaps and overlaps, and its proleptic Gregorian day arithmetic. It also covers
 * locale-dependent date formatting, positional printf-style formatting, and reading and searching
 * the Chinese lunar calendar. Expected instants are built in UTC with utc() and compared with
 * results in Seoul, New York and Havana.
 */
#include "core/calendar/Calendar.h"
#include "core/calendar/ChineseCalendar.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Builds a UTC instant from civil fields; for example, utc(2024, 12, 31, 15, 30, 5) is 15:30:05
// UTC on that day.
Timestamp utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) {
  return Timestamp(std::chrono::sys_days(std::chrono::year(y) / m / d)) + hours(h) + minutes(min) + seconds(s);
}

// forTimeZone returns an optional; these zones are expected to exist, so it is dereferenced
// without a check.
const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
const Calendar newYork = *Calendar::forTimeZone("America/New_York");

TEST(Calendar, UnknownZoneIsRefused) {
  // An unknown or empty zone id gives no calendar.
  EXPECT_FALSE(Calendar::forTimeZone("Mars/Olympus_Mons"));
  EXPECT_FALSE(Calendar::forTimeZone(""));
  EXPECT_EQ(seoul.timeZoneId(), "Asia/Seoul");
}

TEST(Calendar, PartsAreWallClockFieldsOfTheZone) {
  // 2024-12-31 15:30 UTC is 2025-01-01 00:30 in Seoul, a Wednesday.
  const DateParts parts = seoul.parts(utc(2024, 12, 31, 15, 30, 5));
  EXPECT_EQ(parts.date, (CivilDate{2025, 1, 1}));
  // Weekdays count from 1 on Sunday, so Wednesday is 4.
  EXPECT_EQ(parts.weekday, 4);
  EXPECT_EQ(parts.hour, 0);
  EXPECT_EQ(parts.minute, 30);
  EXPECT_EQ(parts.second, 5);
  // 03:00 UTC on January 1 is still 22:00 on December 31 in New York, which is five hours behind.
  EXPECT_EQ(newYork.date(utc(2025, 1, 1, 3)), (CivilDate{2024, 12, 31}));
}

TEST(Calendar, StartOfDayAndNextDayAcrossDaylightSaving) {
  // 2025-03-09 (spring forward) has 23 hours in New York, 2025-11-02 (fall back) 25.
  const Timestamp springDay = utc(2025, 3, 9, 16);
  EXPECT_EQ(newYork.startOfDay(springDay), utc(2025, 3, 9, 5));
  EXPECT_EQ(newYork.startOfNextDay(springDay), utc(2025, 3, 10, 4));
  const Timestamp fallDay = utc(2025, 11, 2, 16);
  EXPECT_EQ(newYork.startOfDay(fallDay), utc(2025, 11, 2, 4));
  EXPECT_EQ(newYork.startOfNextDay(fallDay), utc(2025, 11, 3, 5));
  // From 04:00 UTC on the fall-back day to 05:00 UTC the next day is 25 hours.
  EXPECT_EQ(newYork.startOfNextDay(fallDay) - newYork.startOfDay(fallDay), hours(25));
}

TEST(Calendar, WallTimeInGapsAndRepeats) {
  // 02:30 does not exist on 2025-03-09: the next moment that does is 03:00 EDT (07:00 UTC).
  EXPECT_EQ(newYork.wallTime({2025, 3, 9}, 2, 30), utc(2025, 3, 9, 7));
  // 01:30 occurs twice on 2025-11-02: the first is 01:30 EDT (05:30 UTC).
  EXPECT_EQ(newYork.wallTime({2025, 11, 2}, 1, 30), utc(2025, 11, 2, 5, 30));
  // Seoul is nine hours ahead of UTC, so 08:30 on June 1 is 23:30 UTC the day before.
  EXPECT_EQ(seoul.wallTime({2025, 6, 1}, 8, 30), utc(2025, 5, 31, 23, 30));
  // For year 40000, wallTime returns an empty result.
  EXPECT_FALSE(seoul.wallTime({40000, 1, 1}, 0, 0));
}

TEST(Calendar, MidnightGapStartsTheDayAtTheChange) {
  // Havana moved its clocks from 00:00 to 01:00 on 2025-03-09.
  const Calendar havana = *Calendar::forTimeZone("America/Havana");
  const auto start = havana.startOfDay(CivilDate{2025, 3, 9});
  ASSERT_TRUE(start);
  // The day starts at 01:00, the first wall time that exists on it.
  EXPECT_EQ(havana.parts(*start).hour, 1);
  EXPECT_EQ(havana.date(*start), (CivilDate{2025, 3, 9}));
}

TEST(Calendar, DaysBetweenIgnoresTimeOfDay) {
  // The two instants are two minutes apart but on either side of Seoul midnight (15:00 UTC), so
  // they are one day apart.
  EXPECT_EQ(seoul.daysBetween(utc(2025, 1, 1, 14, 59), utc(2025, 1, 1, 15, 1)), 1); // 23:59 -> 00:01
  EXPECT_EQ(seoul.daysBetween(utc(2025, 1, 2), utc(2025, 1, 1)), -1);
  // A week spanning the spring-forward change is only 167 hours long, yet it still counts as seven
  // days.
  EXPECT_EQ(newYork.daysBetween(utc(2025, 3, 8, 12), utc(2025, 3, 15, 12)), 7);
}

TEST(Calendar, CivilArithmeticIsProlepticGregorian) {
  EXPECT_EQ(Calendar::daysInMonth(2024, 2), 29);
  EXPECT_EQ(Calendar::daysInMonth(1900, 2), 28);
  EXPECT_EQ(Calendar::daysInMonth(2000, 2), 29);
  EXPECT_EQ(Calendar::daysInMonth(1500, 2), 28); // the Julian calendar would say 29
  // 7 is Saturday, and 1582-10-15, a Friday, is 6.
  EXPECT_EQ(Calendar::weekday({2025, 12, 13}), 7);
  EXPECT_EQ(Calendar::weekday({1582, 10, 15}), 6);
  EXPECT_EQ(Calendar::addingDays({2024, 2, 28}, 2), (CivilDate{2024, 3, 1}));
  // Month 13 rolls over into January of the next year instead of being rejected.
  EXPECT_EQ(Calendar::dayNumber({2024, 13, 1}), Calendar::dayNumber({2025, 1, 1}));
  // Seoul counted 08:27:52 from UTC before 1908: the start of a day in 1500 is still its midnight.
  const auto early = seoul.startOfDay(CivilDate{1500, 3, 1});
  ASSERT_TRUE(early);
  EXPECT_EQ(seoul.parts(*early).hour, 0);
  EXPECT_EQ(seoul.date(*early), (CivilDate{1500, 3, 1}));
}

TEST(DateFormatting, LocalePatterns) {
  const Timestamp noonSeoul = utc(2025, 7, 25, 3);
  EXPECT_EQ(formatDate(noonSeoul, "MMMEd", seoul, "ko_KR"), "7월 25일 (금)");
  EXPECT_EQ(formatDate(noonSeoul, "MMMd", seoul, "ko_KR"), "7월 25일");
  EXPECT_EQ(formatDate(noonSeoul, "MMMEd", seoul, "en_US"), "Fri, Jul 25");
  // 03:00 UTC is noon in Seoul but 23:00 the previous evening in New York, hence Thursday the
  // 24th.
  EXPECT_EQ(formatDate(noonSeoul, "MMMEd", newYork, "en_US"), "Thu, Jul 24");
}

TEST(Localized, IntegerFormats) {
  EXPECT_EQ(localizedFormat("음력 %1$d월 %2$d일", 6, 1), "음력 6월 1일");
  // Positional arguments may appear in a different order from the one in which they are passed.
  EXPECT_EQ(localizedFormat("%2$d-%1$d", 6, 1), "1-6");
  EXPECT_EQ(localizedFormat("%d일 남았습니다", 7), "7일 남았습니다");
  // %% prints a literal percent sign, and the ll length modifier is accepted.
  EXPECT_EQ(localizedFormat("%lld%%", -3), "-3%");
  EXPECT_EQ(localizedFormat("%3$d %s", 1, 2), "%3$d %s"); // nothing is read that was not passed
  // %@ takes a string argument.
  EXPECT_EQ(localizedFormat("기한 %@", "7월 25일"), "기한 7월 25일");
}

TEST(ChineseCalendar, ReadsAndSearches) {
  // Solar 2025-07-25 is the first day of the leap sixth month.
  const auto leapSixth = chinese::monthDay(utc(2025, 7, 25, 3), seoul);
  ASSERT_TRUE(leapSixth);
  EXPECT_EQ(leapSixth->month, 6);
  EXPECT_EQ(leapSixth->day, 1);
  EXPECT_TRUE(leapSixth->isLeapMonth);
  // That leap month has 29 days.
  EXPECT_EQ(chinese::daysInMonth(utc(2025, 7, 25, 3), seoul), 29);
  // The next lunar new year's day after 2025-12-31 in Seoul is solar 2026-02-17.
  const auto newYear = chinese::nextMatch(utc(2025, 12, 31), {1, 1, false}, 14, seoul);
  ASSERT_TRUE(newYear);
  EXPECT_EQ(*newYear, *seoul.startOfDay(CivilDate{2026, 2, 17}));
  // There is no thirteenth month, so the search returns nothing.
  EXPECT_FALSE(chinese::nextMatch(utc(2025, 12, 31), {13, 1, false}, 14, seoul));
}

} // namespace
} // namespace pelimo
