/*
 * Chooses chat date labels by comparing calendar fields of two instants in the caller's calendar,
 * so time zone, week rules and eras follow that calendar. FieldReader works on a clone because
 * setting a time and reading fields change ICU calendar state. Each read sets the time again, so
 * calls can come in any order. listLabel tries today, yesterday, this week and this year in turn.
 */
#include "core/threads/MessengerDate.h"

#include "core/calendar/Localized.h"
#include "core/model/DateFormatterCache.h"

#include <initializer_list>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace pelimo::MessengerDate {

namespace {

UDate toUDate(Timestamp t)
{
    // UDate counts milliseconds since the epoch, as a double.
    return static_cast<UDate>(t.time_since_epoch().count());
}

// Field comparisons on one working copy of the caller's calendar (ICU computes fields in place).
class FieldReader
{
public:
    // If clone() gives null, every read fails and every comparison is false.
    explicit FieldReader(const icu::Calendar &calendar) : m_calendar(calendar.clone()) {}

    bool sameIn(Timestamp a, Timestamp b, std::initializer_list<UCalendarDateFields> fields)
    {
        for (UCalendarDateFields field : fields) {
            const auto left = get(a, field);
            const auto right = get(b, field);
            // A field that cannot be read makes the two instants count as different.
            if (!left || !right || *left != *right)
                return false;
        }
        return true;
    }
    // The era is compared too, because the year alone repeats across eras in calendars such as the
    // Japanese one.
    bool sameDay(Timestamp a, Timestamp b) { return sameIn(a, b, {UCAL_ERA, UCAL_YEAR, UCAL_MONTH, UCAL_DATE}); }

    // One calendar day before t, by calendar arithmetic; none when it cannot be formed.
    std::optional<Timestamp> dayBefore(Timestamp t)
    {
        if (!m_calendar)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(toUDate(t), status);
        // Calendar arithmetic handles month ends, year ends and daylight-saving shifts, which
        // subtracting 24 hours would not.
        m_calendar->add(UCAL_DATE, -1, status);
        const UDate result = m_calendar->getTime(status);
        if (U_FAILURE(status))
            return std::nullopt;
        return Timestamp(std::chrono::milliseconds(static_cast<long long>(result)));
    }

private:
    std::optional<int32_t> get(Timestamp t, UCalendarDateFields field)
    {
        if (!m_calendar)
            return std::nullopt;
        UErrorCode status = U_ZERO_ERROR;
        m_calendar->setTime(toUDate(t), status);
        const int32_t value = m_calendar->get(field, status);
        if (U_FAILURE(status))
            return std::nullopt;
        return value;
    }

    std::unique_ptr<icu::Calendar> m_calendar;
};

} // namespace

std::string listLabel(Timestamp date, Timestamp now, const icu::Calendar &calendar, const icu::Locale &locale)
{
    FieldReader fields(calendar);
    if (fields.sameDay(date, now))
        return DateFormatterCache::format(date, "time", calendar, locale);
    if (const auto yesterday = fields.dayBefore(now); yesterday && fields.sameDay(date, *yesterday))
        return localized("어제");
    // YEAR_WOY goes with WEEK_OF_YEAR because the last days of December can fall in week 1 of the
    // next week-year, together with the first days of January.
    if (fields.sameIn(date, now, {UCAL_YEAR_WOY, UCAL_WEEK_OF_YEAR}))
        return DateFormatterCache::format(date, "EEEE", calendar, locale);
    if (fields.sameIn(date, now, {UCAL_ERA, UCAL_YEAR}))
        return DateFormatterCache::format(date, "MMMd", calendar, locale);
    return DateFormatterCache::format(date, "yMMMd", calendar, locale);
}

std::string bubbleTime(Timestamp date, Timestamp now, const icu::Calendar &calendar, const icu::Locale &locale)
{
    const auto age = now - date;
    // A future date has a negative age and skips this case.
    if (age >= std::chrono::seconds(0) && age < std::chrono::seconds(60))
        return localized("방금");
    const std::string time = DateFormatterCache::format(date, "time", calendar, locale);
    FieldReader fields(calendar);
    if (fields.sameDay(date, now))
        return time;
    return DateFormatterCache::format(date, "EEEE", calendar, locale) + " " + time;
}

} // namespace pelimo::MessengerDate
