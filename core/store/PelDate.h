#pragma once

#include "core/model/Timestamp.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The one text form of every date in the inbox database: ISO 8601 internet date-time in UTC with
// exactly three fractional digits, e.g. 2025-03-01T09:30:00.000Z. The fixed width makes text order
// equal time order, which the store's SQL relies on when it compares and sorts dates.
struct PelDate {
    static std::string string(Timestamp date);
    static std::optional<std::string> string(const std::optional<Timestamp>& date);

    // Reads an internet date-time with or without a fraction of a second (the model's reader);
    // anything else gives no date.
    static std::optional<Timestamp> date(std::string_view text);
    static std::optional<Timestamp> date(const std::string& text) { return date(std::string_view{text}); }
    static std::optional<Timestamp> date(const std::optional<std::string>& text);
};

} // namespace pelimo
