/*
 * Checks how inbox entries are labelled and grouped by calendar day in a given ICU calendar and
 * time zone. `makeDayLabel` compares the calendar day of a date with that of "now", `makeDayKey`
 * builds a year-month-day key from the calendar's own fields, and
 * `groupItemsByDay`/`groupCardsByDay` cut the input into runs of equal keys without re-sorting.
 * The cases stress midnight, zone differences and the 23- and 25-hour days around daylight-saving
 * changes. `markDayBreaks` flags each position where the day changes.
 */
#include "core/inbox/InboxGrouping.h"
#include "core/threads/ThreadGrouping.h"

#include "TestTime.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>

namespace pelimo {
namespace {

using test::at;

// One labelling case: `name` becomes the test-name suffix, `zone` sets the calendar's zone, and
// `label` and `key` are the expected outputs for `date` seen at `now`.
struct LabelCase {
    const char* name;
    const char* zone;
    Timestamp date;
    Timestamp now;
    const char* label;
    const char* key;
};

class DayLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(DayLabel, FollowsTheCalendarDayOfTheZone)
{
    const LabelCase& c = GetParam();
    auto calendar = test::gregorian(c.zone);
    EXPECT_EQ(InboxGrouping::makeDayLabel(c.date, c.now, *calendar, icu::Locale("ko_KR")), c.label);
    EXPECT_EQ(InboxGrouping::makeDayKey(c.date, *calendar), c.key);
}

// In "utc_sees_previous_day", 08:00 in Seoul (UTC+9) is 23:00 UTC on the 4th while now is 01:00
// UTC on the 5th, so UTC calls it yesterday. "spring_forward_today" puts the date after now on the
// same day and still expects today. "fall_back_25_hours" spans 24 hours 40 minutes within one
// 25-hour day and expects today.
INSTANTIATE_TEST_SUITE_P(
    Cases, DayLabel,
    ::testing::Values(
        // Just after midnight: one minute before midnight is yesterday, one after is today.
        LabelCase{"late_evening_before", "Asia/Seoul", at("Asia/Seoul", 2025, 3, 4, 23, 59), at("Asia/Seoul", 2025, 3, 5, 0, 5), "어제", "2025-03-04"},
        LabelCase{"just_after_midnight", "Asia/Seoul", at("Asia/Seoul", 2025, 3, 5, 0, 1), at("Asia/Seoul", 2025, 3, 5, 0, 5), "오늘", "2025-03-05"},
        LabelCase{"two_days_ago", "Asia/Seoul", at("Asia/Seoul", 2025, 3, 3, 12), at("Asia/Seoul", 2025, 3, 5, 0, 5), "3월 3일", "2025-03-03"},
        // The same instant is another day in another zone.
        LabelCase{"utc_sees_previous_day", "UTC", at("Asia/Seoul", 2025, 3, 5, 8), at("Asia/Seoul", 2025, 3, 5, 10), "어제", "2025-03-04"},
        // Same day last year, and a date after today: month and day only.
        LabelCase{"last_year", "Asia/Seoul", at("Asia/Seoul", 2024, 3, 5, 9), at("Asia/Seoul", 2025, 3, 5, 10), "3월 5일", "2024-03-05"},
        LabelCase{"tomorrow", "Asia/Seoul", at("Asia/Seoul", 2025, 3, 6, 9), at("Asia/Seoul", 2025, 3, 5, 10), "3월 6일", "2025-03-06"},
        // New York springs forward on 9 March 2025 (a 23-hour day) and falls back on 2 November
        // (25 hours): "yesterday" is the calendar day before, not 24 hours back.
        LabelCase{"spring_forward_yesterday", "America/New_York", at("America/New_York", 2025, 3, 9, 0, 30), at("America/New_York", 2025, 3, 10, 0, 10), "어제", "2025-03-09"},
        LabelCase{"spring_forward_today", "America/New_York", at("America/New_York", 2025, 3, 9, 23, 30), at("America/New_York", 2025, 3, 9, 3, 0), "오늘", "2025-03-09"},
        LabelCase{"fall_back_25_hours", "America/New_York", at("America/New_York", 2025, 11, 2, 0, 10), at("America/New_York", 2025, 11, 2, 23, 50), "오늘", "2025-11-02"},
        LabelCase{"fall_back_day_before", "America/New_York", at("America/New_York", 2025, 11, 1, 23, 50), at("America/New_York", 2025, 11, 2, 23, 50), "어제", "2025-11-01"}),
    [](const auto& info) { return info.param.name; });

// Only the text after the first four characters is checked, so the test pins the lunar month and
// day without depending on the year the calendar reports.
TEST(DayKey, UsesTheCalendarsOwnYearMonthAndDay)
{
    UErrorCode status = U_ZERO_ERROR;
    // `createInstance` takes ownership of the `TimeZone` it is handed, so the raw pointer from
    // `createTimeZone` is not freed here.
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Seoul"), icu::Locale("ko_KR@calendar=chinese"), status));
    // Stops the test before the calendar is dereferenced if ICU could not build it.
    ASSERT_TRUE(U_SUCCESS(status));
    // 2025-01-29 is the first day of the first lunar month.
    EXPECT_EQ(InboxGrouping::makeDayKey(at("Asia/Seoul", 2025, 1, 29, 12), *chinese).substr(4), "-01-01");
}

// Shared fixture: a Seoul Gregorian calendar, the Korean locale and now set to 18:00 on 5 March
// 2025.
class Grouping : public ::testing::Test {
protected:
    std::unique_ptr<icu::Calendar> calendar = test::gregorian("Asia/Seoul");
    icu::Locale korean{"ko_KR"};
    Timestamp now = at("Asia/Seoul", 2025, 3, 5, 18);
};

// The root from 26 February and its reply from 5 March become one card, which lands under today
// because of the reply. The card keeps the root's id, and the 1 March message forms the second
// group.
TEST_F(Grouping, AThreadCountsOnTheDayOfItsNewestTurn)
{
    const auto cards = ThreadGrouping::groupIntoCards({
        test::item("root", at("Asia/Seoul", 2025, 2, 26, 9)),
        test::item("reply", at("Asia/Seoul", 2025, 3, 5, 9), std::nullopt, "", "root"),
        test::item("old", at("Asia/Seoul", 2025, 3, 1, 9)),
    });
    const auto groups = InboxGrouping::groupCardsByDay(cards, now, *calendar, korean);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].label, "오늘");
    EXPECT_EQ(groups[0].cards.at(0).id(), "root");
    EXPECT_EQ(groups[1].label, "3월 1일");
}

