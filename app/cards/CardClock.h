#pragma once

#include "core/model/Timestamp.h"

#include <chrono>

#include <unicode/calendar.h>
#include <unicode/locid.h>

namespace pelimo::CardClock {

// The user's calendar (the host's time zone) and locale, made once for the process.
const icu::Calendar& calendar();
const icu::Locale& locale();
// The time the feed and the cards show "오늘", "어제" and deadlines against.
Timestamp now();
// Moves now() by `shift` (tests that cross midnight); zero restores the real clock.
void shiftForTesting(std::chrono::milliseconds shift);

} // namespace pelimo::CardClock
