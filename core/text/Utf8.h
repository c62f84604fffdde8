#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// The bytes with every ill-formed UTF-8 sequence replaced by U+FFFD (one replacement per maximal
// ill-formed subpart, as Unicode recommends); well-formed text comes back unchanged.
std::string repairUtf8(std::string_view bytes);

} // namespace pelimo
