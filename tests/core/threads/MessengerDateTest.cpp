/*
 * Formats timestamps with a Gregorian calendar in the Asia/Seoul zone and the Korean locale,
 * against a fixed now. List labels show a time for today, 어제 for yesterday, a weekday within the
 * current week, month and day before it, and the year for earlier years. Bubbles read 방금 for the
 * last minute and otherwise a time, with a weekday for earlier days.
 */
#include "core/threads/MessengerDate.h"

#include <gtest/gtest.h>

#include <memory>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace pelimo {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// A wall-clock time in Seoul (UTC+9, no daylight saving).
Timestamp seoul(int y, unsigned m, unsigned d, int hour, int minute, int second = 0)
{
    // Shifts Seoul wall time to UTC by subtracting nine hours: seoul(2026, 12, 10, 0, 1) is 15:01
    // UTC on 9 December.
    return Timestamp(sys_days(year{y} / month{m} / day{d}).time_since_epoch()) + hours(hour - 9) + minutes(minute)
        + seconds(second);
}

class MessengerDateTest : public ::testing::Test
{
protected:
    MessengerDateTest()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The calendar adopts the zone returned by createTimeZone, so that pointer is not deleted
        // here.
        calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone("Asia/Seoul"),
                                                            icu::Locale("ko_KR"), status);
        // A bad status is recorded as a failure but construction goes on.
        EXPECT_TRUE(U_SUCCESS(status));
    }

    std::unique_ptr<icu::GregorianCalendar> calendar;
    icu::Locale korean{"ko_KR"};
    // Thursday 10 December 2026, 15:00; the Korean week begins on Sunday the 6th.
    Timestamp now = seoul(2026, 12, 10, 15, 0);
};

TEST_F(MessengerDateTest, ListLabels)
{
    struct Case {
        const char *name;
        Timestamp date;
        std::string expected;
    };
    const Case cases[] = {
        {"today", seoul(2026, 12, 10, 9, 5), "오전 9:05"},
        {"just after midnight today", seoul(2026, 12, 10, 0, 1), "오전 12:01"},
        {"yesterday", seoul(2026, 12, 9, 23, 59), "어제"},
        {"this week", seoul(2026, 12, 8, 12, 0), "화요일"},
        {"first day of this week", seoul(2026, 12, 6, 0, 0), "일요일"},
        {"last week", seoul(2026, 12, 5, 23, 59), "12월 5일"},
        {"this year", seoul(2026, 1, 1, 0, 0), "1월 1일"},
        {"an earlier year", seoul(2025, 12, 31, 23, 0), "2025년 12월 31일"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessengerDate::listLabel(c.date, now, *calendar, korean), c.expected) << c.name;
}

TEST_F(MessengerDateTest, BubbleTimes)
{
    struct Case {
        const char *name;
        Timestamp date;
        std::string expected;
    };
    // 59 seconds ago reads 방금 while 60 seconds ago shows the time, and a date in the future shows
    // its time too.
    const Case cases[] = {
        {"59 seconds ago", now - 59s, "방금"},
        {"now", now, "방금"},
        {"60 seconds ago", now - 60s, "오후 2:59"},
        {"in the future", now + 5min, "오후 3:05"},
        {"yesterday", seoul(2026, 12, 9, 15, 0), "수요일 오후 3:00"},
        {"another week", seoul(2026, 11, 30, 8, 30), "월요일 오전 8:30"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessengerDate::bubbleTime(c.date, now, *calendar, korean), c.expected) << c.name;
}

} // namespace
} // namespace pelimo
