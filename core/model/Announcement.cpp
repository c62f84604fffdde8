/*
 * Gives each announcement severity its short Korean label for display.
 */
#include "core/model/Announcement.h"

namespace pelimo {

std::string_view announcementSeverityLabel(AnnouncementSeverity severity)
{
    switch (severity) {
    case AnnouncementSeverity::info:
        return "안내";
    case AnnouncementSeverity::warn:
        return "주의";
    case AnnouncementSeverity::crit:
        return "비상";
    }
    // A value outside the three cases falls back to the info label.
    return "안내";
}

} // namespace pelimo
