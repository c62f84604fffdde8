/*
 * Tests plannedReminders, which turns a list of D-Days into PlannedReminder entries. Each entry
 * has an id, fire time, title, body and badge, plus calendar matching fields when the request
 * repeats. The calls pass the list, the current time, a limit, a count of single requests per lead
 * for repeating D-Days (3 here), a badge offset added to the 1-based position, and the calendar.
 * The cases cover one-off and repeating rules, lead days, daylight-saving changes, the limit and
 * tie order. They also check that reminderIdentifiers covers every id a plan uses, and how
 * migrateLegacyReminder derives lead days.
 */
#include "core/dday/DDayReminders.h"

#include "core/dday/DDayOccurrences.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace pelimo {
namespace {

using namespace DDayCalc;
using test::at;
using test::newYork;
using test::seoul;
using test::solarDDay;

constexpr const char* kId = "00000000-0000-4000-8000-000000000001";

// Only the time of day of reminderAt shows in the planned fire times; the 2020 date never appears
// in them.
DDay withReminder(DDay dday, const Calendar& calendar, int hour, int minute, std::vector<int> leadDays) {
  dday.reminderAt = at(calendar, 2020, 1, 1, hour, minute);
  dday.reminderLeadDays = std::move(leadDays);
  return dday;
}

std::vector<std::string> ids(const std::vector<PlannedReminder>& plan) {
  std::vector<std::string> out;
  for (const auto& r : plan) out.push_back(r.id);
  return out;
}

TEST(DDayReminders, NoReminderTimeNoRecords) {
  DDay dday = solarDDay(seoul(), 2025, 6, 1);
  dday.reminderLeadDays = std::vector<int>{0, 1};
  // Lead days alone plan nothing: without reminderAt the plan is empty.
  EXPECT_TRUE(plannedReminders({dday}, at(seoul(), 2025, 5, 1), 60, 3, 0, seoul()).empty());
}

TEST(DDayReminders, OneOffWithLeadDays) {
  const DDay dday = withReminder(solarDDay(seoul(), 2025, 6, 20), seoul(), 8, 30, {7, 0, 1});
  // One-off ids take the form dday-, then the upper-case id, then -L and the lead.
  const std::string base = std::string("dday-") + kId + "-L";
  const auto plan = plannedReminders({dday}, at(seoul(), 2025, 6, 1), 60, 3, 10, seoul());
  ASSERT_EQ(plan.size(), 3u);
  // Entries are ordered by fire time, not by stored lead order: L7 on June 13, L1 on June 19, L0
  // on June 20.
  EXPECT_EQ(ids(plan), (std::vector<std::string>{base + "7", base + "1", base + "0"}));
  EXPECT_EQ(plan[0].fireAt, at(seoul(), 2025, 6, 13, 8, 30));
  EXPECT_EQ(plan[1].fireAt, at(seoul(), 2025, 6, 19, 8, 30));
  EXPECT_EQ(plan[2].fireAt, at(seoul(), 2025, 6, 20, 8, 30));
  EXPECT_EQ(plan[0].body, "7일 남았습니다 · '기념일'");
  EXPECT_EQ(plan[1].body, "내일입니다 · '기념일'");
  EXPECT_EQ(plan[2].body, "오늘입니다 · '기념일'");
  for (std::size_t p = 0; p < plan.size(); ++p) {
    EXPECT_EQ(plan[p].title, "펠 디데이");
    EXPECT_EQ(plan[p].ddayId, kId);
    EXPECT_FALSE(plan[p].repeating);
    EXPECT_FALSE(plan[p].matching);
    // Badges count on from the given 10, giving 11, 12 and 13.
    EXPECT_EQ(plan[p].badge, 11 + static_cast<std::int64_t>(p));
  }
  // The day before at 09:00 only the day's own reminder is left; after 08:30 on the day, none.
  EXPECT_EQ(ids(plannedReminders({dday}, at(seoul(), 2025, 6, 19, 9), 60, 3, 0, seoul())),
            (std::vector<std::string>{base + "0"}));
  // Reminders whose fire time has passed are dropped, and 08:31 is after the only remaining one at
  // 08:30.
  EXPECT_TRUE(plannedReminders({dday}, at(seoul(), 2025, 6, 20, 8, 31), 60, 3, 0, seoul()).empty());
}

TEST(DDayReminders, OneOffWithOnlyDisallowedLeadDaysUsesTheDayItself) {
  // effectiveLeadDays turns {5, -1} into {0}, so a single reminder falls on the day itself.
  const DDay dday = withReminder(solarDDay(seoul(), 2025, 6, 20), seoul(), 8, 30, {5, -1});
  const auto plan = plannedReminders({dday}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
  EXPECT_EQ(ids(plan), (std::vector<std::string>{std::string("dday-") + kId + "-L0"}));
}

TEST(DDayReminders, WeeklyIsOneRepeatingRequest) {
  // Stored on a Monday; planned on a Monday after 07:00 its firing has passed but it stays.
  const DDay dday = withReminder(solarDDay(seoul(), 2025, 1, 6, DDayRepeatRule::weekly), seoul(), 7, 0, {0});
  DDay later = withReminder(solarDDay(seoul(), 2025, 6, 20), seoul(), 8, 0, {0});
  later.id = test::uuid("00000000-0000-4000-8000-000000000002");
  // The weekly D-Day comes second in the list but sorts first, because its fire time today at
  // 07:00 is before June 20.
  const auto plan = plannedReminders({later, dday}, at(seoul(), 2025, 6, 16, 10), 60, 3, 0, seoul());
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].id, std::string("dday-") + kId + "-L0");
  EXPECT_TRUE(plan[0].repeating);
  // Matching holds hour 7, minute 0, weekday 2 and no month or day. Monday is 2 here, as Friday is
  // 6 in the store tests.
  EXPECT_EQ(plan[0].matching, (ReminderMatching{7, 0, 2, std::nullopt, std::nullopt}));
  // Today's 07:00 has already passed at 10:00, yet the repeating request stays in the plan.
  EXPECT_EQ(plan[0].fireAt, at(seoul(), 2025, 6, 16, 7));
  EXPECT_EQ(plan[0].body, "오늘입니다 · '기념일'");
  EXPECT_EQ(plan[0].badge, 1);
  EXPECT_EQ(plan[1].badge, 2);
}

