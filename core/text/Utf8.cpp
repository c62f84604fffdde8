/*
 * Validates and repairs UTF-8 with one decoder, sequenceAt. It checks the lead byte and narrows
 * the range allowed for the first continuation byte. isValidUtf8 stops at the first bad sequence.
 * repairUtf8 returns valid text as is and otherwise rebuilds it, writing one U+FFFD each time
 * sequenceAt fails.
 */
#include "core/text/Utf8.h"

#include <cstdint>

namespace pelimo {

namespace {

constexpr std::string_view replacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `at`, or 0 when the bytes there are ill-formed; in
// that case `skip` is the length of the maximal ill-formed subpart (at least 1).
std::size_t sequenceAt(std::string_view bytes, std::size_t at, std::size_t& skip)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t lead = byte(at);
    skip = 1;
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint8_t low = 0x80;
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        // C0, C1, F5 to FF and the bare continuation bytes 80 to BF cannot start a sequence, so
        // skip stays 1.
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (at + i >= bytes.size())
            return 0;
        const std::uint8_t next = byte(at + i);
        const std::uint8_t min = i == 1 ? low : std::uint8_t(0x80);
        const std::uint8_t max = i == 1 ? high : std::uint8_t(0xBF);
        // Example: E0 80 fails here because 80 is below A0, so skip is 1 and the 80 is then
        // replaced on its own.
        if (next < min || next > max)
            return 0;
        // skip grows with each accepted continuation byte, so a cut-off sequence is replaced as
        // one unit: E2 82 at the end gives length 0 and skip 2.
        skip = i + 1;
    }
    return length;
}

} // namespace

bool isValidUtf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = sequenceAt(bytes, at, skip);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string repairUtf8(std::string_view bytes)
{
    // Well-formed input is copied straight through, with no rebuild loop.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string repaired;
    repaired.reserve(bytes.size() + 8);
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t skip = 0;
        const std::size_t length = sequenceAt(bytes, at, skip);
        if (length == 0) {
            repaired += replacementCharacter;
            at += skip;
        } else {
            repaired.append(bytes.substr(at, length));
            at += length;
        }
    }
    return repaired;
}

} // namespace pelimo
