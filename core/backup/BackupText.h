#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo::BackupText {

// The text without white space and line breaks at either end (trimWhitespaceAndNewlines), or
// nothing when nothing is left (or there was no text).
std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text);

// Whether UTF-8 text has at most `limit` user-perceived characters (grapheme clusters). Counting
// stops one past the limit, so a long text costs no more than the limit it is checked against.
bool fitsCharacters(std::string_view text, std::size_t limit);

// The first `limit` user-perceived characters of UTF-8 text (the whole text when it is shorter).
std::string cutToCharacters(std::string_view text, std::size_t limit);

} // namespace pelimo::BackupText
