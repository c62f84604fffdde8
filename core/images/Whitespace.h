#pragma once

#include <string_view>

namespace pelimo {

// The text without white space and line breaks at either end: Unicode space separators, line
// and paragraph separators, tab, line feed, vertical tab, form feed, carriage return and NEL.
// Invalid UTF-8 is left as it stands.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

} // namespace pelimo
