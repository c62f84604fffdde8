#pragma once

#include "core/model/Timestamp.h"

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace pelimo::CardClock {

// The user's calendar (the host's time zone) and locale, made once for the process.
const icu::Calendar& calendar();
const icu::Locale& locale();
Timestamp now();

} // namespace pelimo::CardClock
