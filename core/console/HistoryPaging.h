#pragma once

// The page arithmetic of the console's history lists and the texts of one history row.

#include <cstdint>
#include <optional>
#include <string>

namespace pelimo::HistoryPaging {

// ceil(total / pageSize), at least 1; none while the total is unknown.
std::optional<std::int64_t> pageCount(std::optional<std::int64_t> total, std::int64_t pageSize);

} // namespace pelimo::HistoryPaging

namespace pelimo::HistoryRowText {

// The title when it is not blank (unchanged), else the body.
std::string headline(const std::optional<std::string>& title, const std::string& body);
// The body under a non-blank title, when the body is not blank either.
std::optional<std::string> subline(const std::optional<std::string>& title, const std::string& body);

} // namespace pelimo::HistoryRowText