TEST(DDayReminders, YearlySolarWithLeadDays) {
  const DDay dday = withReminder(solarDDay(seoul(), 2020, 8, 15, DDayRepeatRule::yearly), seoul(), 9, 0, {0, 3});
  // For a yearly solar D-Day, lead 0 becomes one repeating request matched on month 8, day 15.
  // Lead 3 becomes three single requests with suffixes -0 to -2, one for each of the next three
  // years.
  const auto plan = plannedReminders({dday}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
  const std::string base = std::string("dday-") + kId + "-L";
  ASSERT_EQ(plan.size(), 4u);
  EXPECT_EQ(plan[0].id, base + "3-0");
  EXPECT_EQ(plan[0].fireAt, at(seoul(), 2025, 8, 12, 9));
  // The repeating request sits between them by its next fire time, August 15, 2025.
  EXPECT_EQ(plan[1].id, base + "0");
  EXPECT_EQ(plan[1].matching, (ReminderMatching{9, 0, std::nullopt, 8, 15}));
  EXPECT_EQ(plan[2].id, base + "3-1");
  EXPECT_EQ(plan[2].fireAt, at(seoul(), 2026, 8, 12, 9));
  EXPECT_EQ(plan[3].id, base + "3-2");
  EXPECT_EQ(plan[3].fireAt, at(seoul(), 2027, 8, 12, 9));
}

TEST(DDayReminders, LunarAndMonthEndUseSingleRequests) {
  DDay lunar = test::lunarDDay(seoul(), 2020, 8, 15, false, DDayRepeatRule::yearly);
  lunar = withReminder(lunar, seoul(), 9, 0, {0});
  DDay monthEnd = withReminder(solarDDay(seoul(), 2025, 1, 5, DDayRepeatRule::monthly), seoul(), 9, 0, {0});
  monthEnd.monthlyLastDay = true;
  const std::string base = std::string("dday-") + kId + "-L0-";
  for (const DDay& dday : {lunar, monthEnd}) {
    const auto plan = plannedReminders({dday}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
    // Lunar dates and month-end monthly dates get three single requests even for lead 0, never one
    // repeating request.
    EXPECT_EQ(ids(plan), (std::vector<std::string>{base + "0", base + "1", base + "2"}));
    for (const auto& r : plan) EXPECT_FALSE(r.repeating);
  }
  // Month ends: June 30, July 31, August 31 at 09:00.
  const auto plan = plannedReminders({monthEnd}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
  // Starting from January 5 with monthlyLastDay, the second month end after June 1 is July 31.
  EXPECT_EQ(plan[1].fireAt, at(seoul(), 2025, 7, 31, 9));
  // Lunar 8-15 (Chuseok): 2025-10-06, 2026-09-25, 2027-09-15.
  const auto lunarPlan = plannedReminders({lunar}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
  EXPECT_EQ(lunarPlan[0].fireAt, at(seoul(), 2025, 10, 6, 9));
  EXPECT_EQ(lunarPlan[1].fireAt, at(seoul(), 2026, 9, 25, 9));
  EXPECT_EQ(lunarPlan[2].fireAt, at(seoul(), 2027, 9, 15, 9));
}

TEST(DDayReminders, YearlyOnFebruary29IsRemindedWhenShown) {
  // Shown on 28 February in common years, so it is reminded then: single requests, no
  // calendar match on the 29th that would stay silent for three years out of four.
  const DDay dday = withReminder(solarDDay(seoul(), 2024, 2, 29, DDayRepeatRule::yearly), seoul(), 9, 0, {0});
  const Timestamp now = at(seoul(), 2025, 1, 10);
  const auto plan = plannedReminders({dday}, now, 60, 3, 0, seoul());
  ASSERT_EQ(plan.size(), 3u);
  for (const auto& r : plan) EXPECT_FALSE(r.repeating);
  EXPECT_EQ(plan[0].fireAt, at(seoul(), 2025, 2, 28, 9));
  EXPECT_EQ(plan[1].fireAt, at(seoul(), 2026, 2, 28, 9));
  EXPECT_EQ(plan[2].fireAt, at(seoul(), 2027, 2, 28, 9));
  for (const auto& r : plan) {
    // Each fires at 09:00 local time, on the very day nextOccurrence reports as the D-Day.
    EXPECT_EQ(r.fireAt - seoul().startOfDay(r.fireAt), std::chrono::hours(9));
    EXPECT_EQ(seoul().startOfDay(r.fireAt), nextOccurrence(dday, r.fireAt, seoul()));
  }
}

TEST(DDayReminders, RepeatingDDayFallingTodayDropsYesterdaysReminder) {
  const DDay dday = withReminder(solarDDay(seoul(), 2025, 1, 15, DDayRepeatRule::monthly), seoul(), 9, 0, {1});
  // Now is June 15 at 12:00, which is an occurrence day. Its lead-1 reminder on June 14 has
  // passed, so of suffixes -0 to -2 only -1 (July 14) and -2 remain.
  const auto plan = plannedReminders({dday}, at(seoul(), 2025, 6, 15, 12), 60, 3, 0, seoul());
  const std::string base = std::string("dday-") + kId + "-L1-";
  EXPECT_EQ(ids(plan), (std::vector<std::string>{base + "1", base + "2"}));
  EXPECT_EQ(plan[0].fireAt, at(seoul(), 2025, 7, 14, 9));
}

TEST(DDayReminders, DaylightSavingDaysNeitherRepeatNorSkipOccurrences) {
  // A weekly D-Day with lead day 1 around the fall-back change in New York (Sunday 2025-11-02,
  // 25 hours): the occurrences are three consecutive Sundays, reminded on Saturdays at 23:30.
  DDay dday = withReminder(solarDDay(newYork(), 2025, 10, 26, DDayRepeatRule::weekly), newYork(), 23, 30, {1});
  const auto plan = plannedReminders({dday}, at(newYork(), 2025, 10, 27), 60, 3, 0, newYork());
  ASSERT_EQ(plan.size(), 3u);
  // Steps go by calendar day, not by 24 hours, so after the 25-hour day the reminders stay at
  // 23:30 local time.
  EXPECT_EQ(plan[0].fireAt, at(newYork(), 2025, 11, 1, 23, 30));
  EXPECT_EQ(plan[1].fireAt, at(newYork(), 2025, 11, 8, 23, 30));
  EXPECT_EQ(plan[2].fireAt, at(newYork(), 2025, 11, 15, 23, 30));

  // A month-end D-Day planned in the spring-forward day's month (23-hour 2025-03-09).
  DDay monthEnd = withReminder(solarDDay(newYork(), 2025, 1, 5, DDayRepeatRule::monthly), newYork(), 0, 30, {0});
  monthEnd.monthlyLastDay = true;
  // Planned on March 8, the day before the 23-hour day, yet the month ends keep 00:30 local time.
  const auto endPlan = plannedReminders({monthEnd}, at(newYork(), 2025, 3, 8), 60, 3, 0, newYork());
  ASSERT_EQ(endPlan.size(), 3u);
  EXPECT_EQ(endPlan[0].fireAt, at(newYork(), 2025, 3, 31, 0, 30));
  EXPECT_EQ(endPlan[1].fireAt, at(newYork(), 2025, 4, 30, 0, 30));
  EXPECT_EQ(endPlan[2].fireAt, at(newYork(), 2025, 5, 31, 0, 30));
}

TEST(DDayReminders, ReminderInADaylightSavingGapFiresWhenTheClockResumes) {
  // 02:30 does not exist on 2025-03-09 in New York: the reminder fires at 03:00 EDT.
  const DDay dday = withReminder(solarDDay(newYork(), 2025, 3, 9), newYork(), 2, 30, {0});
  const auto plan = plannedReminders({dday}, at(newYork(), 2025, 3, 1), 60, 3, 0, newYork());
  ASSERT_EQ(plan.size(), 1u);
  EXPECT_EQ(plan[0].fireAt, at(newYork(), 2025, 3, 9, 3, 0));
}

TEST(DDayReminders, LimitOrderAndBadges) {
  // 70 one-off D-Days a day apart with a reminder each; the first 60 remain, badges 5 to 64.
  std::vector<DDay> list;
  // Built in reverse, so the latest date comes first in the list; the plan must still come out in
  // time order.
  for (int i = 69; i >= 0; --i) {
    DDay dday = withReminder(solarDDay(seoul(), 2025, 7, 1), seoul(), 9, 0, {0});
    // The date is moved to the start of July 1 plus i, so the D-Days run from July 1 to September
    // 8.
    dday.date = *seoul().startOfDay(Calendar::addingDays({2025, 7, 1}, i));
    dday.id = Uuid::random();
    list.push_back(dday);
  }
  const auto plan = plannedReminders(list, at(seoul(), 2025, 6, 1), 60, 3, 4, seoul());
  ASSERT_EQ(plan.size(), 60u);
  for (std::size_t p = 0; p < plan.size(); ++p) {
    EXPECT_EQ(plan[p].badge, 5 + static_cast<std::int64_t>(p));
    if (p > 0) {
      EXPECT_LT(plan[p - 1].fireAt, plan[p].fireAt);
    }
  }
  // The 60th soonest is July 1 plus 59 days, which is August 29.
  EXPECT_EQ(plan.back().fireAt, at(seoul(), 2025, 8, 29, 9));
  // A zero or negative limit yields an empty plan.
  EXPECT_TRUE(plannedReminders(list, at(seoul(), 2025, 6, 1), 0, 3, 4, seoul()).empty());
  EXPECT_TRUE(plannedReminders(list, at(seoul(), 2025, 6, 1), -1, 3, 4, seoul()).empty());
}

// The two D-Days share a fire minute. The order follows the input list, not the ids: first has id
// ...FF, and second keeps the kId that solarDDay gives.
TEST(DDayReminders, SameMinuteKeepsListOrder) {
  DDay first = withReminder(solarDDay(seoul(), 2025, 7, 1), seoul(), 9, 0, {0});
  first.id = test::uuid("00000000-0000-4000-8000-0000000000FF");
  DDay second = withReminder(solarDDay(seoul(), 2025, 7, 1), seoul(), 9, 0, {0});
  const auto plan = plannedReminders({first, second}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul());
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[0].ddayId, first.id.text());
  EXPECT_EQ(plan[1].ddayId, second.id.text());
}

TEST(DDayReminders, TiesAtTheLimitKeepListOrder) {
  // Twelve D-Days on the same minute with a limit of five, among later ones: the first five of the
  // list are kept, in list order, whatever order the choosing visits them in.
  std::vector<DDay> list;
  for (int i = 0; i < 20; ++i) {
    // The first twelve fall on July 1. The rest fall on July 2 plus i, which is July 14 to July
    // 21.
    DDay dday = withReminder(solarDDay(seoul(), 2025, 7, i < 12 ? 1 : 2 + i), seoul(), 9, 0, {0});
    dday.id = Uuid::random();
    list.push_back(dday);
  }
  // After rotating by 15, positions 0 to 4 hold later D-Days, 5 to 16 hold the twelve July 1 ones,
  // and 17 to 19 hold later ones again.
  std::rotate(list.begin(), list.begin() + 15, list.end()); // later ones first
  const auto plan = plannedReminders(list, at(seoul(), 2025, 6, 1), 5, 3, 0, seoul());
  ASSERT_EQ(plan.size(), 5u);
  // The expected entries are list[5] to list[9], the first five tied D-Days in list order.
  for (std::size_t p = 0; p < plan.size(); ++p) EXPECT_EQ(plan[p].ddayId, list[5 + p].id.text()) << p;
}

TEST(DDayReminders, Identifiers) {
  const Uuid id = test::uuid(kId);
  const auto all = reminderIdentifiers(id, 3);
  // Six stems, each with a plain form and three suffixed forms, give 6 × 4 = 24. With 0 there are
  // just the six stems.
  ASSERT_EQ(all.size(), 24u);
  const std::string base = std::string("dday-") + kId;
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4),
            (std::vector<std::string>{base + "-L0", base + "-L0-0", base + "-L0-1", base + "-L0-2"}));
  EXPECT_EQ(std::vector<std::string>(all.end() - 4, all.end()),
            (std::vector<std::string>{base, base + "-0", base + "-1", base + "-2"}));
  // No identifier is repeated.
  EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), 24u);
  EXPECT_EQ(reminderIdentifiers(id, 0).size(), 6u);
  EXPECT_EQ(reminderIdentifier(test::uuid("abcdef00-0000-4000-8000-000000000001"), 7),
            "dday-ABCDEF00-0000-4000-8000-000000000001-L7");
  // Every identifier a plan uses can be withdrawn.
  const DDay dday = withReminder(solarDDay(seoul(), 2020, 8, 15, DDayRepeatRule::yearly), seoul(), 9, 0, {0, 1, 2, 3, 7});
  for (const auto& r : plannedReminders({dday}, at(seoul(), 2025, 6, 1), 60, 3, 0, seoul())) {
    EXPECT_NE(std::find(all.begin(), all.end(), r.id), all.end()) << r.id;
  }
}

