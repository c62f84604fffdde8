#include "core/backup/BackupText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace pelimo::BackupText {

std::string trimmed(std::string_view text)
{
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t prev = end;
        UChar32 c;
        U8_PREV(s, begin, prev, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = prev;
    }
    return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

std::optional<std::string> trimmedNonEmpty(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    std::string t = trimmed(*text);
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
