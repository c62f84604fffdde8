#include "core/images/CachedImageSource.h"
#include "core/images/ImageAddress.h"
#include "core/images/ImageDownload.h"

#include "FakeTransport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

TEST(ImageAddress, HttpHttpsAndInlineDataMayBeLoadedWithoutUserInfo)
{
    struct Case {
        std::string address;
        bool allowed;
    };
    const Case cases[] = {
        {"https://img.example.com/a.jpg", true},
        {"HTTPS://img.example.com/a.jpg", true},
        {"data:image/png;base64,iVBORw0KGgo=", true},
        {"DATA:image/png;base64,AAAA", true},
        {"http://127.0.0.1:8080/a.png", true},
        {"http://localhost/a.png", true},
        {"http://[::1]/a.png", true},
        {"http://img.example.com/a.jpg", true},
        {"HTTP://img.example.com/a.jpg", true},
        {"http://user:secret@img.example.com/a.jpg", false},
        {"https://user:secret@img.example.com/a.jpg", false},
        {"https://token@img.example.com/a.jpg", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/a.jpg", false},
        {"javascript:alert(1)", false},
        {"a.jpg", false},
        {"/images/a.jpg", false},
        {"", false},
        {" https://img.example.com/a.jpg", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedImageAddress(c.address), c.allowed) << c.address;
}

TEST(ImageAddress, DataAddressDecoding)
{
    struct Case {
        std::string address;
        std::optional<std::string> bytes;
    };
    const Case cases[] = {
        {"data:image/png;base64,aGVsbG8=", "hello"},
        {"data:image/png;base64,aGVsbG8h", "hello!"},
        {"data:image/png;base64,aGVsbA==", "hell"},
        {"data:,", ""},
        {"data:text/plain,aGk=", "hi"},             // the part before the comma is not read
        {"data:image/png;base64", std::nullopt},    // no comma
        {"data:image/png;base64,aGVsbG8", std::nullopt}, // missing padding
        {"data:image/png;base64,aGV sbG8=", std::nullopt},
        {"data:image/png;base64,aGVs%62G8=", std::nullopt},
        {"data:image/png;base64,aG=sbG8=", std::nullopt},
        {"https://img.example.com/aGVsbG8=", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeDataAddress(c.address), c.bytes) << c.address;
}

TEST(ImageAddress, OversizeDataAddressIsRefusedWithoutDecoding)
{
    const std::string payload((maxImageBytes / 3 + 1) * 4, 'A');
    EXPECT_EQ(decodeDataAddress("data:image/png;base64," + payload), std::nullopt);
}

TEST(ImageDownload, SendsAPlainCappedGetWithoutCredentials)
{
    test::FakeTransport transport([](const HttpRequest &) { return test::answer(200, "bytes"); });
    EXPECT_EQ(fetchImageData(transport, "https://img.example.com/a.jpg", 10s), "bytes");
    const auto requests = transport.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].url, "https://img.example.com/a.jpg");
    EXPECT_TRUE(requests[0].headers.empty());
    EXPECT_FALSE(requests[0].allowCredentials);
    EXPECT_EQ(requests[0].maxResponseBytes, maxImageBytes);
    EXPECT_EQ(requests[0].idleTimeout, 10s);
    // A plain http image goes out the same way, as an outside address.
    EXPECT_EQ(fetchImageData(transport, "http://img.example.com/b.jpg", 10s), "bytes");
    ASSERT_EQ(transport.requests().size(), 2u);
    EXPECT_TRUE(transport.requests()[1].outsideAddress);
}

TEST(ImageDownload, FailuresGiveNothing)
{
    struct Case {
        const char *name;
        std::string address;
        test::FakeTransport::Answer answer;
        bool requestSent;
    };
    const Case cases[] = {
        {"error page", "https://x.example/a", [](const HttpRequest &) { return test::answer(404, "<html>"); }, true},
        {"redirect not followed", "https://x.example/a", [](const HttpRequest &) { return test::answer(302, ""); }, true},
        {"oversize body", "https://x.example/a",
         [](const HttpRequest &) -> HttpResponse { throw TransportError(TransportError::Kind::tooLarge, "too large"); }, true},
        {"timed out", "https://x.example/a",
         [](const HttpRequest &) -> HttpResponse { throw TransportError(TransportError::Kind::timedOut, "slow"); }, true},
        {"user info", "http://user:pw@x.example/a", [](const HttpRequest &) { return test::answer(200, "x"); }, false},
        {"file address", "file:///etc/passwd", [](const HttpRequest &) { return test::answer(200, "x"); }, false},
        {"bad data address", "data:image/png;base64,@@@@", [](const HttpRequest &) { return test::answer(200, "x"); }, false},
    };
    for (const Case &c : cases) {
        test::FakeTransport transport(c.answer);
        EXPECT_EQ(fetchImageData(transport, c.address, 10s), std::nullopt) << c.name;
        EXPECT_EQ(transport.requests().size(), c.requestSent ? 1u : 0u) << c.name;
    }
}

TEST(ImageDownload, DataAddressIsDecodedWithoutTheNetwork)
{
    test::FakeTransport transport([](const HttpRequest &) { return test::answer(200, "network"); });
    EXPECT_EQ(fetchImageData(transport, "data:image/gif;base64,R0lGODlh", 10s), "GIF89a");
    EXPECT_TRUE(transport.requests().empty());
}

class ResolveImageSourceTest : public ::testing::Test
{
protected:
    test::TempDir temp;
    ImageCache cache{temp.path()};
};

TEST_F(ResolveImageSourceTest, CachedFileWinsThenLoadableAddressThenNothing)
{
    cache.writeFile("jpeg", "cached");
    const std::string cachedPath = cache.makeFilePath("cached").string();
    using Kind = ResolvedImageSource::Kind;
    struct Case {
        const char *name;
        std::string messageId;
        std::optional<std::string> image;
        const ImageCache *cache;
        std::optional<ResolvedImageSource> expected;
    };
    const Case cases[] = {
        {"cached, no address", "cached", std::nullopt, &cache, ResolvedImageSource{Kind::cached, cachedPath}},
        {"cached beats address", "cached", "https://x.example/a.jpg", &cache, ResolvedImageSource{Kind::cached, cachedPath}},
        {"no cache given", "cached", std::nullopt, nullptr, std::nullopt},
        {"no cache, web address", "cached", "https://x.example/a.jpg", nullptr,
         ResolvedImageSource{Kind::remote, "https://x.example/a.jpg"}},
        {"web address", "other", "https://x.example/a.jpg", &cache, ResolvedImageSource{Kind::remote, "https://x.example/a.jpg"}},
        {"inline data", "other", "data:image/png;base64,AAAA", &cache,
         ResolvedImageSource{Kind::remote, "data:image/png;base64,AAAA"}},
        {"bare word", "other", "picture", &cache, std::nullopt},
        {"relative path", "other", "img/a.jpg", &cache, std::nullopt},
        {"spaces only", "other", "   ", &cache, std::nullopt},
        {"empty", "other", "", &cache, std::nullopt},
        {"local file", "other", "file:///home/me/.ssh/id_rsa", &cache, std::nullopt},
        {"plain http", "other", "http://x.example/a.jpg", &cache, ResolvedImageSource{Kind::remote, "http://x.example/a.jpg"}},
        {"hostile id", "../cached", std::nullopt, &cache, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolveImageSource(c.messageId, c.image, c.cache), c.expected) << c.name;
}

TEST(AttachedImage, TrimmedLoadableAddressOrNothing)
{
    struct Case {
        std::optional<std::string> image;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"   \n", std::nullopt},
        {"  https://x.example/a.jpg\n", "https://x.example/a.jpg"},
        {"http://x.example/a.jpg", "http://x.example/a.jpg"},
        {"\u3000https://x.example/a.jpg\u2028", "https://x.example/a.jpg"},
        {"data:image/png;base64,AAAA", "data:image/png;base64,AAAA"},
        {"file:///etc/passwd", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseAttachedImage(c.image), c.expected) << c.image.value_or("<none>");
}

} // namespace
} // namespace pelimo
