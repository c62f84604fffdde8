/*
 * Finds the next moment strictly after a given time whose fields match a set of date components in
 * a named ICU calendar and time zone. It can also split a moment into such components.
 * makeCalendar builds a fresh calendar on each call from a TriggerCalendar, where an empty zone
 * means the default, and refuses unknown zones or calendar types. nextMatch walks that calendar
 * day by day from midnight of the starting day. It skips whole months whose era, year, month or
 * leap flag cannot match, and tries candidate times in ascending order. TriggerCalendar::current
 * reports the default calendar type and zone id.
 */
#include "core/notify/CalendarMatching.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <limits>
#include <memory>
#include <vector>

namespace pelimo {
namespace {

using namespace std::chrono;

std::unique_ptr<icu::Calendar> makeCalendar(const TriggerCalendar& which)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone* zone = which.timeZone.empty()
        ? icu::TimeZone::createDefault()
        : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(which.timeZone));
    // An unknown zone name yields an object equal to getUnknown rather than null. It is not yet
    // adopted here, so it is deleted before returning.
    if (!zone || *zone == icu::TimeZone::getUnknown()) {
        delete zone;
        return nullptr;
    }
    // The root locale with only a calendar keyword means the identifier alone picks the calendar
    // type.
    icu::Locale locale("und");
    locale.setKeywordValue("calendar", which.identifier.c_str(), status);
    // createInstance adopts the zone, also when it fails.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(zone, locale, status));
    if (U_FAILURE(status) || !calendar)
        return nullptr;
    // An unknown identifier silently gives the Gregorian calendar; refuse it instead of firing
    // on the wrong days.
    if (which.identifier != calendar->getType())
        return nullptr;
    // Moving the Gregorian change to the earliest possible date makes the rules proleptic, so no
    // Julian cutover shifts matches for old dates.
    if (auto* gregorian = dynamic_cast<icu::GregorianCalendar*>(calendar.get())) {
        gregorian->setGregorianChange(-std::numeric_limits<double>::max(), status);
    }
    calendar->setLenient(true);
    // A failure from setGregorianChange also yields null.
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

UDate toUDate(Timestamp t)
{
    // UDate counts milliseconds since the epoch as a double, the same unit as Timestamp, so the
    // count maps across directly; fromUDate truncates any fraction.
    return static_cast<UDate>(t.time_since_epoch().count());
}

Timestamp fromUDate(UDate d)
{
    return Timestamp(milliseconds(static_cast<long long>(d)));
}

int field(const icu::Calendar& calendar, UCalendarDateFields which, UErrorCode& status)
{
    return calendar.get(which, status);
}

// The values one time-of-day field takes in a search, ascending.
std::vector<int> valuesFor(const std::optional<int>& wanted, bool finerThanEverySetField, int limit)
{
    if (wanted)
        return {*wanted};
    if (finerThanEverySetField)
        return {0};
    std::vector<int> all(static_cast<std::size_t>(limit));
    for (int i = 0; i < limit; ++i)
        all[static_cast<std::size_t>(i)] = i;
    return all;
}

bool inRange(const std::optional<int>& value, int low, int high)
{
    return !value || (*value >= low && *value <= high);
}

// How far a search looks: far enough for a 29th of February or a rare leap-month day, bounded so
// a date that never comes costs a bounded scan.
constexpr int maxYearsAhead = 100;

} // namespace

