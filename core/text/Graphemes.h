#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// User-perceived characters (extended grapheme clusters, by ICU's root rules) of UTF-8 text.
// Invalid UTF-8 counts as replacement characters; nothing here throws.

// How many characters the text has.
std::size_t graphemeCount(std::string_view text);

// Whether the text has at most `limit` characters; stops counting past the limit.
bool hasAtMostGraphemes(std::string_view text, std::size_t limit);

// The byte offset just after the first `count` characters; nothing when the text is shorter.
std::optional<std::size_t> graphemePrefixBytes(std::string_view text, std::size_t count);

// The characters in order, each as its bytes in the text.
std::vector<std::string_view> graphemeClusters(std::string_view text);

// The text upper-cased with the full Unicode mapping of the root locale ('ß' becomes "SS").
std::string uppercasedFull(std::string_view text);

} // namespace pelimo
