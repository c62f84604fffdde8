/*
 * Trims UTF-8 by code point with one shared loop. trimCodePoints walks forward from the start and
 * back from the end, asking the predicate about each decoded code point. The White_Space trimmer
 * passes its predicate as a captureless lambda. trimAsciiCharacters works on bytes instead.
 */
#include "core/text/Whitespace.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace pelimo {

std::string_view trimCodePoints(std::string_view text, bool (*trimmed)(char32_t))
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());

    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !trimmed(static_cast<char32_t>(c)))
            break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        // begin is the lower bound, so the backward walk never re-enters the trimmed prefix, and
        // text that is all trimmed ends up empty.
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !trimmed(static_cast<char32_t>(c)))
            break;
        end = previous;
    }
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

std::string_view trimWhitespaceAndNewlines(std::string_view text)
{
    return trimCodePoints(text, [](char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; });
}

std::string_view trimAsciiCharacters(std::string_view text, std::string_view characters)
{
    const auto first = text.find_first_not_of(characters);
    // Text made only of the given characters, or empty text, gives an empty view.
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(characters);
    return text.substr(first, last - first + 1);
}

} // namespace pelimo
