/*
 * Wraps ICU's root character break iterator over a UTF-8 UText, so its boundaries come back as
 * byte offsets. forEachBoundary reports the end of each cluster. The counting, prefix and
 * splitting functions differ only in what their callback keeps and when it stops. uppercasedFull
 * instead converts the text through UnicodeString.
 */
#include "core/text/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include <memory>

namespace pelimo {
namespace {

// Walks the character boundaries of the text; `visit` receives each boundary's byte offset after
// the start and returns false to stop. False when ICU cannot open its break rules.
template <class Visit>
bool forEachBoundary(std::string_view text, Visit visit)
{
    UErrorCode status = U_ZERO_ERROR;
    UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    // The guard closes the UText on every return, the failure returns below included.
    std::unique_ptr<UText, decltype(&utext_close)> guard(ut, &utext_close);
    if (U_FAILURE(status))
        return false;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it)
        return false;
    it->setText(ut, status);
    if (U_FAILURE(status))
        return false;
    it->first();
    // After first(), each next() gives the end of one cluster, so empty text visits nothing.
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE; pos = it->next())
        if (!visit(static_cast<std::size_t>(pos)))
            break;
    return true;
}

} // namespace

std::size_t graphemeCount(std::string_view text)
{
    std::size_t n = 0;
    forEachBoundary(text, [&n](std::size_t) {
        ++n;
        return true;
    });
    return n;
}

bool hasAtMostGraphemes(std::string_view text, std::size_t limit)
{
    // The byte count bounds the cluster count, so text of at most `limit` bytes never reaches ICU.
    if (text.size() <= limit)
        return true; // every character takes at least one byte
    std::size_t n = 0;
    // Example: with limit 2, "한국어" stops at n = 3 and gives false.
    forEachBoundary(text, [&n, limit](std::size_t) { return ++n <= limit; });
    return n <= limit;
}

std::optional<std::size_t> graphemePrefixBytes(std::string_view text, std::size_t count)
{
    if (count == 0)
        return 0;
    std::size_t n = 0;
    std::optional<std::size_t> end;
    forEachBoundary(text, [&](std::size_t pos) {
        if (++n < count)
            return true;
        // Example: with count 2, "한국어" reaches n = 2 at byte offset 6.
        end = pos;
        return false;
    });
    return end;
}

std::vector<std::string_view> graphemeClusters(std::string_view text)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    forEachBoundary(text, [&](std::size_t pos) {
        // The views point into `text`, so they must not outlive its buffer.
        out.push_back(text.substr(start, pos - start));
        start = pos;
        return true;
    });
    return out;
}

std::string uppercasedFull(std::string_view text)
{
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

} // namespace pelimo
