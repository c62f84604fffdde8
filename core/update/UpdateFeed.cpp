/*
 * Implements the update check: choosing the feed address, building its request, parsing the
 * running build, and turning the HTTP status and body into an Outcome. evaluate relies on
 * decodeRelease, which rejects bodies that fail to decode or whose page is not https.
 */
#include "core/update/UpdateFeed.h"

#include "core/api/Url.h"

#include <charconv>

namespace pelimo::UpdateFeed {

std::string feedUrl(const std::optional<std::string>& environmentValue)
{
    if (environmentValue && isAllowedUrl(*environmentValue)) // parses, and https or loopback http
        return *environmentValue;
    return std::string(defaultFeedUrl);
}

HttpRequest request(const std::string& url)
{
    HttpRequest r;
    r.method = "GET";
    r.url = url;
    r.idleTimeout = std::chrono::seconds(10);
    r.totalTimeout = std::chrono::seconds(30); // a feed that trickles cannot hold the check
    r.maxResponseBytes = 64 * 1024;
    r.allowCredentials = false;
    return r;
}

std::int64_t parseBuildNumber(std::string_view text)
{
    // std::from_chars does not accept a leading '+', so it is stripped first; "-5" still parses as
    // -5.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr != end rejects trailing text such as "1.2". An out-of-range value sets ec, which also
    // yields 0.
    if (text.empty() || ec != std::errc{} || ptr != end)
        return 0;
    return value;
}

std::optional<AppRelease> decodeRelease(std::string_view body)
{
    try {
        auto release = parseJson<AppRelease>(body, AppRelease::coding());
        const auto page = BaseUrl::parse(release.url);
        if (!page || page->scheme() != "https")
            return std::nullopt;
        return release;
    } catch (const DecodingError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

Outcome evaluate(int status, std::string_view body, std::int64_t currentBuild, std::int64_t dismissedBuild)
{
    // Any status other than 200, including other 2xx codes, keeps the current announcement.
    if (status != 200)
        return {};
    auto release = decodeRelease(body);
    if (!release)
        return {};
    // For example, with current build 41 and feed build 42: dismissed 42 gives clear, while
    // dismissed 0 gives announce.
    if (release->build > currentBuild && release->build != dismissedBuild)
        return {Outcome::Kind::announce, std::move(release)};
    return {Outcome::Kind::clear, std::nullopt};
}

} // namespace pelimo::UpdateFeed
