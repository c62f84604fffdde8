#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// SHA-256 of the bytes of `data` as 64 lower-case hex digits.
std::string sha256Hex(std::string_view data);

} // namespace pelimo
