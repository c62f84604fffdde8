#pragma once

#include "core/model/InboxItem.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelimo {

// Case-insensitive text search as the user expects it in Korean and other scripts: both sides are
// brought to canonical composition (NFC, so a Hangul syllable typed as jamo matches the composed
// one) and then case-folded by Unicode's full folding ("Straße" contains "STRASSE"). Diacritics
// count: "é" does not match "e". In a Turkish or Azeri locale dotted and dotless i fold as there.
class TextNeedle {
public:
    // `localeId` only chooses the Turkic folding; empty means the current default locale.
    explicit TextNeedle(std::string_view text, std::string_view localeId = {});

    bool isEmpty() const { return m_folded.empty(); }
    // Whether `haystack` contains the needle; an empty needle is in every text.
    bool isFoundIn(std::string_view haystack) const;
    // The same for a haystack already folded by foldForSearch with this needle's Turkic choice.
    bool isFoundInFolded(std::u16string_view folded) const;
    bool turkicFolding() const { return m_turkic; }

    // A text composed and case-folded as the needle folds both sides.
    static std::u16string foldForSearch(std::string_view text, bool turkic);

private:
    std::u16string m_folded;
    bool m_asciiOnly = true;
    bool m_turkic = false;
};

namespace InboxSearch {

// The items whose title (when present) or body contains the query, in their given order. The
// query is trimmed of white space and line breaks first; an empty result of that returns the
// items unchanged. Only title and body are searched (not the channel, choices, answers or dates).
std::vector<InboxItem> filterItems(const std::vector<InboxItem>& items, std::string_view query);

// Trims Unicode white space and line breaks from both ends.
std::string trimmed(std::string_view text);

// filterItems for a list searched again and again (a search field's every edit): each message's
// title and body are folded once and kept by message id (again only when they change), so an
// edit folds only the query. The result is filterItems' result.
class SearchIndex {
public:
    std::vector<InboxItem> filter(const std::vector<InboxItem>& items, std::string_view query);

private:
    struct Folded {
        std::optional<std::string> title;
        std::string body;
        std::u16string foldedTitle;
        std::u16string foldedBody;
    };
    const Folded& folded(const InboxItem& item);

    std::unordered_map<std::string, Folded> byId_;
    bool turkic_ = false;
};

} // namespace InboxSearch

} // namespace pelimo
