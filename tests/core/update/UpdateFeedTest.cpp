/*
 * Tests UpdateFeed. decodeRelease turns a JSON body into a release, refusing it unless it has a
 * version, an integer build and an https url. evaluate combines the HTTP status, the body, the
 * running build and the dismissed build into announce, clear or keep. parseBuildNumber, feedUrl
 * and request cover reading a build number, choosing the feed address from an environment value,
 * and the shape of the fetch.
 */
#include "core/update/UpdateFeed.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace Feed = pelimo::UpdateFeed;
using Kind = Feed::Outcome::Kind;

// The extra "extra" key must be ignored rather than refused.
const char* const fullFeed = R"({"version":"1.4.0","build":140,"minOS":"14.0",
    "url":"https://pelimo.app/download","notes":"알림 개선","extra":[1,2]})";

TEST(AppRelease, DecodesAllFieldsAndIgnoresOthers)
{
    const auto release = Feed::decodeRelease(fullFeed);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "1.4.0");
    EXPECT_EQ(release->build, 140);
    EXPECT_EQ(release->minOS, "14.0");
    EXPECT_EQ(release->url, "https://pelimo.app/download");
    EXPECT_EQ(release->notes, "알림 개선");
}

struct BodyCase {
    const char* name;
    const char* body;
    bool decodes;
};

class FeedBodies : public ::testing::TestWithParam<BodyCase> {};

TEST_P(FeedBodies, DecodeOrRefuse)
{
    // Each case only checks whether a release comes out, not its fields.
    EXPECT_EQ(Feed::decodeRelease(GetParam().body).has_value(), GetParam().decodes);
}

