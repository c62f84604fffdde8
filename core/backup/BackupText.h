#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo::BackupText {

// The text without white space and line breaks (Unicode White_Space) at either end.
std::string trimmed(std::string_view text);

// trimmed(text), or nothing when nothing is left (or there was no text).
std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text);

// The number of user-perceived characters (grapheme clusters) of UTF-8 text, counting no further
// than `limit + 1`, so a long text costs no more than the limit it is checked against.
std::size_t characterCount(std::string_view text, std::size_t limit);

} // namespace pelimo::BackupText
