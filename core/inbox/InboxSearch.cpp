/*
 * Case-insensitive substring search over inbox messages. TextNeedle folds the query once: NFC
 * composition, then Unicode full case folding, with the Turkic variant when the locale's language
 * asks for it. It then tests each haystack in one of two ways: byte by byte when both sides are
 * ASCII and the folding is not Turkic, otherwise by folding the haystack the same way and
 * searching the UTF-16 result. filterItems folds every title and body on each call. SearchIndex
 * keeps folded texts by message id, so repeated filters fold only the query.
 */
#include "core/inbox/InboxSearch.h"

#include <algorithm>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pelimo {

namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the language subtag is read, so "tr_TR", "tr" and "az_AZ" all choose Turkic folding, and
// every other locale gets the default folding.
bool isTurkic(std::string_view localeId)
{
    const icu::Locale locale = localeId.empty() ? icu::Locale::getDefault()
                                                : icu::Locale(std::string(localeId).c_str());
    const std::string_view language = locale.getLanguage();
    return language == "tr" || language == "az";
}

// The result can be longer than the input because full folding expands: "Straße" and "STRASSE"
// both fold to "strasse".
std::u16string fold(std::string_view text, bool turkic)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // Normalization runs only when the text is not already NFC. If isNormalized fails, it returns
    // false, so the branch is still entered; resetting the status lets normalize try anyway.
    if (U_SUCCESS(status) && !nfc->isNormalized(unicode, status)) {
        status = U_ZERO_ERROR;
        icu::UnicodeString composed = nfc->normalize(unicode, status);
        // On a failed normalize the decoded text is folded as it is, without composition.
        if (U_SUCCESS(status))
            unicode = std::move(composed);
    }
    unicode.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    return std::u16string(reinterpret_cast<const char16_t*>(unicode.getBuffer()), std::size_t(unicode.length()));
}

} // namespace

// A Turkic needle never takes the ASCII path, because Turkic folding maps ASCII 'I' to dotless ı
// while asciiLower gives 'i'.
TextNeedle::TextNeedle(std::string_view text, std::string_view localeId)
    : m_turkic(isTurkic(localeId))
{
    // Plain ASCII letters and digits fold to ASCII; a haystack that is ASCII too can then be
    // searched byte by byte, which is what most Latin searches over Latin text are.
    m_asciiOnly = isAscii(text) && !m_turkic;
    m_folded = fold(text, m_turkic);
}

std::u16string TextNeedle::foldForSearch(std::string_view text, bool turkic)
{
    return fold(text, turkic);
}

bool TextNeedle::isFoundInFolded(std::u16string_view folded) const
{
    // For an ASCII text the fold is its ASCII lower case, which is what isFoundIn compares byte
    // by byte: both ways give the same answer.
    return m_folded.empty() || folded.find(m_folded) != std::u16string_view::npos;
}

bool TextNeedle::isFoundIn(std::string_view haystack) const
{
    if (m_folded.empty())
        return true;
    // In this case m_folded is the needle's ASCII lower case held in char16_t, and each haystack
    // byte is lowered before comparing. For example, needle "Mail" becomes u"mail" and matches
    // "MAILBOX" at its first byte.
    if (m_asciiOnly && isAscii(haystack)) {
        if (m_folded.size() > haystack.size())
            return false;
        const auto it = std::search(haystack.begin(), haystack.end(), m_folded.begin(), m_folded.end(),
                                    [](char h, char16_t n) { return char16_t(asciiLower(h)) == n; });
        return it != haystack.end();
    }
    // This path folds the haystack on every call; SearchIndex avoids that cost by keeping folded
    // texts.
    const std::u16string folded = fold(haystack, m_turkic);
    return folded.find(m_folded) != std::u16string::npos;
}

namespace InboxSearch {

// The text is walked one UTF-8 code point at a time. Besides u_isUWhiteSpace, U+0085, U+2028 and
// U+2029 count as space. An ill-formed sequence gives c < 0 and is kept as a non-space. For
// example, "  a b \n" gives begin 2 and end 5, so the result is "a b"; interior spaces stay.
std::string trimmed(std::string_view text)
{
    auto isSpaceAt = [&](std::size_t offset, std::size_t& length) {
        UChar32 c = 0;
        int32_t i = int32_t(offset);
        // U8_NEXT always advances by at least one byte, so length is never zero and both loops
        // end.
        U8_NEXT(text.data(), i, int32_t(text.size()), c);
        length = std::size_t(i) - offset;
        return c >= 0 && (u_isUWhiteSpace(c) || c == 0x85 || c == 0x2028 || c == 0x2029);
    };
    std::size_t begin = 0;
    std::size_t length = 0;
    while (begin < text.size() && isSpaceAt(begin, length))
        begin += length;
    std::size_t end = begin;
    std::size_t offset = begin;
    // The scan remembers the end of the last non-space code point, so any trailing run of spaces
    // falls outside the substring.
    while (offset < text.size()) {
        const bool space = isSpaceAt(offset, length);
        offset += length;
        if (!space)
            end = offset;
    }
    return std::string(text.substr(begin, end - begin));
}

std::vector<InboxItem> filterItems(const std::vector<InboxItem>& items, std::string_view query)
{
    const std::string needleText = trimmed(query);
    if (needleText.empty())
        return items;
    // Built with the default locale, so the Turkic choice follows the process locale.
    const TextNeedle needle(needleText);
    std::vector<InboxItem> result;
    for (const InboxItem& item : items) {
        if ((item.title && needle.isFoundIn(*item.title)) || needle.isFoundIn(item.body))
            result.push_back(item);
    }
    return result;
}

const SearchIndex::Folded& SearchIndex::folded(const InboxItem& item)
{
    // operator[] adds an empty entry for an unseen id. An item with no title and an empty body
    // matches that entry and keeps empty folded texts, which is also what folding those texts
    // gives.
    Folded& entry = byId_[item.messageId];
    // Any change in title or body refolds the entry, so an edited message never keeps stale folded
    // text.
    if (entry.body != item.body || entry.title != item.title) {
        entry.title = item.title;
        entry.body = item.body;
        entry.foldedTitle = item.title ? TextNeedle::foldForSearch(*item.title, turkic_) : std::u16string();
        entry.foldedBody = TextNeedle::foldForSearch(item.body, turkic_);
    }
    return entry;
}

std::vector<InboxItem> SearchIndex::filter(const std::vector<InboxItem>& items, std::string_view query)
{
    const std::string needleText = trimmed(query);
    if (needleText.empty())
        return items;
    const TextNeedle needle(needleText);
    // The cache is rebuilt when the Turkic choice changes or it holds far more ids than are
    // listed. For example, with 100 items the cache is cleared once it holds more than 1200
    // entries.
    if (needle.turkicFolding() != turkic_ || byId_.size() > 2 * items.size() + 1000) {
        // Another folding, or mostly messages no longer listed: start again.
        byId_.clear();
        turkic_ = needle.turkicFolding();
    }
    std::vector<InboxItem> result;
    for (const InboxItem& item : items) {
        const Folded& texts = folded(item);
        if ((item.title && needle.isFoundInFolded(texts.foldedTitle)) || needle.isFoundInFolded(texts.foldedBody))
            result.push_back(item);
    }
    return result;
}

} // namespace InboxSearch

} // namespace pelimo
