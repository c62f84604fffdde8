/*
 * Line and prefix helpers over UTF-8. They take cluster offsets from Graphemes.h and trim through
 * trimCodePoints, while firstLine decodes code points itself with U8_NEXT.
 */
#include "core/text/TextLines.h"

#include "core/text/Graphemes.h"
#include "core/text/Whitespace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace pelimo {

std::string prefixGraphemes(std::string_view text, std::size_t limit)
{
    const auto bytes = graphemePrefixBytes(text, limit);
    // No offset means the text has fewer than `limit` clusters, so all of it is kept.
    return std::string(bytes ? text.substr(0, *bytes) : text);
}

namespace {

bool isLineBreak(UChar32 c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isHorizontalSpace(UChar32 c)
{
    return c == 0x09 || u_charType(c) == U_SPACE_SEPARATOR;
}

} // namespace

std::string_view firstLine(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // Ill-formed bytes decode as a negative value and are passed over, not taken as breaks.
        // For CR LF, the line ends at the CR.
        if (c >= 0 && isLineBreak(c))
            return text.substr(0, static_cast<std::size_t>(start));
    }
    return text;
}

std::string_view trimHorizontalSpace(std::string_view text)
{
    return trimCodePoints(text, [](char32_t c) { return isHorizontalSpace(static_cast<UChar32>(c)); });
}

} // namespace pelimo
