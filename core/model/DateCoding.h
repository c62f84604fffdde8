#pragma once

#include "core/model/Timestamp.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// Reads an RFC 3339 internet date-time: "2024-05-01T09:30:00Z", "2024-05-01T09:30:00.250Z",
// "2024-05-01T18:30:00+09:00". The fraction of a second is optional (1 to 9 digits, kept to the
// millisecond, the rest cut off); "T" and "Z" may be lower-case as RFC 3339 allows; an offset
// needs its colon. Anything else (no time, a space for "T", no zone) gives nothing.
std::optional<Timestamp> parseInternetDateTime(std::string_view text);

// Writes an instant in UTC: "2024-05-01T09:30:00Z", whole seconds (the fraction is cut off).
// With milliseconds: "2024-05-01T09:30:00.250Z".
std::string formatInternetDateTime(Timestamp instant, bool withMilliseconds = false);

// The service's date reader: one JSON string holding an internet date-time, with or without a
// fraction of a second. A value that is not a string is a type mismatch; a string in neither form
// fails with "Invalid ISO8601 date: " followed by the string as read. Throws DecodingError.
Timestamp apiDecodeDate(const nlohmann::json &value);

} // namespace pelimo
