/*
 * Checks the shared cache of ICU date formatters: the key it builds, the text it formats for
 * Gregorian and Chinese calendars, and that it builds one formatter per key even under concurrent
 * first use. format is called either with an ICU calendar and locale or with zone and locale
 * names. formatterCount reports the cache size, which persists across tests, so each test compares
 * against a count taken at its start.
 */
#include "core/model/DateFormatterCache.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>
#include <thread>
#include <vector>

namespace pelimo {
namespace {

using namespace std::chrono;

Timestamp utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0)
{
    return Timestamp(sys_days(year(y) / month(mo) / day(d))) + hours(h) + minutes(mi);
}

// The calendar takes ownership of the zone from createTimeZone; the locale defaults to Korean. A
// failed status is reported, but the calendar is still returned.
std::unique_ptr<icu::Calendar> gregorian(const char *zone, const icu::Locale &locale = icu::Locale("ko_KR"))
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone(zone), locale, status);
    EXPECT_TRUE(U_SUCCESS(status));
    return calendar;
}

TEST(DateFormatterCache, keyIsTemplateCalendarZoneAndLocale)
{
    const auto seoul = gregorian("Asia/Seoul");
    // The key joins template, calendar type, zone id and locale name with "|". The template is
    // kept verbatim, trailing space included.
    EXPECT_EQ(DateFormatterCache::keyFor("MMMd", *seoul, icu::Locale("ko_KR")), "MMMd|gregorian|Asia/Seoul|ko_KR");
    EXPECT_EQ(DateFormatterCache::keyFor("time ", *seoul, icu::Locale("en_US")), "time |gregorian|Asia/Seoul|en_US");

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Seoul"), icu::Locale("ko_KR@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    // A chinese calendar chosen by the locale keyword changes only the type part of the key.
    EXPECT_EQ(DateFormatterCache::keyFor("MMMd", *chinese, icu::Locale("ko_KR")), "MMMd|chinese|Asia/Seoul|ko_KR");
}

TEST(DateFormatterCache, aLunarCalendarNamesItsOwnMonths)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> chinese(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone("Asia/Seoul"), icu::Locale("ko_KR@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    // Lunar new year 2024 fell on 10 February; 22 March 2023 began the leap second month.
    EXPECT_EQ(DateFormatterCache::format(utc(2024, 2, 9, 16), "MMMd", *chinese, icu::Locale("ko_KR")), "1월 1일");
    EXPECT_EQ(DateFormatterCache::format(utc(2023, 3, 21, 16), "MMMd", *chinese, icu::Locale("ko_KR")), "윤2월 1일");
}

TEST(DateFormatterCache, formatsKoreanDayLabelsAndTimes)
{
    const auto seoul = gregorian("Asia/Seoul");
    const icu::Locale korean("ko_KR");
    // 1 January 00:30 in Seoul is still 31 December in UTC: the calendar's zone decides the day.
    EXPECT_EQ(DateFormatterCache::format(utc(2023, 12, 31, 15, 30), "MMMd", *seoul, korean), "1월 1일");
    EXPECT_EQ(DateFormatterCache::format(utc(2024, 1, 1), "MMMd", "Asia/Seoul", "ko_KR"), "1월 1일");
    // 05:07 UTC is 14:07 in Seoul, which the Korean time style writes as afternoon 2:07.
    EXPECT_EQ(DateFormatterCache::format(utc(2024, 3, 5, 5, 7), "time", *seoul, korean), "오후 2:07");
    const auto english = DateFormatterCache::format(utc(2024, 3, 5, 5, 7), "time", "UTC", "en_US");
    // The English text is checked only for the hour and the AM marker.
    EXPECT_NE(english.find("5:07"), std::string::npos) << english;
    EXPECT_NE(english.find("AM"), std::string::npos) << english;
    // Only the exact text "time" is special; others are taken as skeletons.
    EXPECT_NE(DateFormatterCache::format(utc(2024, 3, 5, 5, 7), "Time", *seoul, korean), "오후 2:07");
}

TEST(DateFormatterCache, oneFormatterPerKey)
{
    const auto tokyo = gregorian("Asia/Tokyo");
    const auto before = DateFormatterCache::formatterCount();
    DateFormatterCache::format(utc(2024, 1, 1), "yMMMEd", *tokyo, icu::Locale("ko_KR"));
    // A new key adds one formatter; the same key with another date reuses it.
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 1);
    DateFormatterCache::format(utc(2024, 6, 1), "yMMMEd", *tokyo, icu::Locale("ko_KR"));
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 1);

    // Same identifier and zone, other settings: shares the first calendar's formatter.
    auto mondayFirst = gregorian("Asia/Tokyo");
    // The first day of the week is not part of the key.
    mondayFirst->setFirstDayOfWeek(UCAL_MONDAY);
    DateFormatterCache::format(utc(2024, 1, 1), "yMMMEd", *mondayFirst, icu::Locale("ko_KR"));
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 1);

    // Another zone or another locale builds another one.
    const auto seoul = gregorian("Asia/Seoul");
    // 15:00 UTC on 1 January is midnight on 2 January in Seoul, a Tuesday, so the Seoul formatter
    // writes that day.
    const auto inSeoul = DateFormatterCache::format(utc(2024, 1, 1, 15), "yMMMEd", *seoul, icu::Locale("ko_KR"));
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 2);
    DateFormatterCache::format(utc(2024, 1, 1), "yMMMEd", *tokyo, icu::Locale("en_US"));
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 3);
    EXPECT_EQ(inSeoul, "2024년 1월 2일 (화)");
}

TEST(DateFormatterCache, concurrentCallsShareOneNewFormatter)
{
    const auto before = DateFormatterCache::formatterCount();
    std::vector<std::thread> threads;
    std::vector<std::string> results(8);
    for (std::size_t t = 0; t < results.size(); ++t) {
        // Each thread builds its own calendar and asks 200 times for the same new key. The count
        // must grow by exactly one, so simultaneous first requests must not each build a
        // formatter.
        threads.emplace_back([&results, t] {
            const auto zone = gregorian("Europe/Paris", icu::Locale("fr_FR"));
            for (int i = 0; i < 200; ++i)
                results[t] = DateFormatterCache::format(utc(2024, 7, 14, 10), "MMMMd", *zone, icu::Locale("fr_FR"));
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(DateFormatterCache::formatterCount(), before + 1);
    // 10:00 UTC in July is noon in Paris, still the 14th.
    for (const auto &text : results)
        EXPECT_EQ(text, "14 juillet");
}

} // namespace
} // namespace pelimo
