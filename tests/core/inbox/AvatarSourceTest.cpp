/*
 * Tests the avatar helpers. This covers reading an icon string as nothing, inline data or a remote
 * address; the size cap on inline data; the letter drawn from a name; side-proportional geometry;
 * and the count badge's text and visibility.
 */
#include "core/inbox/AvatarSource.h"
#include "core/inbox/CountBadge.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// A 1x1 PNG.
const std::string pngBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8/5+hHgAHggJ/PchI7wAAAABJRU5ErkJggg==";

TEST(AvatarSource, ReadsTheIconTextStrictly)
{
    using Kind = AvatarSource::Kind;
    struct Case {
        const char* name;
        std::optional<std::string> icon;
        Kind kind;
    };
    std::string starred = "data:image/png;base64," + pngBase64;
    // The data: prefix is 22 characters, so index 30 lies inside the base64 payload. '*' there
    // makes the payload invalid.
    starred[30] = '*';
    // Schemes and the "data:" prefix are matched in lowercase only. http is accepted for any host,
    // while a URL carrying a user and password is refused. too_long_data exceeds the cap by the
    // prefix's length.
    const Case cases[] = {
        {"absent", std::nullopt, Kind::none},
        {"empty", std::string(), Kind::none},
        {"png_data_url", "data:image/png;base64," + pngBase64, Kind::data},
        {"media_type_not_examined", "data:image/whatever," + pngBase64, Kind::data},
        {"invalid_base64", starred, Kind::none},
        {"no_comma", "data:image/png;base64", Kind::none},
        {"plain_svg_payload", "data:image/svg+xml,<svg xmlns='http://www.w3.org/2000/svg'/>", Kind::none},
        {"text_media_type", "data:text/plain;base64,aGVsbG8=", Kind::none},
        {"capital_data_prefix", "DATA:image/png;base64," + pngBase64, Kind::none},
        {"too_long_data", "data:image/png;base64," + std::string(Avatar::maxDataTextLength, 'A'), Kind::none},
        {"https", "https://cdn.example.com/a.png", Kind::remote},
        {"http_loopback", "http://127.0.0.1:8080/a.png", Kind::remote},
        {"http_remote_host", "http://example.com/a.png", Kind::remote},
        {"credentials_refused", "https://user:pw@example.com/a.png", Kind::none},
        {"capital_scheme", "HTTPS://example.com/a.png", Kind::none},
        {"ftp", "ftp://example.com/a.png", Kind::none},
        {"file", "file:///etc/passwd", Kind::none},
        {"bare_text", "🙂", Kind::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Avatar::resolveSource(c.icon).kind, c.kind) << c.name;

    const AvatarSource data = Avatar::resolveSource("data:image/png;base64," + pngBase64);
    // The decoded bytes begin with the PNG signature, whose bytes 1 to 3 read "PNG".
    EXPECT_EQ(data.bytes.substr(1, 3), "PNG");
    EXPECT_EQ(Avatar::resolveSource(std::string("https://cdn.example.com/a.png")).url, "https://cdn.example.com/a.png");
}

TEST(AvatarSource, DataTextAtTheCapIsStillRead)
{
    const std::string prefix = "data:image/png;base64,";
    std::string padded = prefix + pngBase64;
    // Base64 of a PNG followed by zero bytes stays a valid payload; grow it to exactly the cap.
    while (padded.size() + 4 <= Avatar::maxDataTextLength)
        padded.insert(prefix.size() + pngBase64.size() - 4, "AAAA");
    ASSERT_LE(padded.size(), Avatar::maxDataTextLength);
    EXPECT_EQ(Avatar::resolveSource(padded).kind, AvatarSource::Kind::data);
}

TEST(AvatarLetter, IsTheFirstUserPerceivedCharacterUnchanged)
{
    // The letter is the first grapheme cluster, left as is. Decomposed Hangul jamo, a ZWJ family
    // and a flag pair each stay whole, and an empty name gives an empty letter.
    const std::pair<const char*, const char*> cases[] = {
        {"pelimo", "p"}, {"한빛초등학교", "한"}, {"\u1112\u1161\u11AB글", "\u1112\u1161\u11AB"},
        {"👩‍👩‍👧 가족", "👩‍👩‍👧"}, {"🇰🇷 팀", "🇰🇷"}, {"", ""}, {"Ω", "Ω"},
    };
    for (const auto& [name, letter] : cases)
        EXPECT_EQ(Avatar::letter(name), letter) << name;
}

TEST(AvatarGeometry, FollowsTheSide)
{
    // The radius is a quarter of the side (40 gives 10, 64 gives 16), and the letter size is 0.38
    // of the side (40 gives 15.2, 64 gives 24.32).
    EXPECT_DOUBLE_EQ(Avatar::cornerRadius(40), 10);
    EXPECT_NEAR(Avatar::letterPointSize(40), 15.2, 1e-9);
    EXPECT_DOUBLE_EQ(Avatar::cornerRadius(64), 16);
    EXPECT_NEAR(Avatar::letterPointSize(64), 24.32, 1e-9);
}

TEST(CountBadge, CapsAtNinetyNinePlus)
{
    // Counts up to 99 are shown as they are, and anything above reads "99+".
    const std::pair<std::int64_t, const char*> cases[] = {{0, "0"}, {7, "7"}, {99, "99"}, {100, "99+"}, {12345, "99+"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(CountBadge::text(n), text) << n;
    // A zero count hides the badge, and any positive count shows it.
    EXPECT_FALSE(CountBadge::isShown(0));
    EXPECT_TRUE(CountBadge::isShown(1));
}

} // namespace
} // namespace pelimo
