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

namespace {

// The byte offset after `limit` grapheme clusters of `text`, or its size when it has no more.
std::size_t offsetAfterCharacters(std::string_view text, std::size_t limit)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> guard(ut, &utext_close);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return text.size();
    it->setText(ut, status);
    if (U_FAILURE(status))
        return text.size();
    std::int32_t end = it->first();
    for (std::size_t n = 0; n < limit; ++n) {
        const std::int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            return text.size();
        end = next;
    }
    return static_cast<std::size_t>(end);
}

} // namespace

std::string cutToCharacters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return std::string(text);
    return std::string(text.substr(0, offsetAfterCharacters(text, limit)));
}

bool fitsCharacters(std::string_view text, std::size_t limit)
{
    return hasAtMostGraphemes(text, limit);
}

} // namespace pelimo::BackupText
