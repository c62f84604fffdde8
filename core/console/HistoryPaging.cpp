/*
 * Computes how many pages a history list spans and picks the two text lines of a history row,
 * where a title counts only if it is not blank.
 */
#include "core/console/HistoryPaging.h"

#include "core/text/Whitespace.h"

#include <algorithm>

namespace pelimo::HistoryPaging {

std::optional<std::int64_t> pageCount(std::optional<std::int64_t> total, std::int64_t pageSize)
{
    if (!total || pageSize < 1)
        return std::nullopt;
    const std::int64_t count = std::max<std::int64_t>(0, *total);
    // Ceiling division with a floor of one page: total 45 with size 20 gives (45+19)/20 = 3, and a
    // total of 0 or below still gives 1.
    return std::max<std::int64_t>(1, (count + pageSize - 1) / pageSize);
}

} // namespace pelimo::HistoryPaging

namespace pelimo::HistoryRowText {

namespace {

bool usable(const std::optional<std::string>& text)
{
    return text && !trimWhitespaceAndNewlines(*text).empty();
}

} // namespace

std::string headline(const std::optional<std::string>& title, const std::string& body)
{
    return usable(title) ? *title : body;
}

std::optional<std::string> subline(const std::optional<std::string>& title, const std::string& body)
{
    if (usable(title) && !trimWhitespaceAndNewlines(body).empty())
        return body;
    return std::nullopt;
}

} // namespace pelimo::HistoryRowText
