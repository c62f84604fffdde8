#pragma once

#include "core/model/Timestamp.h"

#include <unicode/uversion.h>

#include <cstddef>
#include <string>
#include <string_view>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace pelimo {

// Localized date labels drawn again and again (day headings of feeds and threads) reuse one ICU
// formatter per template, calendar type, time zone and locale for the life of the process.
// Any thread may call it: one lock guards the map and every use of a stored formatter, since ICU
// formatters are not thread-safe.
class DateFormatterCache
{
public:
    DateFormatterCache() = delete;

    // `templ` "time" gives the locale's short time of day; any other template is a skeleton of
    // date-field symbols turned into the locale's best pattern ("MMMd" in ko_KR gives "1월 1일").
    // A formatter stored for a key keeps the settings of the calendar it was first built with
    // (only the calendar type and time zone are part of the key).
    static std::string format(Timestamp date, std::string_view templ, const icu::Calendar &calendar,
                              const icu::Locale &locale);

    // The same with a Gregorian calendar in the time zone with this identifier ("Asia/Seoul") and
    // the locale with this identifier ("ko_KR").
    static std::string format(Timestamp date, std::string_view templ, std::string_view timeZoneId,
                              std::string_view localeId);

    // "template|calendar type|time zone id|locale id", e.g. "MMMd|gregorian|Asia/Seoul|ko_KR".
    static std::string keyFor(std::string_view templ, const icu::Calendar &calendar, const icu::Locale &locale);

    // How many formatters have been built so far; the map only grows.
    static std::size_t formatterCount();
};

} // namespace pelimo
