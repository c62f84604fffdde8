#include "core/text/Graphemes.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(Graphemes, CountAndPrefix)
{
    struct Case {
        const char* text;
        std::size_t count;
        std::optional<std::size_t> afterTwo; // bytes of the first two characters
    };
    const Case cases[] = {
        {"", 0, std::nullopt},
        {"a", 1, std::nullopt},
        {"abc", 3, 2},
        {"한글날", 3, 6},
        {"e\u0301x", 2, 4},                 // a combining accent joins its letter
        {"👍🏽a", 2, 9},                     // an emoji with its skin tone is one character
        {"🇰🇷🇯🇵", 2, 16},                   // flags: two regional indicators each
        {"\r\nx", 2, 3},                    // CR LF is one character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graphemeCount(c.text), c.count) << c.text;
        EXPECT_EQ(graphemePrefixBytes(c.text, 2), c.afterTwo) << c.text;
        EXPECT_EQ(graphemeClusters(c.text).size(), c.count) << c.text;
        EXPECT_TRUE(hasAtMostGraphemes(c.text, c.count)) << c.text;
        if (c.count > 0) {
            EXPECT_FALSE(hasAtMostGraphemes(c.text, c.count - 1)) << c.text;
        }
    }
    EXPECT_EQ(graphemePrefixBytes("abc", 0), 0u);
}

TEST(Graphemes, UppercasedFull)
{
    EXPECT_EQ(uppercasedFull("straße"), "STRASSE");
    EXPECT_EQ(uppercasedFull("ab-12c"), "AB-12C");
    EXPECT_EQ(uppercasedFull("가나"), "가나");
    EXPECT_EQ(uppercasedFull("ﬁ"), "FI"); // ligature: full mapping
    EXPECT_EQ(uppercasedFull("ı"), "I");  // root locale, not Turkish rules
}

} // namespace
} // namespace pelimo
