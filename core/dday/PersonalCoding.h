#pragma once

#include "core/model/Json.h"

namespace pelimo {

// How the D-Day and to-do stores spell their JSON: keys are the field names, dates are numbers of
// seconds since 2001-01-01 00:00:00 UTC with their fraction. (The backup file differs: snake_case
// keys and ISO 8601 dates, through records of its own.)
inline constexpr CodingOptions kPersonalStoreCoding{KeyStyle::fieldName, DateStyle::secondsSinceReferenceDate};

} // namespace pelimo
