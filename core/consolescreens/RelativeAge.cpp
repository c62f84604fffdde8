/*
 * Picks the largest whole unit for the distance between two times and has ICU's relative date
 * formatter phrase it in the locale's words, keeping one formatter per locale on each thread. Any
 * formatter failure, in building or in formatting, yields an empty string.
 */
#include "core/consolescreens/RelativeAge.h"

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pelimo {

namespace {

// Building a formatter loads locale data; rows are drawn often, so keep one per locale and thread.
icu::RelativeDateTimeFormatter* formatterFor(std::string_view localeId)
{
    // Entries are never removed and each unique_ptr owns its formatter, so returned pointers stay
    // valid for the thread's life; a locale whose formatter failed is cached as null and keeps
    // returning null without a retry.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> cache;
    const std::string key(localeId);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second.get();
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icu::Locale(key.c_str()), nullptr,
                                                                      UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE,
                                                                      status);
    if (U_FAILURE(status))
        formatter.reset();
    return cache.emplace(key, std::move(formatter)).first->second.get();
}

} // namespace

std::string relativeAge(Timestamp then, Timestamp now, std::string_view localeId)
{
    // Negative when `then` lies in the past; the sign is set aside here and reapplied to the
    // truncated amount, so the formatter chooses past or future wording.
    const double seconds = std::chrono::duration<double>(then - now).count();
    const double magnitude = std::fabs(seconds);
    const double sign = seconds < 0 ? -1 : 1;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    double amount = std::trunc(magnitude);
    constexpr double minute = 60, hour = 3600, day = 86400;
    if (magnitude >= 365 * day) {
        unit = UDAT_REL_UNIT_YEAR;
        amount = std::trunc(magnitude / (365.2425 * day));
    } else if (magnitude >= 30 * day) {
        unit = UDAT_REL_UNIT_MONTH;
        // Months divide by the mean Gregorian month (365.2425 / 12 days), so exactly 30 days gives
        // 0.98; the floor of 1 keeps that from reading as 0 months.
        amount = std::max(1.0, std::trunc(magnitude / (30.436875 * day)));
    } else if (magnitude >= 7 * day) {
        unit = UDAT_REL_UNIT_WEEK;
        amount = std::trunc(magnitude / (7 * day));
    } else if (magnitude >= day) {
        unit = UDAT_REL_UNIT_DAY;
        amount = std::trunc(magnitude / day);
    } else if (magnitude >= hour) {
        unit = UDAT_REL_UNIT_HOUR;
        // Example: 5400 seconds is at least an hour, so 5400 / 3600 = 1.5 truncates to 1 hour.
        amount = std::trunc(magnitude / hour);
    } else if (magnitude >= minute) {
        unit = UDAT_REL_UNIT_MINUTE;
        amount = std::trunc(magnitude / minute);
    }
    auto* formatter = formatterFor(localeId);
    if (!formatter)
        return {};
    icu::UnicodeString text;
    UErrorCode status = U_ZERO_ERROR;
    formatter->format(sign * amount, unit, text, status);
    if (U_FAILURE(status))
        return {};
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace pelimo
