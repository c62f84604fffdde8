#pragma once

// The day strings and reminder times of the backup file. Day strings are "yyyy-MM-dd" in the
// Gregorian calendar, formed in the time zone of the calendar passed in, so an all-day date keeps
// its calendar day when the file is read in another zone.

#include "core/calendar/Calendar.h"
#include "core/model/Timestamp.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelimo::BackupDays {

std::string formatDay(Timestamp moment, const Calendar& calendar);

// Exactly ten characters: four ASCII digits, "-", two digits, "-", two digits.
bool isDayString(std::string_view text);

// The first moment of that day in the calendar's zone; nothing unless the text is a day string of
// a real day (2026-02-30 is refused, never moved into March).
std::optional<Timestamp> parseDay(std::string_view text, const Calendar& calendar);

// "HH:mm" of the moment in the calendar; seconds are dropped, not rounded.
std::string reminderTimeText(Timestamp moment, const Calendar& calendar);

struct HourMinute {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const HourMinute&, const HourMinute&) = default;
};

// "H:m" with decimal numbers (leading zeros and a plus sign allowed), hour 0-23, minute 0-59.
std::optional<HourMinute> parseReminderTime(const std::optional<std::string>& text);

} // namespace pelimo::BackupDays
