/*
 * Formats a badge count; 100 and above collapse to "99+".
 */
#include "core/inbox/CountBadge.h"

namespace pelimo::CountBadge {

std::string text(std::int64_t count)
{
    if (count >= 100)
        return "99+";
    return std::to_string(count);
}

} // namespace pelimo::CountBadge
