/*
 * Checks how a pairing code travels through a QR symbol. PairingQR builds a payload from a code,
 * recognizes scanned text and parses it back to a code, and normalizes typed input. InviteQR turns
 * payload text into a grid of modules. normalizeCode and parse follow different rules:
 * normalizeCode keeps only ASCII letters and digits and cuts to six, while parse keeps any
 * characters but requires exactly six.
 */
#include "core/pairing/InviteQR.h"
#include "core/pairing/PairingQR.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace pelimo {
namespace {

TEST(PairingQR, PayloadIsPrefixAndCodeUnchanged)
{
    // The payload is the fixed prefix followed by the code exactly as given, with no trimming or
    // case change.
    EXPECT_EQ(PairingQR::payload("AB12CD"), "pelimo:pair:AB12CD");
    EXPECT_EQ(PairingQR::payload(" ab "), "pelimo:pair: ab ");
}

struct NormalizeCase {
    std::string typed;
    std::string expected;
};

TEST(PairingQR, NormalizeCodeKeepsSixAsciiLettersAndDigitsUpperCased)
{
    // Anything that is not an ASCII letter or digit is dropped, including full-width digits and
    // accented letters. Upper-casing may lengthen the text, as the sharp s does. The result is cut
    // to six characters, and too few characters give a shorter result rather than nothing.
    const NormalizeCase cases[] = {
        {"ab-12 cd34", "AB12CD"},
        {"a b\r\nc", "ABC"},
        {"가나다x1", "X1"},
        {"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", ""}, // full-width 1 2 3
        {"\xC3\x9F", "SS"},                          // sharp s upper-cases to two letters
        {"", ""},
        {"abcdefgh", "ABCDEF"},
        {"\xC3\xA9t\xC3\xA9", "T"}, // accented letters are not ASCII
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairingQR::normalizeCode(c.typed), c.expected) << c.typed;
}

struct ParseCase {
    std::string text;
    std::optional<std::string> expected;
};

TEST(PairingQR, ParseFindsTheCodeInAPayload)
{
    // parse trims blanks, Unicode ones included, around the whole text and after the prefix. It
    // matches the prefix case-insensitively and only at the very start, and upper-cases the rest.
    // It returns nothing unless exactly six characters remain.
    const ParseCase cases[] = {
        {"  PELIMO:PAIR:ab12cd \n", "AB12CD"},
        {"pelimo:pair:  ab12cd  ", "AB12CD"},
        {"\u3000pelimo:pair:\u00A0ab12cd\u2028", "AB12CD"}, // Unicode blanks count as blanks
        {"pelimo:pair:ab12c", std::nullopt},
        {"pelimo:pair:ab12cde", std::nullopt},
        {"xpelimo:pair:AB12CD", std::nullopt},
        {"pelimo:pair:ab-12c", "AB-12C"},
        {"pelimo:pair:", std::nullopt},
        {"", std::nullopt},
        {"pelimo:pair:가나다라마바", "가나다라마바"}, // characters are counted, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairingQR::parse(c.text), c.expected) << c.text;
}

TEST(PairingQR, IsPairingPayloadLooksOnlyAtThePrefix)
{
    // The check ignores case and leading blanks and looks at nothing after the prefix. A partial
    // prefix or a link form fails.
    EXPECT_TRUE(PairingQR::isPairingPayload(" Pelimo:Pair:"));
    EXPECT_TRUE(PairingQR::isPairingPayload("pelimo:pair:whatever it is"));
    EXPECT_FALSE(PairingQR::isPairingPayload("pelimo:pai"));
    EXPECT_FALSE(PairingQR::isPairingPayload("https://pelimo.app/pair/AB12CD"));
}

TEST(InviteQR, ModulesHaveAQuietZoneAndAreStable)
{
    const auto a = InviteQR::modules("pelimo:pair:AB12CD");
    ASSERT_TRUE(a.has_value());
    // 18 bytes exceed version 1 at level M (14 bytes), so the symbol is version 2, 25 modules wide.
    EXPECT_EQ(a->size, 25 + 2 * InviteQR::quietZone);
    // Every module on the four outer edges must be light, as the quiet zone requires.
    for (int i = 0; i < a->size; ++i) {
        EXPECT_FALSE(a->isDark(i, 0));
        EXPECT_FALSE(a->isDark(0, i));
        EXPECT_FALSE(a->isDark(i, a->size - 1));
        EXPECT_FALSE(a->isDark(a->size - 1, i));
    }
    // The finder pattern's corner module is dark.
    EXPECT_TRUE(a->isDark(InviteQR::quietZone, InviteQR::quietZone));
    // Encoding the same text twice gives an equal grid, so the symbol does not change between
    // runs.
    EXPECT_EQ(InviteQR::modules("pelimo:pair:AB12CD"), a);
}

TEST(InviteQR, TextThatFitsNoSymbolGivesNothing)
{
    // Empty text gives no symbol, and so do 4000 bytes, which is past the capacity; 2000 bytes
    // still fit.
    EXPECT_FALSE(InviteQR::modules("").has_value());
    EXPECT_FALSE(InviteQR::modules(std::string(4000, 'x')).has_value());
    EXPECT_TRUE(InviteQR::modules(std::string(2000, 'x')).has_value());
}

} // namespace
} // namespace pelimo
