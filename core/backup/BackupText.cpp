/*
 * Text helpers for backup data: trimming optional text down to nothing when blank, and checking or
 * cutting UTF-8 text by grapheme count.
 */
#include "core/backup/BackupText.h"

#include "core/text/Graphemes.h"
#include "core/text/Whitespace.h"

namespace pelimo::BackupText {

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string t(trimWhitespaceAndNewlines(*text));
    if (t.empty())
        return std::nullopt;
    return t;
}

std::string cutToCharacters(std::string_view text, std::size_t limit)
{
    // A grapheme takes at least one byte, so text of at most `limit` bytes is returned whole
    // without being segmented.
    if (text.size() <= limit)
        return std::string(text);
    // When the prefix length is unknown, value_or keeps the whole text.
    return std::string(text.substr(0, graphemePrefixBytes(text, limit).value_or(text.size())));
}

bool fitsCharacters(std::string_view text, std::size_t limit)
{
    return hasAtMostGraphemes(text, limit);
}

} // namespace pelimo::BackupText
