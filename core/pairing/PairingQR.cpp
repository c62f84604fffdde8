#include "core/pairing/PairingQR.h"

#include "core/text/Whitespace.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace pelimo::PairingQR {
namespace {

constexpr int codeLength = 6;

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Lower-cased copy begins with the prefix.
bool hasPrefix(const icu::UnicodeString& trimmedText)
{
    icu::UnicodeString lower(trimmedText);
    lower.toLower(icu::Locale::getRoot());
    return lower.startsWith(fromUtf8(prefix));
}

// An iterator over the user-perceived characters (grapheme clusters) of `s`, which must outlive
// it; nothing only when ICU lacks its break rules.
std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& s)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return nullptr;
    it->setText(s);
    return it;
}

// The index after the first `count` user-perceived characters, or -1.
int32_t afterCharacters(const icu::UnicodeString& s, int count)
{
    const auto it = characterBreaks(s);
    if (!it)
        return -1;
    int32_t pos = it->first();
    for (int i = 0; i < count; ++i) {
        pos = it->next();
        if (pos == icu::BreakIterator::DONE)
            return -1;
    }
    return pos;
}

int32_t characterCount(const icu::UnicodeString& s)
{
    const auto it = characterBreaks(s);
    if (!it)
        return -1;
    int32_t n = 0;
    it->first();
    while (it->next() != icu::BreakIterator::DONE)
        ++n;
    return n;
}

} // namespace

std::string payload(std::string_view code)
{
    std::string out(prefix);
    out.append(code);
    return out;
}

std::optional<std::string> parse(std::string_view text)
{
    const icu::UnicodeString t = fromUtf8(trimWhitespaceAndNewlines(text));
    if (!hasPrefix(t))
        return std::nullopt;
    const int32_t start = afterCharacters(t, static_cast<int>(prefix.size()));
    if (start < 0)
        return std::nullopt;
    icu::UnicodeString code = fromUtf8(trimWhitespaceAndNewlines(toUtf8(icu::UnicodeString(t, start))));
    code.toUpper(icu::Locale::getRoot());
    if (characterCount(code) != codeLength)
        return std::nullopt;
    return toUtf8(code);
}

bool isPairingPayload(std::string_view text)
{
    return hasPrefix(fromUtf8(trimWhitespaceAndNewlines(text)));
}

std::string normalizeCode(std::string_view typed)
{
    icu::UnicodeString upper = fromUtf8(typed);
    upper.toUpper(icu::Locale::getRoot());
    std::string out;
    for (int32_t i = 0; i < upper.length() && out.size() < codeLength; i = upper.moveIndex32(i, 1)) {
        const UChar32 c = upper.char32At(i);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            out.push_back(static_cast<char>(c));
    }
    return out;
}

} // namespace pelimo::PairingQR
