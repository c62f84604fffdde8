/*
 * Cleans service text in passes over repaired UTF-8. needsCleaning scans for removable code points
 * and unbalanced isolates, so text that is already clean comes back without a rebuild. Otherwise
 * displayText rebuilds the text and tracks how deeply isolates are open. isolatedText runs
 * displayText first and wraps the result in FSI and PDI only when some code point can reorder its
 * neighbours. Because repairUtf8 runs first, U8_NEXT sees only well-formed sequences.
 */
#include "core/text/DisplayText.h"

#include "core/text/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace pelimo {

namespace {

constexpr UChar32 firstStrongIsolate = 0x2068;
constexpr UChar32 popDirectionalIsolate = 0x2069;

bool isRemovedForDisplay(UChar32 c)
{
    // Tab and line feed are kept because they lay out text; every other C0 code point, NUL
    // included, is dropped.
    const bool control = c < 0x20 && c != '\t' && c != '\n';
    const bool embeddingOrOverride = c >= 0x202A && c <= 0x202E;
    return control || embeddingOrOverride;
}

bool opensIsolate(UChar32 c)
{
    // U+2066 to U+2068 are LRI, RLI and FSI, the three openers that U+2069 closes.
    return c >= 0x2066 && c <= 0x2068;
}

// Whether the character can reorder what stands around it in a left-to-right sentence.
bool movesNeighbours(UChar32 c)
{
    switch (u_charDirection(c)) {
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_ARABIC_NUMBER:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
        return true;
    default:
        return c == 0x200F || c == 0x061C; // RLM, ALM
    }
}

// Appends one of the isolate controls (three bytes in UTF-8).
void append(std::string& out, UChar32 c)
{
    char bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, c);
    out.append(bytes, static_cast<std::size_t>(length));
}

template <class Visit>
void forEachCodePoint(std::string_view text, Visit visit)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto size = static_cast<int32_t>(text.size());
    for (int32_t at = 0; at < size;) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, size, c);
        visit(c, text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start)));
    }
}

bool needsCleaning(std::string_view text)
{
    bool needed = false;
    int openIsolates = 0;
    forEachCodePoint(text, [&](UChar32 c, std::string_view) {
        // Removed code points never change the depth, which matches displayText: it drops them
        // before counting.
        if (isRemovedForDisplay(c) || (c == popDirectionalIsolate && openIsolates == 0))
            needed = true;
        else if (opensIsolate(c))
            ++openIsolates;
        else if (c == popDirectionalIsolate)
            --openIsolates;
    });
    // Openers that are still open also force the rebuild, which appends their closing PDIs.
    return needed || openIsolates > 0;
}

} // namespace

std::string displayText(std::string_view text)
{
    std::string repaired = repairUtf8(text);
    if (!needsCleaning(repaired))
        return repaired;
    std::string shown;
    shown.reserve(repaired.size());
    int openIsolates = 0;
    forEachCodePoint(repaired, [&](UChar32 c, std::string_view bytes) {
        if (isRemovedForDisplay(c))
            return;
        if (c == popDirectionalIsolate) {
            if (openIsolates == 0)
                return;
            --openIsolates;
        } else if (opensIsolate(c)) {
            ++openIsolates;
        }
        shown.append(bytes);
    });
    // Example: "a<RLI>b" ends at depth 1, so one U+2069 is appended.
    for (; openIsolates > 0; --openIsolates)
        append(shown, popDirectionalIsolate);
    return shown;
}

std::string isolatedText(std::string_view text)
{
    std::string shown = displayText(text);
    bool moves = false;
    forEachCodePoint(shown, [&](UChar32 c, std::string_view) { moves = moves || movesNeighbours(c); });
    if (!moves)
        return shown;
    std::string isolated;
    // The six extra bytes are for FSI and PDI, which take three UTF-8 bytes each.
    isolated.reserve(shown.size() + 6);
    append(isolated, firstStrongIsolate);
    isolated += shown;
    append(isolated, popDirectionalIsolate);
    return isolated;
}

} // namespace pelimo
