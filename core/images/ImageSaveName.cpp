/*
 * Builds the name proposed for a saved image from a cleaned channel name, a wall-clock stamp and
 * the extension of the bytes' real format. cleanChannelName trims the name, strips unwanted
 * characters by code point and drops leading dots. It falls back to a fixed name when nothing is
 * left, then cutToBytes shortens it at grapheme boundaries.
 */
#include "core/images/ImageSaveName.h"

#include "core/text/Whitespace.h"

#include <cstdio>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pelimo {

namespace {

constexpr std::size_t maxNameBytes = 200;
constexpr std::string_view fallbackName = "Pelimo";

// Drops the forbidden characters and every control character (tabs and line breaks inside the
// name included), byte-wise for ASCII and by code point otherwise.
std::string removeUnwantedCharacters(std::string_view text)
{
    std::string kept;
    kept.reserve(text.size());
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < length;) {
        const int32_t start = at;
        UChar32 c;
        // U8_NEXT sets c negative on a malformed sequence, and at still moves past it, so the bad
        // bytes are dropped together.
        U8_NEXT(s, at, length, c);
        if (c < 0)
            continue; // invalid UTF-8 has no place in a file name
        if (c < 0x80 && forbiddenFileNameCharacters.find(static_cast<char>(c)) != std::string_view::npos)
            continue;
        // Catches C0 and C1 controls such as tab, newline and U+0085, which the forbidden list
        // does not hold.
        if (u_charType(c) == U_CONTROL_CHAR)
            continue;
        // Appends the original bytes of the code point, so kept characters are never re-encoded.
        kept.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
    return kept;
}

// The longest prefix of whole grapheme clusters that fits in maxBytes of UTF-8.
std::string cutToBytes(const std::string& name, std::size_t maxBytes)
{
    if (name.size() <= maxBytes)
        return name;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    UErrorCode status = U_ZERO_ERROR;
    // A character instance breaks between grapheme clusters, so a letter with combining marks or
    // an emoji sequence is kept or dropped whole.
    std::unique_ptr<icu::BreakIterator> clusters(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    std::string result;
    if (U_FAILURE(status)) {
        // Without break rules, fall back to whole code points.
        int32_t end = 0;
        while (end < text.length()) {
            const int32_t next = text.moveIndex32(end, 1);
            std::string piece;
            text.tempSubStringBetween(end, next).toUTF8String(piece);
            if (result.size() + piece.size() > maxBytes)
                break;
            result += piece;
            end = next;
        }
        return result;
    }
    clusters->setText(text);
    int32_t start = clusters->first();
    for (int32_t end = clusters->next(); end != icu::BreakIterator::DONE; start = end, end = clusters->next()) {
        std::string piece;
        text.tempSubStringBetween(start, end).toUTF8String(piece);
        // Stops at the first cluster that would overflow: with 198 bytes kept and a limit of 200,
        // a 4-byte emoji is dropped rather than split.
        if (result.size() + piece.size() > maxBytes)
            break;
        result += piece;
    }
    return result;
}

std::string cleanChannelName(std::string_view channelName)
{
    // The outer trim removes white space that removed characters had kept from the edge, as in a
    // name starting with a control character and then a space.
    std::string name(trimWhitespaceAndNewlines(removeUnwantedCharacters(trimWhitespaceAndNewlines(channelName))));
    const auto firstNonDot = name.find_first_not_of('.');
    // Then ". photo" becomes " photo", and the next trim makes it "photo".
    name.erase(0, firstNonDot == std::string::npos ? name.size() : firstNonDot);
    name = std::string(trimWhitespaceAndNewlines(name));
    if (name.empty())
        return std::string(fallbackName);
    return cutToBytes(name, maxNameBytes);
}

} // namespace

std::string makeImageSaveName(std::string_view channelName, Timestamp date, const Calendar& calendar,
                              ImageFormat format)
{
    const DateParts parts = calendar.parts(date);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", parts.date.year, parts.date.month,
                  parts.date.day, parts.hour, parts.minute, parts.second);
    return cleanChannelName(channelName) + "-" + stamp + "." + std::string(fileExtension(format));
}

} // namespace pelimo
