/*
 * Helpers that turn a wall-clock time in a named zone into a Timestamp through ICU, so tests can
 * write their expectations in local time.
 */
#pragma once

#include "core/model/Timestamp.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>
#include <string>

namespace pelimo::test {

// The instant of a proleptic-Gregorian wall-clock time in an IANA zone.
inline Timestamp wallTime(const char* zone, int year, int month, int day, int hour, int minute, int second = 0)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone(zone), status);
    // clear resets every field, including milliseconds, so nothing carries over from the current
    // time.
    calendar.clear();
    // ICU months count from zero, hence month - 1.
    calendar.set(year, month - 1, day, hour, minute, second);
    // getTime returns milliseconds since the epoch as a floating-point UDate, converted here to
    // whole milliseconds.
    return Timestamp(std::chrono::milliseconds(static_cast<long long>(calendar.getTime(status))));
}

inline Timestamp seoul(int year, int month, int day, int hour, int minute, int second = 0)
{
    return wallTime("Asia/Seoul", year, month, day, hour, minute, second);
}

} // namespace pelimo::test
