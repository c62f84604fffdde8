/*
 * Tests BackupDays, which turns instants into calendar days and reminder clock times in a
 * calendar's zone, and parses them back. parseDay accepts only existing dates in strict padded
 * ASCII form and returns the first existing instant of that local day. parseReminderTime accepts
 * hours 0 to 23 and minutes 0 to 59, with some leniency in how the digits are written.
 */
#include "core/backup/BackupDays.h"

#include "core/model/DateCoding.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

Timestamp at(const char* text) { return *parseInternetDateTime(text); }

Calendar zone(const char* id) { return *Calendar::forTimeZone(id); }

TEST(BackupDays, DayIsFormedInTheCalendarsZone)
{
    const Timestamp t = at("2026-12-23T15:00:00Z");
    // Adding Seoul's nine hours to 15:00Z crosses midnight, so the same instant falls a day later
    // there than in UTC.
    EXPECT_EQ(BackupDays::formatDay(t, zone("Asia/Seoul")), "2026-12-24");
    EXPECT_EQ(BackupDays::formatDay(t, zone("UTC")), "2026-12-23");
}

TEST(BackupDays, ParseDayGivesStartOfDayOrNothing)
{
    // Berlin is UTC+1 in winter, so local midnight is 23:00Z on the day before.
    EXPECT_EQ(BackupDays::parseDay("2026-12-24", zone("Europe/Berlin")), at("2026-12-23T23:00:00Z"));
    EXPECT_EQ(BackupDays::parseDay("2024-02-29", zone("UTC")), at("2024-02-29T00:00:00Z"));
    // Rejected inputs: unpadded fields, impossible or non-leap February days, month 0 or 13, year
    // zero, full-width digits, other separators, trailing or leading text, and the empty string.
    for (const char* bad : {"2026-2-5", "2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "0000-01-01",
                            "２０２６-01-01", "2026/01/01", "2026-01-01T", " 2026-01-1", ""})
        EXPECT_EQ(BackupDays::parseDay(bad, zone("UTC")), std::nullopt) << bad;
}

TEST(BackupDays, StartOfDayAcrossAMidnightClockChange)
{
    // Santiago moves its clocks from 00:00 to 01:00 on the first Sunday of September 2024: that
    // day begins at 01:00 local time.
    EXPECT_EQ(BackupDays::parseDay("2024-09-08", zone("America/Santiago")), at("2024-09-08T04:00:00Z"));
}

TEST(BackupDays, ReminderTimeText)
{
    EXPECT_EQ(BackupDays::reminderTimeText(at("2026-05-01T22:05:59Z"), zone("Asia/Seoul")), "07:05");
    EXPECT_EQ(BackupDays::reminderTimeText(at("2026-05-01T00:00:00Z"), zone("UTC")), "00:00");
}

TEST(BackupDays, ParseReminderTime)
{
    using HM = BackupDays::HourMinute;
    // Extra leading zeros and a plus sign are allowed in each part. A minus sign, seconds, a
    // missing part, a trailing space, letters or a missing colon are all refused.
    const std::pair<const char*, std::optional<HM>> cases[] = {
        {"07:05", HM{7, 5}}, {"7:5", HM{7, 5}}, {"+7:05", HM{7, 5}}, {"007:0005", HM{7, 5}},
        {"23:59", HM{23, 59}}, {"00:00", HM{0, 0}},
        {"24:00", std::nullopt}, {"12:60", std::nullopt}, {"12:30:00", std::nullopt}, {":30", std::nullopt},
        {"12:", std::nullopt}, {"-1:00", std::nullopt}, {"7:05 ", std::nullopt}, {"a:b", std::nullopt},
        {"", std::nullopt}, {"1200", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BackupDays::parseReminderTime(std::string(text)), expected) << text;
    EXPECT_EQ(BackupDays::parseReminderTime(std::nullopt), std::nullopt);
}

} // namespace
} // namespace pelimo