// The optional fields may be absent or null, but a wrong type in any field, a quoted or fractional
// build, or a build too large for the field is refused. Unknown keys such as "min_os" are ignored,
// not read as minOS. The body must be a JSON object, and the url must be absolute https, even for
// a loopback host. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FeedBodies,
    ::testing::Values(
        BodyCase{"optionalAbsent", R"({"version":"1","build":2,"url":"https://x.example/d"})", true},
        BodyCase{"optionalNull", R"({"version":"1","build":2,"url":"https://x.example/d","minOS":null,"notes":null})", true},
        BodyCase{"noUrl", R"({"version":"1","build":2})", false},
        BodyCase{"noVersion", R"({"build":2,"url":"https://x.example/d"})", false},
        BodyCase{"quotedBuild", R"({"version":"1","build":"2","url":"https://x.example/d"})", false},
        BodyCase{"fractionalBuild", R"({"version":"1","build":2.5,"url":"https://x.example/d"})", false},
        BodyCase{"buildTooLarge", R"({"version":"1","build":18446744073709551615,"url":"https://x.example/d"})", false},
        BodyCase{"notesNotText", R"({"version":"1","build":2,"url":"https://x.example/d","notes":5})", false},
        BodyCase{"snakeCaseKey", R"({"version":"1","build":2,"url":"https://x.example/d","min_os":"x"})", true},
        BodyCase{"array", R"([{"version":"1","build":2,"url":"https://x.example/d"}])", false},
        BodyCase{"notJson", "<html>", false},
        BodyCase{"empty", "", false},
        // The download page opens in the browser: https only.
        BodyCase{"httpPage", R"({"version":"1","build":2,"url":"http://x.example/d"})", false},
        BodyCase{"loopbackHttpPage", R"({"version":"1","build":2,"url":"http://127.0.0.1/d"})", false},
        BodyCase{"fileUrl", R"({"version":"1","build":2,"url":"file:///etc/passwd"})", false},
        BodyCase{"javascriptUrl", R"json({"version":"1","build":2,"url":"javascript:alert(1)"})json", false},
        BodyCase{"relativeUrl", R"({"version":"1","build":2,"url":"/download"})", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct DecisionCase {
    const char* name;
    int status;
    std::int64_t feedBuild;
    std::int64_t current;
    std::int64_t dismissed;
    Kind kind;
};

class UpdateDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(UpdateDecision, AnnouncesOnlyNewerUndismissedBuilds)
{
    const auto& c = GetParam();
    // Only the build varies in the body, so each case depends only on its status and its three
    // build numbers.
    const std::string body = R"({"version":"9","build":)" + std::to_string(c.feedBuild)
        + R"(,"url":"https://pelimo.app/download"})";
    const auto outcome = Feed::evaluate(c.status, body, c.current, c.dismissed);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.release.has_value(), c.kind == Kind::announce);
    if (outcome.release) {
        EXPECT_EQ(outcome.release->build, c.feedBuild);
    }
}

// With status 200 a release is announced only when its build is above the running one and differs
// from the dismissed one; a running build of 0 lets any build through. Any other status, including
// 204 and an unfollowed 302, keeps whatever is already announced.
INSTANTIATE_TEST_SUITE_P(
    Decisions, UpdateDecision,
    ::testing::Values(DecisionCase{"newer", 200, 12, 11, 0, Kind::announce},
                      DecisionCase{"same", 200, 11, 11, 0, Kind::clear},
                      DecisionCase{"older", 200, 10, 11, 0, Kind::clear},
                      DecisionCase{"dismissed", 200, 12, 11, 12, Kind::clear},
                      DecisionCase{"otherThanDismissed", 200, 13, 11, 12, Kind::announce},
                      DecisionCase{"unknownRunningBuild", 200, 1, 0, 0, Kind::announce},
                      DecisionCase{"notFound", 404, 12, 11, 0, Kind::keep},
                      DecisionCase{"serverError", 500, 12, 11, 0, Kind::keep},
                      DecisionCase{"noContent", 204, 12, 11, 0, Kind::keep},
                      DecisionCase{"redirectNotFollowed", 302, 12, 11, 0, Kind::keep}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateDecision, BadBodyKeepsTheAnnouncement)
{
    // A 200 whose body does not decode also keeps the current announcement rather than clearing
    // it.
    EXPECT_EQ(Feed::evaluate(200, "{", 1, 0).kind, Kind::keep);
}

TEST(BuildNumber, WholeDecimalWithOptionalSign)
{
    // Only a whole decimal with an optional sign parses; surrounding spaces, dots, letters, empty
    // text or overflow give 0, while the signed 64-bit maximum parses exactly.
    const std::pair<const char*, std::int64_t> table[] = {
        {"42", 42}, {"+42", 42}, {"-3", -3}, {"", 0}, {"1.2", 0}, {"1.2.3", 0}, {" 4", 0}, {"4 ", 0},
        {"abc", 0}, {"99999999999999999999", 0}, {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, build] : table)
        EXPECT_EQ(Feed::parseBuildNumber(text), build) << text;
}

TEST(FeedUrl, EnvironmentValueOnlyWhenUsable)
{
    const std::pair<std::optional<std::string>, std::string> table[] = {
        {std::nullopt, std::string(Feed::defaultFeedUrl)},
        {"", std::string(Feed::defaultFeedUrl)},
        {"not a url", std::string(Feed::defaultFeedUrl)},
        {"https://mirror.example/latest.json", "https://mirror.example/latest.json"},
        {"https://mirror.example/latest.json?channel=beta", "https://mirror.example/latest.json?channel=beta"},
        {"http://127.0.0.1:8080/download/latest.json", "http://127.0.0.1:8080/download/latest.json"},
        {"http://localhost:9/latest.json", "http://localhost:9/latest.json"},
        // Plain http elsewhere, or another scheme, would let anyone on the way forge the release.
        {"http://mirror.example/latest.json", std::string(Feed::defaultFeedUrl)},
        {"http://127.0.0.1@evil.example/latest.json", std::string(Feed::defaultFeedUrl)},
        {"file:///tmp/latest.json", std::string(Feed::defaultFeedUrl)},
    };
    for (const auto& [value, url] : table)
        EXPECT_EQ(Feed::feedUrl(value), url) << value.value_or("(unset)");
}

TEST(FeedRequest, PlainGetWithoutCredentialsAndShortTimeout)
{
    // The fetch is a plain GET with no headers or credentials, a 10-second idle timeout and a
    // positive cap on the response size.
    const auto r = Feed::request("https://pelimo.app/download/latest.json");
    EXPECT_EQ(r.method, "GET");
    EXPECT_TRUE(r.headers.empty());
    EXPECT_FALSE(r.allowCredentials);
    EXPECT_EQ(r.idleTimeout, std::chrono::seconds(10));
    EXPECT_GT(r.maxResponseBytes, 0u);
}

} // namespace
