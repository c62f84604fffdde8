#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The text form of a device-pairing code inside a QR code, and the cleaning of a typed code.
namespace PairingQR {

inline constexpr std::string_view prefix = "pelimo:pair:";

// prefix + code, unchanged.
std::string payload(std::string_view code);

// The code inside a scanned or pasted payload: the prefix in any letter case, blanks around the
// text and around the code ignored, the code upper-cased; nothing unless it has 6 characters.
std::optional<std::string> parse(std::string_view text);

// Whether the trimmed text starts with the prefix in any letter case; the rest is not looked at.
bool isPairingPayload(std::string_view text);

// What the code field keeps while the user types: upper-cased (full case mapping), only ASCII
// letters and digits, at most 6 of them.
std::string normalizeCode(std::string_view typed);

} // namespace PairingQR
} // namespace pelimo
