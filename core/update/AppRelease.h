#pragma once

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

namespace pelimo {

// One record of the update feed: the newest release the download site offers. The feed's keys are
// the field names themselves ("minOS", not snake case).
struct AppRelease {
    std::string version;              // shown to the user
    std::int64_t build = 0;           // compared with the running build
    std::optional<std::string> minOS; // carried, not evaluated
    std::string url;                  // the download page
    std::optional<std::string> notes; // release notes

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("version", &AppRelease::version),
            coding::field("build", &AppRelease::build),
            coding::field("minOS", &AppRelease::minOS),
            coding::field("url", &AppRelease::url),
            coding::field("notes", &AppRelease::notes),
        };
    }

    static constexpr CodingOptions coding() { return {KeyStyle::fieldName, DateStyle::iso8601}; }
};

} // namespace pelimo
