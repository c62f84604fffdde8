/*
 * Checks how the session value is taken from a response's set-cookie headers for host
 * api.example.com, and how a value becomes a Cookie header. The first test runs a table of header
 * lists through extractSessionCookie. The second expects a plain value to be formatted, and any
 * value holding a separator or line break to fail both isSafeCookieValue and sessionCookieHeader.
 */
#include "core/api/SessionCookie.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Puts each value in its own lowercase set-cookie header after a Content-Type header, keeping the
// given order.
HttpResponse withCookies(std::vector<std::string> setCookies)
{
    HttpResponse response;
    response.status = 200;
    response.headers.emplace_back("Content-Type", "application/json");
    for (auto& value : setCookies)
        response.headers.emplace_back("set-cookie", std::move(value));
    return response;
}

TEST(SessionCookie, TakesTheFirstPelSessionCookieForTheHost)
{
    struct Case {
        std::vector<std::string> setCookies;
        std::optional<std::string> expected;
    };
    // The name must match exactly and the first acceptable cookie wins. A Domain attribute must be
    // the host or a parent of it. Empty values, values with a comma and names that only start with
    // pel_session give no session.
    const Case cases[] = {
        {{}, std::nullopt},
        {{"pel_session=abc; Path=/; HttpOnly"}, "abc"},
        {{"other=1", "pel_session=second"}, "second"},
        {{"PEL_SESSION=upper", "Pel_Session=mixed"}, std::nullopt},
        {{"pel_session=first", "pel_session=later"}, "first"},
        {{"pel_session=; Path=/"}, std::nullopt},
        {{"pel_session=x; Domain=other.example"}, std::nullopt},
        {{"pel_session=x; Domain=other.example", "pel_session=y; Domain=.api.example.com"}, "y"},
        {{"pel_session=sub; Domain=example.com"}, "sub"},
        {{"pel_session=a,b"}, std::nullopt},
        {{"pel_session_old=z"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extractSessionCookie(withCookies(c.setCookies), "api.example.com"), c.expected)
            << (c.setCookies.empty() ? "" : c.setCookies.back());
}

TEST(SessionCookie, UnsafeSessionValuesAreRefused)
{
    EXPECT_EQ(sessionCookieHeader("abc.DEF-123"), "pel_session=abc.DEF-123");
    for (const char* value : {"a;b", "a,b", "a\r\nX-Evil: 1", "a\nb", "a\rb"}) {
        EXPECT_FALSE(isSafeCookieValue(value));
        EXPECT_THROW(sessionCookieHeader(value), InvalidCookieError);
    }
}

} // namespace
} // namespace pelimo
