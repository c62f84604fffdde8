/*
 * Provides one ICU calendar and locale per process, and a millisecond clock that tests can shift
 * by a fixed offset.
 */
#include "app/cards/CardClock.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <chrono>
#include <memory>

namespace pelimo::CardClock {

const icu::Calendar& calendar()
{
    // Built once, on the first call. The calendar adopts the default time zone. If creation fails,
    // a Gregorian calendar is used instead.
    static const std::unique_ptr<icu::Calendar> shared = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Calendar> made(icu::Calendar::createInstance(icu::TimeZone::createDefault(), locale(), status));
        if (U_FAILURE(status) || !made)
            made = std::make_unique<icu::GregorianCalendar>(status);
        return made;
    }();
    return *shared;
}

const icu::Locale& locale()
{
    return icu::Locale::getDefault();
}

namespace {
std::chrono::milliseconds& offset()
{
    static std::chrono::milliseconds shift{0};
    return shift;
}
} // namespace

Timestamp now()
{
    // System time is truncated to milliseconds, then the test shift is added. The shift is zero
    // until shiftForTesting sets it.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()) + offset();
}

void shiftForTesting(std::chrono::milliseconds shift)
{
    offset() = shift;
}

} // namespace pelimo::CardClock
