#pragma once

#include "core/api/HttpTransport.h"
#include "core/update/AppRelease.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The update feed: where it is, how it is asked for, and what an answer means for the announcement.
namespace UpdateFeed {

inline constexpr std::string_view defaultFeedUrl = "https://pelimo.app/download/latest.json";
inline constexpr std::string_view feedUrlVariable = "PELIMO_UPDATE_FEED";
inline constexpr std::string_view dismissedBuildKey = "updateBannerDismissedBuild";

// The value of PELIMO_UPDATE_FEED when it is a URL the application may fetch (https, or plain http
// to a loopback host for tests); otherwise the download site's feed.
std::string feedUrl(const std::optional<std::string>& environmentValue);

// A GET without credentials that gives up after 10 seconds without progress; a feed larger than
// 64 KiB is not a feed.
HttpRequest request(const std::string& url);

// The running build: a whole decimal number with an optional leading sign; 0 for anything else
// (empty, dotted, too large).
std::int64_t parseBuildNumber(std::string_view text);

// A feed body as a release; none when it does not decode, or when its download page is not an
// https address (the banner opens it in the browser).
std::optional<AppRelease> decodeRelease(std::string_view body);

// What one check does to the announcement.
struct Outcome {
    enum class Kind {
        keep,     // the check failed: the announcement stays as it is
        clear,    // nothing newer (or only the dismissed build): no announcement
        announce, // release is newer than the running build and not dismissed
    };
    Kind kind = Kind::keep;
    std::optional<AppRelease> release;
};

Outcome evaluate(int status, std::string_view body, std::int64_t currentBuild, std::int64_t dismissedBuild);

} // namespace UpdateFeed

} // namespace pelimo
