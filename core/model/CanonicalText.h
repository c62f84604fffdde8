#pragma once

#include <string>
#include <string_view>

namespace pelimo {

class Hasher;

// Text of the records compares up to Unicode canonical equivalence: "é" written precomposed
// (U+00E9) equals "e" followed by U+0301. Both functions agree: equal texts feed equal data.
// Bytes that are not valid UTF-8 are compared and hashed as they are.
bool canonicallyEqual(std::string_view a, std::string_view b);
void feedCanonicalText(Hasher &hasher, std::string_view text);

// The NFC form of valid UTF-8 text; other bytes are returned unchanged.
std::string canonicalText(std::string_view text);

} // namespace pelimo
