/*
 * Turns instants into localized text through ICU, keeping one DateFormat per key (template,
 * calendar type, time zone id and locale name) in a process-wide map that is filled on first use.
 * The overload that takes string ids builds a Gregorian calendar and forwards to the calendar
 * overload. That overload computes the key, then, under the single mutex, looks up or builds the
 * formatter and formats with it. A key whose formatter ICU could not build stores null, so it is
 * never rebuilt, and those calls fall back to internet date-time text.
 */
#include "core/model/DateFormatterCache.h"

#include "core/model/DateCoding.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <map>
#include <memory>
#include <mutex>

namespace pelimo {
namespace {

// The map owns its formatters; the one mutex covers both lookups and every format call.
struct Box
{
    std::mutex lock;
    std::map<std::string, std::unique_ptr<icu::DateFormat>, std::less<>> formatters;
};

// A function-local static, so the first caller creates it once even when several threads start
// together.
Box &box()
{
    // Never destroyed: formatting may still run from other threads while the process exits.
    static Box *instance = new Box;
    return *instance;
}

// Returns null when ICU cannot build the formatter. When pattern generation fails, the skeleton
// text itself is used as the pattern.
std::unique_ptr<icu::DateFormat> makeFormatter(std::string_view templ, const icu::Calendar &calendar,
                                               const icu::Locale &baseLocale)
{
    // Patterns and month names follow the calendar (a lunar month is named as one), so the
    // locale carries the calendar's type unless it is the locale's default anyway.
    icu::Locale locale = baseLocale;
    UErrorCode status = U_ZERO_ERROR;
    // Gregorian is left implicit, so gregorian and non-gregorian calendars keep distinct locales
    // and keys.
    if (std::string_view(calendar.getType()) != "gregorian") {
        locale.setKeywordValue("calendar", calendar.getType(), status);
        if (U_FAILURE(status))
            locale = baseLocale;
        // ICU calls do nothing when handed a failed status, so the status is cleared before it is
        // reused. A failed keyword falls back to the plain locale.
        status = U_ZERO_ERROR;
    }
    std::unique_ptr<icu::DateFormat> formatter;
    if (templ == "time") {
        formatter.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    } else {
        const auto skeleton = icu::UnicodeString::fromUTF8(icu::StringPiece(templ.data(), int32_t(templ.size())));
        std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(locale, status));
        icu::UnicodeString pattern = skeleton;
        if (U_SUCCESS(status)) {
            UErrorCode patternStatus = U_ZERO_ERROR;
            icu::UnicodeString best = generator->getBestPattern(skeleton, patternStatus);
            if (U_SUCCESS(patternStatus))
                pattern = best;
        }
        // Cleared so a generator failure above cannot make the SimpleDateFormat constructor fail
        // too.
        status = U_ZERO_ERROR;
        formatter = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
        if (U_FAILURE(status))
            formatter.reset();
    }
    if (formatter) {
        // The zone is set after the calendar, so output follows the caller's calendar zone.
        formatter->setCalendar(calendar);
        formatter->setTimeZone(calendar.getTimeZone());
    }
    return formatter;
}

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

// The zone id comes from the calendar. Two calendars that differ only in other settings therefore
// share one key and one formatter.
std::string DateFormatterCache::keyFor(std::string_view templ, const icu::Calendar &calendar,
                                       const icu::Locale &locale)
{
    icu::UnicodeString zoneId;
    calendar.getTimeZone().getID(zoneId);
    std::string key(templ);
    key += '|';
    key += calendar.getType();
    key += '|';
    key += toUtf8(zoneId);
    key += '|';
    key += locale.getName();
    return key;
}

std::string DateFormatterCache::format(Timestamp date, std::string_view templ, const icu::Calendar &calendar,
                                       const icu::Locale &locale)
{
    // Built before taking the lock, so the locked section holds only the lookup and the
    // formatting.
    const std::string key = keyFor(templ, calendar, locale);
    // UDate is milliseconds since 1970 as a double, the same unit as the Timestamp count.
    const auto udate = static_cast<UDate>(date.time_since_epoch().count());

    Box &store = box();
    std::lock_guard guard(store.lock);
    auto it = store.formatters.find(key);
    if (it == store.formatters.end())
        it = store.formatters.emplace(key, makeFormatter(templ, calendar, locale)).first;
    if (!it->second)
        return formatInternetDateTime(date); // ICU could not build a formatter for this locale
    icu::UnicodeString text;
    it->second->format(udate, text);
    return toUtf8(text);
}

std::string DateFormatterCache::format(Timestamp date, std::string_view templ, std::string_view timeZoneId,
                                       std::string_view localeId)
{
    const auto zone = icu::UnicodeString::fromUTF8(icu::StringPiece(timeZoneId.data(), int32_t(timeZoneId.size())));
    const icu::Locale locale(std::string(localeId).c_str());
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the zone created here. Its construction status is not
    // consulted before formatting.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(zone), locale, status);
    return format(date, templ, calendar, locale);
}

// Null entries stored for failed builds count as well.
std::size_t DateFormatterCache::formatterCount()
{
    Box &store = box();
    std::lock_guard guard(store.lock);
    return store.formatters.size();
}

} // namespace pelimo
