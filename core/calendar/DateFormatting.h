#pragma once

// Locale-aware date texts for the personal features. Formatters are costly to build and these
// texts are drawn on every redraw, so patterns are cached per process and formatters per thread.

#include "core/calendar/Calendar.h"

#include <string>
#include <string_view>

namespace pelimo {

// The locale the user works in (ICU's default locale, from the environment), e.g. "ko_KR".
std::string currentLocaleId();

// Formats t with the locale's own pattern for a skeleton such as "MMMEd" (abbreviated month, day
// and weekday, in the locale's order and punctuation), in the calendar's zone, proleptic
// Gregorian like Calendar. Gives an empty text only if ICU cannot format at all.
std::string formatDate(Timestamp t, std::string_view skeleton, const Calendar& calendar, std::string_view localeId);

} // namespace pelimo
