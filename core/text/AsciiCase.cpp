/*
 * Case folding that ignores the locale: asciiLower maps only A to Z, and the lowercasing, equality
 * and prefix tests all use it, so a non-ASCII byte matches only itself.
 */
#include "core/text/AsciiCase.h"

#include <algorithm>

namespace pelimo {

namespace {

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringAsciiCase(char a, char b)
{
    return asciiLower(a) == asciiLower(b);
}

} // namespace

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The size check comes first because three-iterator std::equal reads b only as far as a's
    // length.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameIgnoringAsciiCase);
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

} // namespace pelimo
