/*
 * Tests the DDayCalc functions that turn a stored D-Day into its next occurrence, plus the labels
 * and groupings shown for it. nextOccurrence gives the start of the first matching day on or after
 * the asked day, depending on the repeat rule and on solar or lunar dating. daysUntil counts
 * calendar days to that occurrence. label and dateText format the count, and todayCount and
 * partition sort a list by it. Solar cases run in both Seoul and New York, and lunar expectations
 * come from the solarDate conversion.
 */
#include "core/dday/DDayOccurrences.h"
#include "core/dday/LunarConversion.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace DDayCalc;
using test::at;
using test::lunarDDay;
using test::newYork;
using test::seoul;
using test::solarDDay;

// Reduces a timestamp to its civil date so that lunar results can be compared as plain dates.
CivilDate dayOf(Timestamp t, const Calendar& calendar = seoul()) { return calendar.date(t); }

// now is 15:00. The count is in calendar days, so the target day itself gives 0, the day before
// gives -1, and the day after gives 1. The next occurrence is always the start of the stored day.
TEST(DDayOccurrences, OneOffCountsTowardsItsDay) {
  const Timestamp now = at(seoul(), 2025, 5, 10, 15);
  struct Case {
    CivilDate date;
    long long days;
    const char* label;
    const char* prefix;
  };
  for (const Case& c : {Case{{2025, 5, 10}, 0, "D-DAY", "오늘 · "}, Case{{2025, 5, 11}, 1, "D-1", "내일 · "},
                        Case{{2025, 5, 9}, -1, "D+1", ""}, Case{{2025, 5, 15}, 5, "D-5", ""}}) {
    SCOPED_TRACE(c.label);
    DDay dday = solarDDay(seoul(), c.date.year, c.date.month, c.date.day);
    dday.date += std::chrono::hours(18) + std::chrono::minutes(30); // a time of day plays no part
    const Timestamp next = nextOccurrence(dday, now, seoul());
    EXPECT_EQ(next, *seoul().startOfDay(c.date));
    EXPECT_EQ(daysUntil(next, now, seoul()), c.days);
    EXPECT_EQ(label(daysUntil(next, now, seoul())), c.label);
    // rfind with position 0 checks for a prefix. An empty prefix matches any text, so for days 5
    // and -1 this only checks that no prefix is forced.
    EXPECT_EQ(dateText(next, c.days, seoul(), "ko_KR").rfind(c.prefix, 0), 0u);
  }
}

// 0 gives D-DAY, a positive n gives D-n, and a negative n gives D+ followed by its magnitude.
TEST(DDayOccurrences, Labels) {
  EXPECT_EQ(label(0), "D-DAY");
  EXPECT_EQ(label(1), "D-1");
  EXPECT_EQ(label(-1), "D+1");
  EXPECT_EQ(label(365), "D-365");
}

// Only counts of 0 and 1 get a prefix before the month, day and weekday.
TEST(DDayOccurrences, DateText) {
  const Timestamp day = at(seoul(), 2025, 7, 25);
  EXPECT_EQ(dateText(day, 0, seoul(), "ko_KR"), "오늘 · 7월 25일 (금)");
  EXPECT_EQ(dateText(day, 1, seoul(), "ko_KR"), "내일 · 7월 25일 (금)");
  EXPECT_EQ(dateText(day, 2, seoul(), "ko_KR"), "7월 25일 (금)");
  EXPECT_EQ(dateText(day, -1, seoul(), "ko_KR"), "7월 25일 (금)");
}

struct RuleCase {
  const char* name;
  CivilDate stored;
  DDayRepeatRule rule;
  bool monthEnd;
  CivilDate asked;
  CivilDate expected;
};

