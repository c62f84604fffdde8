#pragma once

// "3시간 전", "어제", "2주 전": a date relative to now in the locale's words, with a named form
// where the locale has one (yesterday, last week) and wide units.

#include "core/model/Timestamp.h"

#include <string>
#include <string_view>

namespace pelimo {

// The largest whole unit between `then` and `now` (seconds, minutes, hours, days, weeks, months,
// years), in the past or the future.
std::string relativeAge(Timestamp then, Timestamp now, std::string_view localeId);

} // namespace pelimo
