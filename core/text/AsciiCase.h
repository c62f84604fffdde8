#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// Letter case for protocol texts (header and cookie names, schemes, hosts, UUID texts): only the
// ASCII letters A-Z and a-z pair up; every other byte, UTF-8 included, stays as it is, whatever
// the process locale says.

std::string asciiLowercased(std::string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix);

} // namespace pelimo