// A monthly day that a month lacks moves to the next month that has it. For example, the 30th
// asked on Jan 31 skips February and gives Mar 30. Month-end gives the asked month's last day, 28
// or 29 in February. A yearly Feb 29 falls on Feb 28 in common years.
TEST(DDayOccurrences, SolarRepeatRules) {
  const RuleCase cases[] = {
      // 2025-05-10 is a Saturday.
      {"weekly today", {2025, 1, 4}, DDayRepeatRule::weekly, false, {2025, 5, 10}, {2025, 5, 10}},
      {"weekly next day", {2025, 1, 4}, DDayRepeatRule::weekly, false, {2025, 5, 11}, {2025, 5, 17}},
      {"monthly 31st in April", {2025, 1, 31}, DDayRepeatRule::monthly, false, {2025, 4, 1}, {2025, 5, 31}},
      {"monthly 30th on Jan 31", {2025, 1, 30}, DDayRepeatRule::monthly, false, {2025, 1, 31}, {2025, 3, 30}},
      {"monthly 29th, common Feb", {2025, 1, 29}, DDayRepeatRule::monthly, false, {2025, 2, 10}, {2025, 3, 29}},
      {"monthly 29th, leap Feb", {2025, 1, 29}, DDayRepeatRule::monthly, false, {2024, 2, 10}, {2024, 2, 29}},
      {"monthly today", {2025, 1, 15}, DDayRepeatRule::monthly, false, {2025, 6, 15}, {2025, 6, 15}},
      {"month end on it", {2025, 1, 5}, DDayRepeatRule::monthly, true, {2025, 4, 30}, {2025, 4, 30}},
      {"month end on Mar 1", {2025, 1, 5}, DDayRepeatRule::monthly, true, {2025, 3, 1}, {2025, 3, 31}},
      {"month end in Feb", {2025, 1, 5}, DDayRepeatRule::monthly, true, {2025, 2, 3}, {2025, 2, 28}},
      {"month end in leap Feb", {2025, 1, 5}, DDayRepeatRule::monthly, true, {2024, 2, 3}, {2024, 2, 29}},
      {"yearly Feb 29, common year", {2024, 2, 29}, DDayRepeatRule::yearly, false, {2025, 2, 28}, {2025, 2, 28}},
      {"yearly Feb 29, after it", {2024, 2, 29}, DDayRepeatRule::yearly, false, {2025, 3, 1}, {2026, 2, 28}},
      {"yearly Feb 29, into leap", {2024, 2, 29}, DDayRepeatRule::yearly, false, {2027, 3, 1}, {2028, 2, 29}},
      {"yearly today", {2020, 5, 10}, DDayRepeatRule::yearly, false, {2025, 5, 10}, {2025, 5, 10}},
      {"yearly yesterday", {2020, 5, 9}, DDayRepeatRule::yearly, false, {2025, 5, 10}, {2026, 5, 9}},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Calendar* calendar : {&seoul(), &newYork()}) {
      DDay dday = solarDDay(*calendar, c.stored.year, c.stored.month, c.stored.day, c.rule);
      if (c.monthEnd) dday.monthlyLastDay = true;
      // Asking at 23:59 shows that a match on the asked day still counts until that day ends.
      const Timestamp asked = at(*calendar, c.asked.year, c.asked.month, c.asked.day, 23, 59);
      const Timestamp next = nextOccurrence(dday, asked, *calendar);
      EXPECT_EQ(next, *calendar->startOfDay(c.expected)) << calendar->timeZoneId();
    }
  }
}

// Lunar yearly dates are converted year by year. On 2025-01-05 the nearest future one still
// belongs to lunar year 2024. A leap-month request uses the leap month only where it exists and
// the regular month elsewhere.
TEST(DDayOccurrences, LunarYearly) {
  // Lunar 12-20 of 2024 is solar 2025-01-19: asked on 2025-01-05 it comes from lunar year Y - 1.
  const DDay twelfth = lunarDDay(seoul(), 2020, 12, 20, false, DDayRepeatRule::yearly);
  EXPECT_EQ(dayOf(nextOccurrence(twelfth, at(seoul(), 2025, 1, 5), seoul())), (CivilDate{2025, 1, 19}));
  // After it, the next one is lunar 2025-12-20 = solar 2026-02-07.
  EXPECT_EQ(dayOf(nextOccurrence(twelfth, at(seoul(), 2025, 1, 20), seoul())), (CivilDate{2026, 2, 7}));

  // Leap month 6 exists in 2025 only: the leap request falls on the leap month there and on the
  // regular month 6 in other years.
  const DDay leapSixth = lunarDDay(seoul(), 2025, 6, 1, true, DDayRepeatRule::yearly);
  EXPECT_EQ(dayOf(nextOccurrence(leapSixth, at(seoul(), 2025, 7, 1), seoul())), (CivilDate{2025, 7, 25}));
  EXPECT_EQ(dayOf(nextOccurrence(leapSixth, at(seoul(), 2025, 7, 26), seoul())),
            seoul().date(*DDayCalc::solarDate(2026, 6, 1, false, seoul())));

  // Day 30 of a 29-day month runs into the next month, as the conversion gives it.
  const DDay thirtieth = lunarDDay(seoul(), 2024, 1, 30, false, DDayRepeatRule::yearly);
  EXPECT_EQ(dayOf(nextOccurrence(thirtieth, at(seoul(), 2024, 3, 1), seoul())), (CivilDate{2024, 3, 10}));
}

