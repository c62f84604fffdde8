#pragma once

#include <string_view>

namespace pelimo {

// The UTF-8 text without white space and line breaks at either end, by the Unicode White_Space
// property: space separators, line and paragraph separators, tab, line feed, vertical tab, form
// feed, carriage return and NEL. Invisible format characters (zero width space, BOM) are not white
// space and stay. Trimming stops at invalid UTF-8, which is left as it stands.
std::string_view trimWhitespaceAndNewlines(std::string_view text);

// The UTF-8 text without the code points `trimmed` accepts at either end; trimming stops at invalid
// UTF-8. The one loop behind every trimming rule of the text module.
std::string_view trimCodePoints(std::string_view text, bool (*trimmed)(char32_t));

// The text without the ASCII characters of `characters` at either end: for file formats that name
// their own blanks (desktop entries, os-release).
std::string_view trimAsciiCharacters(std::string_view text, std::string_view characters);

} // namespace pelimo
