#pragma once

// Locale-aware date texts for the personal features. Formatters are costly to build and these
// texts are drawn on every redraw, so patterns are cached per process and formatters per thread.

#include "core/calendar/Calendar.h"

#include <string>
#include <string_view>

namespace pelimo {

// The locale the user works in (ICU's default locale, from the environment), e.g. "ko_KR".
std::string currentLocaleId();

// The locale dates, times and relative ages are written in: the interface's language, Korean,
// with the region of the system's locale ("en_US" → "ko_US"), or South Korea's when the system
// names none (the C locale). A date line in another language than the words around it reads as
// a fault.
std::string interfaceLocaleId(std::string_view systemLocaleId);

// Makes interfaceLocaleId(the environment's locale) ICU's default locale for this process.
void useInterfaceLocale();

// Formats t with the locale's own pattern for a skeleton such as "MMMEd" (abbreviated month, day
// and weekday, in the locale's order and punctuation), in the calendar's zone, proleptic
// Gregorian like Calendar. Gives an empty text only if ICU cannot format at all.
std::string formatDate(Timestamp t, std::string_view skeleton, const Calendar& calendar, std::string_view localeId);

} // namespace pelimo
