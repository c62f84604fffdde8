/*
 * Builds and reads the pairing text carried in QR codes, and cleans codes the user types. parse
 * trims the text, matches the prefix on a lower-cased copy, skips that many graphemes, then trims
 * and upper-cases the rest. It accepts the result only at exactly six graphemes.
 */
#include "core/pairing/PairingQR.h"

#include "core/text/Graphemes.h"
#include "core/text/Whitespace.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace pelimo::PairingQR {
namespace {

constexpr std::size_t codeLength = 6;

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Lower-cased copy begins with the prefix.
bool hasPrefix(const icu::UnicodeString& trimmedText)
{
    icu::UnicodeString lower(trimmedText);
    lower.toLower(icu::Locale::getRoot());
    return lower.startsWith(fromUtf8(prefix));
}

} // namespace

std::string payload(std::string_view code)
{
    std::string out(prefix);
    out.append(code);
    return out;
}

std::optional<std::string> parse(std::string_view text)
{
    const std::string_view trimmed = trimWhitespaceAndNewlines(text);
    if (!hasPrefix(fromUtf8(trimmed)))
        return std::nullopt;
    // A byte offset counted in graphemes, so a prefix whose letters take other byte lengths still
    // ends in the right place; none when the text is shorter.
    const auto start = graphemePrefixBytes(trimmed, prefix.size());
    if (!start)
        return std::nullopt;
    std::string code = uppercasedFull(trimWhitespaceAndNewlines(trimmed.substr(*start)));
    if (graphemeCount(code) != codeLength)
        return std::nullopt;
    return code;
}

bool isPairingPayload(std::string_view text)
{
    return hasPrefix(fromUtf8(trimWhitespaceAndNewlines(text)));
}

std::string normalizeCode(std::string_view typed)
{
    const icu::UnicodeString upper = fromUtf8(uppercasedFull(typed));
    std::string out;
    // Steps by code point after full upper-casing, so a letter that widens (ß into SS) fills two
    // of the six places.
    for (int32_t i = 0; i < upper.length() && out.size() < codeLength; i = upper.moveIndex32(i, 1)) {
        const UChar32 c = upper.char32At(i);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace pelimo::PairingQR
