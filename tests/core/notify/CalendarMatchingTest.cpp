/*
 * Table tests for nextMatch, which finds the first instant strictly after a bound whose wall time,
 * read in the trigger's calendar and zone, fits the set DateComponents fields, and for
 * minuteComponents, which turns an instant into fully set components. Cases cover fields left
 * unset, short months, leap days and leap months, a daylight-saving gap, a zone other than the
 * host's, and unknown calendars, unknown zones and out-of-range fields, all of which yield
 * nullopt. A timing test keeps impossible searches bounded.
 */
#include "core/notify/CalendarMatching.h"
#include "tests/core/notify/TestTime.h"

#include <gtest/gtest.h>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

// One row holds the components to match, the calendar and zone to read them in, the exclusive
// lower bound, and the expected instant or nullopt.
struct MatchCase {
    const char* name;
    DateComponents components;
    TriggerCalendar calendar;
    Timestamp after;
    std::optional<Timestamp> expected;
};

const TriggerCalendar seoulGregorian = TriggerCalendar::gregorian("Asia/Seoul");

TEST(CalendarMatching, NextMatch)
{
    // Worked rows: {.day = 15} searched from 10 March 10:00 gives 15 March 00:00, because unset
    // fields finer than the finest set field are taken as zero. {.day = 15, .minute = 30} searched
    // from 10:40 on that day gives 11:30, because the unset hour lies above a set field and so
    // matches any hour. Weekday 2 is Monday. 29 February searched from March 2026 skips 2027 and
    // lands in 2028.
    const MatchCase cases[] = {
        {"a passed minute waits for tomorrow", {.hour = 9, .minute = 30}, seoulGregorian, seoul(2026, 3, 10, 9, 30, 45),
            seoul(2026, 3, 11, 9, 30)},
        {"the same minute later today", {.hour = 9, .minute = 30}, seoulGregorian, seoul(2026, 3, 10, 9, 29, 59),
            seoul(2026, 3, 10, 9, 30)},
        {"the match itself is not after itself", {.hour = 9, .minute = 30}, seoulGregorian, seoul(2026, 3, 10, 9, 30),
            seoul(2026, 3, 11, 9, 30)},
        {"weekly on Monday (weekday 2)", {.weekday = 2, .hour = 7, .minute = 0}, seoulGregorian,
            seoul(2026, 3, 8, 12, 0) /* a Sunday */, seoul(2026, 3, 9, 7, 0)},
        {"monthly on the 31st skips short months", {.day = 31, .hour = 8, .minute = 0}, seoulGregorian,
            seoul(2026, 4, 1, 0, 0), seoul(2026, 5, 31, 8, 0)},
        {"yearly on 29 February waits for a leap year", {.month = 2, .day = 29, .hour = 9, .minute = 0},
            seoulGregorian, seoul(2026, 3, 1, 0, 0), seoul(2028, 2, 29, 9, 0)},
        {"a day that never comes", {.month = 2, .day = 30, .hour = 9, .minute = 0}, seoulGregorian,
            seoul(2026, 1, 1, 0, 0), std::nullopt},
        {"finer unset fields are pinned to zero", {.day = 15}, seoulGregorian, seoul(2026, 3, 10, 10, 0),
            seoul(2026, 3, 15, 0, 0)},
        {"an unset field between set ones is free", {.day = 15, .minute = 30}, seoulGregorian,
            seoul(2026, 3, 15, 10, 40), seoul(2026, 3, 15, 11, 30)},
        {"only the minute: every hour", {.minute = 30}, seoulGregorian, seoul(2026, 3, 15, 10, 40),
            seoul(2026, 3, 15, 11, 30)},
        {"a full date in the past", {.era = 1, .year = 2025, .month = 6, .day = 1, .hour = 9, .minute = 0},
            seoulGregorian, seoul(2026, 1, 1, 0, 0), std::nullopt},
        {"a full date years ahead", {.era = 1, .year = 2031, .month = 6, .day = 1, .hour = 9, .minute = 0},
            seoulGregorian, seoul(2026, 1, 1, 0, 0), seoul(2031, 6, 1, 9, 0)},
        // 2026-03-08 02:30 does not exist in New York; the reminder comes at the end of the gap.
        {"a time the daylight-saving change skips", {.hour = 2, .minute = 30},
            TriggerCalendar::gregorian("America/New_York"), wallTime("America/New_York", 2026, 3, 8, 0, 0),
            wallTime("America/New_York", 2026, 3, 8, 3, 30)},
        {"the trigger's own zone, not the host's", {.hour = 9, .minute = 0}, TriggerCalendar::gregorian("UTC"),
            seoul(2026, 3, 10, 12, 0) /* 03:00 UTC */, wallTime("UTC", 2026, 3, 10, 9, 0)},
        // The 15th of the 8th lunar month (Chuseok) of 2026 is 25 September.
        {"Chinese calendar month and day", {.month = 8, .day = 15, .hour = 9, .minute = 0},
            TriggerCalendar{"chinese", "Asia/Seoul"}, seoul(2026, 1, 1, 0, 0), seoul(2026, 9, 25, 9, 0)},
        // 2025 has a leap sixth month, beginning 25 July.
        {"Chinese leap month", {.month = 6, .isLeapMonth = true, .day = 1, .hour = 8, .minute = 0},
            TriggerCalendar{"chinese", "Asia/Shanghai"}, wallTime("Asia/Shanghai", 2025, 1, 1, 0, 0),
            wallTime("Asia/Shanghai", 2025, 7, 25, 8, 0)},
        {"an unknown calendar never fires", {.hour = 9}, TriggerCalendar{"no-such-calendar", "Asia/Seoul"},
            seoul(2026, 1, 1, 0, 0), std::nullopt},
        {"an unknown zone never fires", {.hour = 9}, TriggerCalendar::gregorian("Mars/Olympus"),
            seoul(2026, 1, 1, 0, 0), std::nullopt},
        {"an hour out of range never fires", {.hour = 24}, seoulGregorian, seoul(2026, 1, 1, 0, 0), std::nullopt},
    };
    for (const MatchCase& c : cases) {
        // The row name is attached to any failure so the failing row can be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextMatch(c.components, c.calendar, c.after), c.expected);
    }
}

