#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelimo {

// The first `limit` user-perceived characters of UTF-8 text (see Graphemes.h); the whole text
// when it has no more.
std::string prefixGraphemes(std::string_view text, std::size_t limit);

// The text up to its first line break (LF, CR, VT, FF, NEL, LS or PS), without it.
std::string_view firstLine(std::string_view text);

// The text without horizontal blanks at either end: the Unicode space separators (general category
// Zs) and the tab. Line breaks and everything else stay.
std::string_view trimHorizontalSpace(std::string_view text);

} // namespace pelimo
