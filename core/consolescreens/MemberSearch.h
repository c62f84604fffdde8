#pragma once

// The members screen's search: a member matches when the query, compared case-insensitively
// (full Unicode case folding), is part of the shown name or of the external id. The names are
// folded once per member list, so each keystroke only scans folded bytes.

#include "core/model/ConsoleAccount.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

class MemberSearch {
public:
    MemberSearch() = default;
    explicit MemberSearch(const std::vector<ConsoleSubscriber>& members);

    // Positions in the member list, in order. An empty query (no characters at all) keeps
    // everyone; the query is not trimmed, so " " keeps the names holding a space.
    std::vector<std::int32_t> filter(std::string_view query) const;

    std::size_t size() const { return names_.size(); }

    // Full case folding of UTF-8 text (broken sequences read as U+FFFD).
    static std::string fold(std::string_view text);

private:
    std::vector<std::string> names_; // folded shown name
    std::vector<std::string> ids_;   // folded external id, empty when absent
};

} // namespace pelimo