TEST(CalendarMatching, MinuteComponentsMakeAOneShotTriggerForThatMinute)
{
    const Timestamp fireAt = seoul(2026, 3, 10, 9, 30, 45);
    // Every field from era down to minute is set and the seconds are dropped, so 09:30:45 becomes
    // 09:30.
    const DateComponents components = minuteComponents(fireAt, seoulGregorian);
    EXPECT_EQ(components, (DateComponents{.era = 1, .year = 2026, .month = 3, .isLeapMonth = false, .day = 10,
                              .hour = 9, .minute = 30}));

    // Fully set components match one minute only, which makes them a one-shot trigger.
    EXPECT_EQ(nextMatch(components, seoulGregorian, seoul(2026, 3, 10, 8, 0)), seoul(2026, 3, 10, 9, 30));
    // The bound is exclusive, so a search starting at that minute finds nothing later.
    EXPECT_EQ(nextMatch(components, seoulGregorian, seoul(2026, 3, 10, 9, 30)), std::nullopt);
}

TEST(CalendarMatching, MinuteComponentsInTheChineseCalendarFindTheSameDay)
{
    const TriggerCalendar chinese{"chinese", "Asia/Seoul"};
    // Per the table above, 25 September 2026 is day 15 of lunar month 8.
    const Timestamp fireAt = seoul(2026, 9, 25, 18, 5);
    const DateComponents components = minuteComponents(fireAt, chinese);
    EXPECT_EQ(components.month, 8);
    EXPECT_EQ(components.day, 15);
    // Converting to components and back returns fireAt itself, because fireAt has zero seconds.
    EXPECT_EQ(nextMatch(components, chinese, seoul(2026, 1, 1, 0, 0)), fireAt);
}

TEST(CalendarMatching, SearchesThatFindNothingStayCheap)
{
    const auto start = std::chrono::steady_clock::now();
    // Day 30 of month 2 never occurs, so the search has to give up rather than run on, and the 500
    // ms limit holds it to that.
    EXPECT_EQ(nextMatch({.month = 2, .day = 30, .hour = 9}, seoulGregorian, seoul(2026, 1, 1, 0, 0)), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

} // namespace
} // namespace pelimo::test
