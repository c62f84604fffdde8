/*
 * Converts between timestamps and the backup file's day strings and "HH:mm" reminder times. Day
 * strings are formatted and parsed through the given calendar, and parsing refuses any text that
 * does not name a real day. Reminder times are read leniently but accepted only within clock
 * range.
 */
#include "core/backup/BackupDays.h"

#include <charconv>
#include <cstdio>

namespace pelimo::BackupDays {
namespace {

bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Does no checking of its own; callers pass only positions that isDayString has proven to be
// digits.
int digits(std::string_view s)
{
    int v = 0;
    for (char c : s)
        v = v * 10 + (c - '0');
    return v;
}

// A decimal integer as a lenient integer reader takes it: an optional sign, then digits only.
std::optional<long long> readInteger(std::string_view s)
{
    // from_chars does not accept a plus sign, so one is stripped by hand; the second test refuses
    // "++5" and an empty field.
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty() || s.front() == '+')
        return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Trailing characters ("5a") or overflow refuse the number; a leading space is refused as well
    // because from_chars does not skip it.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}

} // namespace

std::string formatDay(Timestamp moment, const Calendar& calendar)
{
    const CivilDate d = calendar.date(moment);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buf;
}

bool isDayString(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return false;
    // Positions 4 and 7 are the dashes checked above.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isAsciiDigit(text[i]))
            return false;
    return true;
}

std::optional<Timestamp> parseDay(std::string_view text, const Calendar& calendar)
{
    if (!isDayString(text))
        return std::nullopt;
    const CivilDate d{digits(text.substr(0, 4)), digits(text.substr(5, 2)), digits(text.substr(8, 2))};
    // Year 0 has no Gregorian year number of its own and would not format back the same.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > Calendar::daysInMonth(d.year, d.month))
        return std::nullopt;
    return calendar.startOfDay(d);
}

std::string reminderTimeText(Timestamp moment, const Calendar& calendar)
{
    const DateParts p = calendar.parts(moment);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", p.hour, p.minute);
    return buf;
}

std::optional<HourMinute> parseReminderTime(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const std::string_view t = *text;
    const auto colon = t.find(':');
    // Exactly one colon is required: "7:5" reads as 07:05, while "7:05:00" and "705" are refused.
    if (colon == std::string_view::npos || t.find(':', colon + 1) != std::string_view::npos)
        return std::nullopt;
    const auto hour = readInteger(t.substr(0, colon));
    const auto minute = readInteger(t.substr(colon + 1));
    if (!hour || !minute || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59)
        return std::nullopt;
    return HourMinute{static_cast<int>(*hour), static_cast<int>(*minute)};
}

} // namespace pelimo::BackupDays
