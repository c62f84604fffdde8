/*
 * Folds every member's shown name and external id once into two index-aligned arrays, then answers
 * each query by folding it the same way and looking for it as a byte substring in either array.
 * The row numbers returned index the list given to the constructor, so a new member list needs a
 * new MemberSearch.
 */
#include "core/consolescreens/MemberSearch.h"

#include "core/console/MyChannelLogic.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace pelimo {

MemberSearch::MemberSearch(const std::vector<ConsoleSubscriber>& members)
{
    names_.reserve(members.size());
    ids_.reserve(members.size());
    for (const auto& member : members) {
        names_.push_back(fold(MyChannelLogic::memberDisplayName(member)));
        // An absent id is stored as an empty string, so both arrays keep exactly one entry per
        // member and filter can skip it.
        ids_.push_back(member.externalId ? fold(*member.externalId) : std::string());
    }
}

std::string MemberSearch::fold(std::string_view text)
{
    // Full folding can change the length, as ß becomes ss, so the text goes through ICU's
    // UnicodeString rather than being folded byte by byte.
    auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    std::string folded;
    unicode.toUTF8String(folded);
    return folded;
}

std::vector<std::int32_t> MemberSearch::filter(std::string_view query) const
{
    std::vector<std::int32_t> rows;
    rows.reserve(names_.size());
    if (query.empty()) {
        for (std::size_t i = 0; i < names_.size(); ++i)
            rows.push_back(static_cast<std::int32_t>(i));
        return rows;
    }
    const std::string needle = fold(query);
    // Both sides are valid UTF-8, so a byte match starts and ends on character boundaries.
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i].find(needle) != std::string::npos || (!ids_[i].empty() && ids_[i].find(needle) != std::string::npos))
            rows.push_back(static_cast<std::int32_t>(i));
    return rows;
}

} // namespace pelimo