TEST_F(Grouping, GroupsAreRunsInInputOrder)
{
    // 5, 5, 4, 5 March (not sorted): the return to the 5th opens a second group with its key.
    const std::vector<InboxItem> items = {
        test::item("a", at("Asia/Seoul", 2025, 3, 5, 9)),
        test::item("b", at("Asia/Seoul", 2025, 3, 5, 8)),
        test::item("c", at("Asia/Seoul", 2025, 3, 4, 9)),
        test::item("d", at("Asia/Seoul", 2025, 3, 5, 7)),
    };
    // The input gives three groups: a and b form the first run, c alone is yesterday, and d starts
    // a new run even though its key equals the first group's key.
    const auto groups = InboxGrouping::groupItemsByDay(items, now, *calendar, korean);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].items.size(), 2u);
    EXPECT_EQ(groups[1].label, "어제");
    EXPECT_EQ(groups[0].key, "2025-03-05");
    EXPECT_EQ(groups[2].key, "2025-03-05");
    // Empty input gives no groups rather than an empty group.
    EXPECT_TRUE(InboxGrouping::groupCardsByDay({}, now, *calendar, korean).empty());
}

TEST(Grouping25HourDay, KeepsTheWholeDayTogetherAcrossTheRepeatedHour)
{
    // New York falls back on 2 November 2025: 1:00 to 2:00 happens twice.
    auto calendar = test::gregorian("America/New_York");
    // Whichever 1:30 the helper resolves to, one hour later is still on 2 November, so the later
    // item belongs to the same day as the earlier one.
    const Timestamp firstOneThirty = at("America/New_York", 2025, 11, 2, 1, 30);
    const std::vector<InboxItem> items = {
        test::item("late", at("America/New_York", 2025, 11, 2, 23, 50)),
        test::item("second_1_30", firstOneThirty + std::chrono::hours(1)),
        test::item("first_1_30", firstOneThirty),
        test::item("just_after_midnight", at("America/New_York", 2025, 11, 2, 0, 10)),
        test::item("day_before", at("America/New_York", 2025, 11, 1, 23, 50)),
        test::item("spring_day", at("America/New_York", 2025, 3, 9, 23, 0)),
        test::item("spring_day_early", at("America/New_York", 2025, 3, 9, 0, 30)),
    };
    // Now is 3 November, so 2 November is labelled yesterday. Its four items, from 00:10 to 23:50
    // across the repeated hour, stay in one group, and both 9 March items share one group despite
    // that 23-hour day.
    const auto groups = InboxGrouping::groupItemsByDay(items, at("America/New_York", 2025, 11, 3, 9), *calendar, icu::Locale("ko_KR"));
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].key, "2025-11-02");
    EXPECT_EQ(groups[0].items.size(), 4u);
    EXPECT_EQ(groups[0].label, "어제");
    EXPECT_EQ(groups[1].key, "2025-11-01");
    EXPECT_EQ(groups[2].key, "2025-03-09");
    EXPECT_EQ(groups[2].items.size(), 2u);
}

// The first date is always a break, the 09:30 date on the same day is not, and the next day's date
// is again.
TEST(DayBreaks, MarkTheFirstDateAndEveryChangeOfDay)
{
    auto calendar = test::gregorian("Asia/Seoul");
    const std::vector<Timestamp> dates = {at("Asia/Seoul", 2025, 3, 5, 9), at("Asia/Seoul", 2025, 3, 5, 9, 30),
                                          at("Asia/Seoul", 2025, 3, 6, 8)};
    EXPECT_EQ(InboxGrouping::markDayBreaks(dates, *calendar), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(InboxGrouping::markDayBreaks({}, *calendar).empty());
}

} // namespace
} // namespace pelimo
