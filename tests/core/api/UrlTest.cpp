/*
 * Pins down how request addresses are built and which addresses are accepted. encodeQuery, ApiPath
 * and BaseUrl::join are checked for their exact output text, and isAllowedUrl and isPublicHostName
 * for which schemes and hosts pass. APIBase::resolve is checked for how the PELIMO_API environment
 * entry picks the service address, with production or local as the default and no fallback when
 * the entry is malformed.
 */
#include "core/api/APIBase.h"
#include "core/api/Url.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(Url, QueryValuesAreFullyEncoded)
{
    struct Case {
        std::vector<QueryItem> items;
        std::string expected;
    };
    // Keys and values are both percent-encoded, and a space becomes %20 rather than +. Among the
    // punctuation only ~ . _ - stay literal. An empty value keeps its =, a missing value drops it,
    // and items keep their order, repeated keys included.
    const Case cases[] = {
        {{}, ""},
        {{{"limit", "30"}}, "limit=30"},
        {{{"q", "a&b=c+d e"}}, "q=a%26b%3Dc%2Bd%20e"},
        {{{"q", "한글"}}, "q=%ED%95%9C%EA%B8%80"},
        {{{"cursor", ""}}, "cursor="},
        {{{"flag", std::nullopt}}, "flag"},
        {{{"a", "1"}, {"b", "2"}, {"a", "3"}}, "a=1&b=2&a=3"},
        {{{"we/ird?#", "~._-"}}, "we%2Fird%3F%23=~._-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(encodeQuery(c.items), c.expected);
}

TEST(Url, IdentifierBecomesExactlyOneSegment)
{
    struct Case {
        std::string id;
        std::string expected;
    };
    // Every character that could end or escape a path segment is encoded, so ../../console stays
    // inside /v1/inbox. Three dots are an ordinary name and pass unchanged.
    const Case cases[] = {
        {"abc-123_X~.y", "/v1/inbox/abc-123_X~.y/reply"},
        {"a/b", "/v1/inbox/a%2Fb/reply"},
        {"../../console", "/v1/inbox/..%2F..%2Fconsole/reply"},
        {"x?y#z", "/v1/inbox/x%3Fy%23z/reply"},
        {"50%", "/v1/inbox/50%25/reply"},
        {"a b", "/v1/inbox/a%20b/reply"},
        {"...", "/v1/inbox/.../reply"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ApiPath("/v1/inbox").segment(c.id).then("/reply").text(), c.expected) << c.id;
}

TEST(Url, IdentifiersThatNameAnotherResourceAreRefused)
{
    // An empty id or a dot segment would address /v1/inbox itself or its parent, so segment throws
    // instead of encoding them.
    for (const char* id : {"", ".", ".."})
        EXPECT_THROW(ApiPath("/v1/inbox").segment(id), InvalidAddressError) << '"' << id << '"';
}

TEST(Url, JoinKeepsTheBasePathAndNeverDoublesSlashes)
{
    struct Case {
        std::string base;
        std::string expected;
    };
    const Case cases[] = {
        {"https://api.example.com", "https://api.example.com/v1/inbox?limit=1"},
        {"https://api.example.com/", "https://api.example.com/v1/inbox?limit=1"},
        {"http://127.0.0.1:8080/prefix/", "http://127.0.0.1:8080/prefix/v1/inbox?limit=1"},
        {"https://api.example.com/a/b?x=1#frag", "https://api.example.com/a/b/v1/inbox?limit=1"},
    };
    for (const Case& c : cases) {
        const auto base = BaseUrl::parse(c.base);
        ASSERT_TRUE(base) << c.base;
        EXPECT_EQ(base->join(ApiPath("/v1/inbox"), {{"limit", "1"}}), c.expected);
    }
    EXPECT_EQ(BaseUrl::parse("https://h")->join(ApiPath("/v1/x")), "https://h/v1/x");
}

TEST(Url, OnlyHttpsOrLoopbackHttpIsAllowed)
{
    struct Case {
        std::string url;
        bool allowed;
    };
    // Any https host passes and scheme case is ignored. Plain http passes only for 127.x.x.x,
    // localhost in any case with an optional trailing dot, and [::1]. Names that merely start with
    // a loopback host fail, as does every other scheme.
    const Case cases[] = {
        {"https://api.example.com/v1", true},
        {"HTTPS://API.EXAMPLE.COM/", true},
        {"http://127.0.0.1:8080/v1", true},
        {"http://127.255.3.4/", true},
        {"http://localhost:9/", true},
        {"http://LocalHost./", true},
        {"http://[::1]:8080/", true},
        {"http://api.example.com/", false},
        {"http://128.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"ftp://127.0.0.1/file", false},
        {"file:///etc/passwd", false},
        {"gopher://127.0.0.1/", false},
        {"not a url", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAllowedUrl(c.url), c.allowed) << c.url;
}

TEST(APIBase, AnAddressThatDoesNotParseMeansNoServiceNeverAnotherOne)
{
    struct Case {
        std::map<std::string, std::string> environment;
        bool useLocal;
        std::optional<std::string> expected; // none: no service, with a reason
    };
    const std::string production = APIBase::production().text();
    const std::string local = APIBase::local().text();
    // A set but unparsable PELIMO_API leaves url empty even when useLocal is true, so a bad
    // setting never quietly sends requests to production or the local service.
    const Case cases[] = {
        {{}, false, production},
        {{}, true, local},
        {{{"PELIMO_API", ""}}, false, production}, // set but empty counts as not set
        {{{"PELIMO_API", "http://127.0.0.1:9999/base"}}, false, "http://127.0.0.1:9999/base"},
        {{{"PELIMO_API", "127.0.0.1:8131"}}, false, std::nullopt}, // no scheme
        {{{"PELIMO_API", "127.0.0.1:8131"}}, true, std::nullopt},
        {{{"PELIMO_API", "api.example.com"}}, false, std::nullopt},
        {{{"PELIMO_API", "http://"}}, false, std::nullopt},
        {{{"PELIMO_API", "https://exa mple.com"}}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        const APIBase::Resolution resolved = APIBase::resolve(c.environment, c.useLocal);
        if (c.expected) {
            ASSERT_TRUE(resolved.url);
            EXPECT_EQ(resolved.url->text(), *c.expected);
            EXPECT_TRUE(resolved.refusal.empty());
        } else {
            // The streamed message is only built when the check fails, that is when a url was
            // produced, so text() is never reached on an empty optional.
            EXPECT_FALSE(resolved.url) << resolved.url->text();
            // The refusal must quote the rejected value so the user can see which setting was
            // wrong.
            EXPECT_NE(resolved.refusal.find(c.environment.at("PELIMO_API")), std::string::npos) << resolved.refusal;
        }
    }

    EXPECT_TRUE(production.starts_with("https://"));
    EXPECT_TRUE(isAllowedUrl(local));
    const auto withPath = APIBase::resolve({{"PELIMO_API", "https://h.example/api"}}, false).url;
    ASSERT_TRUE(withPath);
    EXPECT_EQ(withPath->join(ApiPath("/v1/subscriptions")), "https://h.example/api/v1/subscriptions");
}

TEST(PublicHost, OnlyNamesAndAddressesOfThePublicInternet)
{
    const std::pair<const char*, bool> cases[] = {
        {"img.example.com", true},
        {"cdn.pelimo.app.", true},
        {"1password.com", true},
        {"93.184.216.34", true},
        {"[2606:2800:220:1::1]", true},
        {"localhost", false},
        {"LOCALHOST.", false},
        {"printer.localhost", false},
        {"router", false},
        {"127.0.0.1", false},
        {"127.8.9.10", false},
        {"0.0.0.0", false},
        {"10.1.2.3", false},
        {"172.16.0.1", false},
        {"172.31.255.255", false},
        {"172.32.0.1", true},
        {"192.168.0.10", false},
        {"169.254.169.254", false},
        {"100.64.0.1", false},
        {"224.0.0.1", false},
        {"[::1]", false},
        {"[::]", false},
        {"[fe80::1]", false},
        {"[fd00::5]", false},
        {"[::ffff:127.0.0.1]", false},
        {"[::ffff:8.8.8.8]", true},
        {"2130706433", false},
        {"0x7f.1", false},
        {"", false},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(isPublicHostName(host), expected) << host;
}

} // namespace
} // namespace pelimo