// With its lunar month gone, the D-Day falls back to the start of its stored day, even though that
// is past. partition still lists it among the upcoming ones.
TEST(DDayOccurrences, LunarYearlyWithoutMonthCountsTowardsItsBaseDay) {
  DDay dday = lunarDDay(seoul(), 2024, 1, 1, false, DDayRepeatRule::yearly);
  dday.lunarMonth.reset();
  dday.date = at(seoul(), 2025, 1, 3, 10);
  const Timestamp now = at(seoul(), 2025, 5, 1);
  const Timestamp next = nextOccurrence(dday, now, seoul());
  EXPECT_EQ(next, at(seoul(), 2025, 1, 3));
  EXPECT_EQ(label(daysUntil(next, now, seoul())).substr(0, 2), "D+");
  const auto split = partition({dday}, now, seoul());
  EXPECT_EQ(split.upcoming.size(), 1u);
}

// A weekly rule follows the weekday of the stored solar date, so Monday 2025-01-06 gives Monday
// 05-12. weekday numbers Sunday as 1, so Monday is 2.
TEST(DDayOccurrences, LunarDDayWithWeeklyRuleFollowsItsStoredDate) {
  DDay dday = lunarDDay(seoul(), 2025, 6, 1, true, DDayRepeatRule::weekly);
  dday.date = at(seoul(), 2025, 1, 6); // a Monday
  EXPECT_EQ(Calendar::weekday(dayOf(nextOccurrence(dday, at(seoul(), 2025, 5, 10), seoul()))), 2);
}

// A lunar one-off uses its lunar date, so leap 6-1 of 2025 gives solar 07-25. With its day
// missing, baseDate returns the stored timestamp unchanged, time included.
TEST(DDayOccurrences, LunarOneOffUsesItsLunarDate) {
  const DDay dday = lunarDDay(seoul(), 2025, 6, 1, true);
  EXPECT_EQ(nextOccurrence(dday, at(seoul(), 2020, 1, 1), seoul()), at(seoul(), 2025, 7, 25));
  DDay unconvertible = lunarDDay(seoul(), 2025, 6, 1, false);
  unconvertible.lunarDay.reset();
  unconvertible.date = at(seoul(), 2025, 3, 3, 18);
  EXPECT_EQ(baseDate(unconvertible, seoul()), unconvertible.date);
}

// Weekdays run from 1 for Sunday to 7 for Saturday, and a match on the given day returns that
// day's start. Day 31 asked in June skips June and gives July 31.
TEST(DDayOccurrences, NextWeekdayAndMonthDayForTheEditor) {
  const Timestamp saturday = at(seoul(), 2025, 5, 10, 12);
  EXPECT_EQ(nextWeekday(7, saturday, seoul()), at(seoul(), 2025, 5, 10));
  EXPECT_EQ(nextWeekday(1, saturday, seoul()), at(seoul(), 2025, 5, 11));
  EXPECT_EQ(nextMonthDay(31, at(seoul(), 2025, 6, 1), seoul()), at(seoul(), 2025, 7, 31));
  EXPECT_EQ(nextMonthDay(10, saturday, seoul()), at(seoul(), 2025, 5, 10));
}