TEST(DDayReminders, MigrateLegacyReminder) {
  DDay oneOff = solarDDay(seoul(), 2025, 6, 20);
  oneOff.reminderAt = at(seoul(), 2025, 6, 18, 21);
  // Lead days come from the day difference between reminderAt and the D-Day. June 18 at 21:00
  // against June 20 gives 2.
  EXPECT_EQ(migrateLegacyReminder(oneOff, seoul()).reminderLeadDays, (std::vector<int>{2}));
  oneOff.reminderAt = at(seoul(), 2025, 6, 21, 9);
  // A reminder after the date, June 21, gives lead 0.
  EXPECT_EQ(migrateLegacyReminder(oneOff, seoul()).reminderLeadDays, (std::vector<int>{0}));
  DDay weekly = solarDDay(seoul(), 2025, 6, 20, DDayRepeatRule::weekly);
  weekly.reminderAt = at(seoul(), 2025, 6, 1, 9);
  // A weekly D-Day migrates to lead 0, whatever the reminder's date.
  EXPECT_EQ(migrateLegacyReminder(weekly, seoul()).reminderLeadDays, (std::vector<int>{0}));
  DDay alreadyMigrated = weekly;
  alreadyMigrated.reminderLeadDays = std::vector<int>{};
  // A lead list that is already stored, even an empty one, leaves the record unchanged, as does
  // having no reminderAt.
  EXPECT_EQ(migrateLegacyReminder(alreadyMigrated, seoul()), alreadyMigrated);
  const DDay noReminder = solarDDay(seoul(), 2025, 6, 20);
  EXPECT_EQ(migrateLegacyReminder(noReminder, seoul()), noReminder);
}

} // namespace
} // namespace pelimo
