#pragma once

#include "core/model/Timestamp.h"

#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace pelimo::MessengerDate {

// Chat-list label of a date: the time for today, "어제" for yesterday, the weekday name within
// the current week, month and day within the current year, else year, month and day.
std::string listLabel(Timestamp date, Timestamp now, const icu::Calendar &calendar, const icu::Locale &locale);

// Time label of a chat bubble: "방금" for less than a minute ago, the time for today, else the
// weekday name, a space and the time.
std::string bubbleTime(Timestamp date, Timestamp now, const icu::Calendar &calendar, const icu::Locale &locale);

} // namespace pelimo::MessengerDate
