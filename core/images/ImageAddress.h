#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The most bytes one image may have, downloaded or inline.
inline constexpr std::size_t maxImageBytes = 20u * 1024 * 1024;

// Whether an image address is inline: it begins with the "data:" scheme (any letter case).
bool isDataAddress(std::string_view address);

// Whether an image address may be loaded at all: an inline data address, or an http or https
// address without user name or password in it. Every other scheme (file, ftp, ...) and every
// address that does not parse is refused. Which hosts answer is the transport's to check (a
// loopback address only when it is the service's own).
bool isAllowedImageAddress(std::string_view address);

// The bytes of an inline data address: everything after its first "," decoded as standard
// Base64 with padding, nothing ignored. The media type and parameters before the comma are not
// read: the bytes themselves tell what they are. Nothing for another scheme, a missing comma,
// text that is not valid Base64, or more than maxImageBytes.
std::optional<std::string> decodeDataAddress(std::string_view address);

} // namespace pelimo
