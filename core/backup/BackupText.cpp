#include "core/backup/BackupText.h"

#include "core/text/Whitespace.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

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

bool fitsCharacters(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit)
        return true; // every character takes at least one byte
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    std::unique_ptr<UText, decltype(&utext_close)> guard(ut, &utext_close);
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return false; // cannot happen with ICU's own data
    it->setText(ut, status);
    if (U_FAILURE(status))
        return false;
    std::size_t n = 0;
    it->first();
    while (n <= limit && it->next() != icu::BreakIterator::DONE)
        ++n;
    return n <= limit;
}

} // namespace pelimo::BackupText
