#pragma once

#include "core/model/Json.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The severity levels of an announcement. Not read from JSON itself: an announcement keeps its
// severity as text and converts it on demand, so an unknown level never makes it unreadable.
enum class AnnouncementSeverity { info, warn, crit };

template<>
struct coding::EnumCases<AnnouncementSeverity>
{
    static constexpr std::string_view name = "AnnouncementSeverity";
    static constexpr std::array cases = {std::pair{AnnouncementSeverity::info, std::string_view("info")},
                                         std::pair{AnnouncementSeverity::warn, std::string_view("warn")},
                                         std::pair{AnnouncementSeverity::crit, std::string_view("crit")}};
};

// All cases in order: info, warn, crit.
constexpr std::array<AnnouncementSeverity, 3> allAnnouncementSeverities()
{
    return {AnnouncementSeverity::info, AnnouncementSeverity::warn, AnnouncementSeverity::crit};
}

// The short Korean label: "안내", "주의", "비상".
std::string_view announcementSeverityLabel(AnnouncementSeverity severity);

constexpr bool isNonCritical(AnnouncementSeverity severity) { return severity != AnnouncementSeverity::crit; }

// A notice of the service itself, not tied to a channel or message.
struct Announcement
{
    std::string id{};
    std::string kind{}; // "sheet" or "push"; other texts are kept
    std::optional<std::string> severity{};
    std::string title{};
    std::string body{};
    std::optional<std::string> actionUrl{};
    std::optional<Timestamp> startsAt{};
    std::optional<Timestamp> endsAt{};

    // Whole-text, case-sensitive comparisons.
    bool isSheet() const { return kind == "sheet"; }
    bool isPush() const { return kind == "push"; }
    std::optional<AnnouncementSeverity> severityLevel() const
    {
        return severity ? enumFromText<AnnouncementSeverity>(*severity) : std::nullopt;
    }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &Announcement::id),
            coding::field("kind", &Announcement::kind),
            coding::field("severity", &Announcement::severity),
            coding::field("title", &Announcement::title),
            coding::field("body", &Announcement::body),
            coding::field("actionUrl", &Announcement::actionUrl),
            coding::field("startsAt", &Announcement::startsAt),
            coding::field("endsAt", &Announcement::endsAt),
        };
    }
};

} // namespace pelimo