std::optional<Timestamp> nextMatch(const DateComponents& c, const TriggerCalendar& which, Timestamp after)
{
    // Months allow 13 for calendars with a thirteenth month. Any out-of-range field means no
    // match, and no search is made.
    if (!inRange(c.month, 1, 13) || !inRange(c.day, 1, 31) || !inRange(c.weekday, 1, 7) || !inRange(c.hour, 0, 23)
        || !inRange(c.minute, 0, 59) || !inRange(c.second, 0, 59))
        return std::nullopt;
    std::unique_ptr<icu::Calendar> day = makeCalendar(which);
    if (!day)
        return std::nullopt;

    // An unset time field is pinned to 0 when it is finer than every set field, else it is free.
    const bool anyDateField = c.era || c.year || c.month || c.isLeapMonth || c.day || c.weekday;
    // Index 0 is the hour, 1 the minute and 2 the second. Example: with only hour 9 set, minutes
    // and seconds are pinned, giving 09:00:00 daily. With only minute 30 set, hours stay free and
    // seconds are pinned, giving every hour at :30:00.
    const bool setAbove[] = {anyDateField, anyDateField || c.hour, anyDateField || c.hour || c.minute};
    const bool setBelow[] = {c.minute || c.second, bool(c.second), false};
    const std::vector<int> hours = valuesFor(c.hour, setAbove[0] && !setBelow[0], 24);
    const std::vector<int> minutes = valuesFor(c.minute, setAbove[1] && !setBelow[1], 60);
    const std::vector<int> seconds = valuesFor(c.second, setAbove[2] && !setBelow[2], 60);

    UErrorCode status = U_ZERO_ERROR;
    // The search starts at midnight of the day that contains `after` in the calendar's zone.
    // Earlier candidates on that day are then rejected by the `> after` test.
    day->setTime(toUDate(after), status);
    day->set(UCAL_HOUR_OF_DAY, 0);
    day->set(UCAL_MINUTE, 0);
    day->set(UCAL_SECOND, 0);
    day->set(UCAL_MILLISECOND, 0);
    // The extended year keeps counting across era changes, so it bounds the scan even when the era
    // rolls over.
    const int startYear = field(*day, UCAL_EXTENDED_YEAR, status);
    if (U_FAILURE(status))
        return std::nullopt;

    for (;;) {
        const int era = field(*day, UCAL_ERA, status);
        const int year = field(*day, UCAL_YEAR, status);
        const int month = field(*day, UCAL_MONTH, status) + 1;
        const bool leap = field(*day, UCAL_IS_LEAP_MONTH, status) != 0;
        const int dayOfMonth = field(*day, UCAL_DATE, status);
        const int weekday = field(*day, UCAL_DAY_OF_WEEK, status);
        // The search gives up once it is more than maxYearsAhead extended years past the start, or
        // once any field read fails.
        if (U_FAILURE(status) || field(*day, UCAL_EXTENDED_YEAR, status) - startYear > maxYearsAhead)
            return std::nullopt;

        // Past the wanted era and year nothing can match any more.
        if (c.year && (c.era ? (era > *c.era || (era == *c.era && year > *c.year)) : false))
            return std::nullopt;
        const bool yearMatches = (!c.era || era == *c.era) && (!c.year || year == *c.year);
        const bool monthMatches = (!c.month || month == *c.month) && (!c.isLeapMonth || leap == *c.isLeapMonth);
        if (!yearMatches || !monthMatches) {
            // Skip the rest of this month.
            day->set(UCAL_DATE, 1);
            day->add(UCAL_MONTH, 1, status);
            continue;
        }
        // Weekday uses ICU numbering, where Sunday is 1.
        if ((!c.day || dayOfMonth == *c.day) && (!c.weekday || weekday == *c.weekday)) {
            for (int h : hours) {
                for (int m : minutes) {
                    for (int s : seconds) {
                        // Each candidate is set on a clone, so `day` stays at midnight for the
                        // next day's step. The ascending loops make the first time past `after`
                        // the earliest one on this day.
                        std::unique_ptr<icu::Calendar> moment(day->clone());
                        moment->set(UCAL_HOUR_OF_DAY, h);
                        moment->set(UCAL_MINUTE, m);
                        moment->set(UCAL_SECOND, s);
                        const UDate at = moment->getTime(status);
                        if (U_FAILURE(status))
                            return std::nullopt;
                        if (fromUDate(at) > after)
                            return fromUDate(at);
                    }
                }
            }
        }
        day->add(UCAL_DATE, 1, status);
    }
}

DateComponents minuteComponents(Timestamp t, const TriggerCalendar& which)
{
    std::unique_ptr<icu::Calendar> calendar = makeCalendar(which);
    if (!calendar)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    calendar->setTime(toUDate(t), status);
    DateComponents c;
    c.era = field(*calendar, UCAL_ERA, status);
    c.year = field(*calendar, UCAL_YEAR, status);
    // ICU months are zero-based; adding 1 matches the 1-to-13 range that nextMatch checks.
    c.month = field(*calendar, UCAL_MONTH, status) + 1;
    c.isLeapMonth = field(*calendar, UCAL_IS_LEAP_MONTH, status) != 0;
    c.day = field(*calendar, UCAL_DATE, status);
    // Weekday and second are left unset, so the result matches a moment to the minute.
    c.hour = field(*calendar, UCAL_HOUR_OF_DAY, status);
    c.minute = field(*calendar, UCAL_MINUTE, status);
    if (U_FAILURE(status))
        return {};
    return c;
}

TriggerCalendar TriggerCalendar::current()
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    TriggerCalendar current;
    if (U_SUCCESS(status) && calendar)
        current.identifier = calendar->getType();
    icu::UnicodeString id;
    zone->getID(id);
    id.toUTF8String(current.timeZone);
    return current;
}

} // namespace pelimo