// At exactly 00:00 on Feb 28, that month end counts as reached and the next one, Mar 31, is
// returned. One minute earlier, Feb 28 is still returned.
TEST(DDayOccurrences, NextMonthEndLooksAtMost36MonthsAhead) {
  EXPECT_EQ(nextMonthEnd(at(seoul(), 2025, 2, 28, 0, 0), seoul()), at(seoul(), 2025, 3, 31));
  EXPECT_EQ(nextMonthEnd(at(seoul(), 2025, 2, 27, 23, 59), seoul()), at(seoul(), 2025, 2, 28));
}

// Only yearly rules have an ordinal. It is 1 from the stored day up to the first anniversary, 2 on
// it, and nothing before the stored day. The lunar case counts lunar years, 2024 minus 2020 plus
// 1, giving 5.
TEST(DDayOccurrences, YearlyOrdinal) {
  const DDay weekly = solarDDay(seoul(), 2020, 5, 10, DDayRepeatRule::weekly);
  EXPECT_EQ(yearlyOrdinal(weekly, at(seoul(), 2025, 1, 1), seoul()), std::nullopt);
  const DDay yearly = solarDDay(seoul(), 2020, 5, 10, DDayRepeatRule::yearly);
  EXPECT_EQ(yearlyOrdinal(yearly, at(seoul(), 2020, 12, 31), seoul()), 1);
  EXPECT_EQ(yearlyOrdinal(yearly, at(seoul(), 2021, 5, 10), seoul()), 2);
  EXPECT_EQ(yearlyOrdinal(yearly, at(seoul(), 2019, 12, 31), seoul()), std::nullopt);
  // Lunar: counted in lunar years; solar 2025-01-19 still belongs to lunar 2024.
  const DDay lunar = lunarDDay(seoul(), 2020, 12, 20, false, DDayRepeatRule::yearly);
  EXPECT_EQ(yearlyOrdinal(lunar, at(seoul(), 2025, 1, 19), seoul()), 5);
}

// The list is not in date order, which shows that partition sorts. Ids are fixed so that order can
// be checked.
TEST(DDayOccurrences, TodayCountAndPartition) {
  const Timestamp now = at(seoul(), 2025, 5, 10, 9);
  DDay today = solarDDay(seoul(), 2025, 5, 10);
  today.id = test::uuid("00000000-0000-4000-8000-00000000000A");
  DDay yesterday = solarDDay(seoul(), 2025, 5, 9);
  yesterday.id = test::uuid("00000000-0000-4000-8000-00000000000B");
  DDay lastYear = solarDDay(seoul(), 2024, 5, 9);
  lastYear.id = test::uuid("00000000-0000-4000-8000-00000000000C");
  DDay weeklyToday = solarDDay(seoul(), 2025, 1, 4, DDayRepeatRule::weekly);
  weeklyToday.id = test::uuid("00000000-0000-4000-8000-00000000000D");
  DDay sameDayAsToday = solarDDay(seoul(), 2025, 5, 10);
  sameDayAsToday.id = test::uuid("00000000-0000-4000-8000-00000000000E");
  DDay inAWeek = solarDDay(seoul(), 2025, 5, 17);
  inAWeek.id = test::uuid("00000000-0000-4000-8000-00000000000F");

  const std::vector<DDay> list{inAWeek, lastYear, today, yesterday, weeklyToday, sameDayAsToday};
  // today, sameDayAsToday and weeklyToday fall on 05-10; 2025-01-04 is a Saturday like 05-10.
  EXPECT_EQ(todayCount(list, now, seoul()), 3);

  // Upcoming items are ordered by next occurrence, with ties left in list order. Past items are
  // ordered latest first.
  const auto split = partition(list, now, seoul());
  ASSERT_EQ(split.upcoming.size(), 4u);
  EXPECT_EQ(split.upcoming[0].id, today.id); // same day: list order
  EXPECT_EQ(split.upcoming[1].id, weeklyToday.id);
  EXPECT_EQ(split.upcoming[2].id, sameDayAsToday.id);
  EXPECT_EQ(split.upcoming[3].id, inAWeek.id);
  ASSERT_EQ(split.past.size(), 2u);
  EXPECT_EQ(split.past[0].id, yesterday.id); // latest first
  EXPECT_EQ(split.past[1].id, lastYear.id);

  const auto empty = partition({}, now, seoul());
  EXPECT_TRUE(empty.upcoming.empty() && empty.past.empty());
}

} // namespace
} // namespace pelimo
