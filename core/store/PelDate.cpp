/*
 * Converts timestamps to and from internet date-time text with milliseconds. The optional
 * overloads map an absent value to absent and otherwise defer to the plain ones.
 */
#include "core/store/PelDate.h"

#include "core/model/DateCoding.h"

namespace pelimo {

std::string PelDate::string(Timestamp date)
{
    return formatInternetDateTime(date, /*withMilliseconds=*/true);
}

std::optional<std::string> PelDate::string(const std::optional<Timestamp>& date)
{
    if (!date)
        return std::nullopt;
    return string(*date);
}

std::optional<Timestamp> PelDate::date(std::string_view text)
{
    return parseInternetDateTime(text);
}

std::optional<Timestamp> PelDate::date(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    return date(std::string_view{*text});
}

} // namespace pelimo
