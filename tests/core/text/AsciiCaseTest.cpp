#include "core/text/AsciiCase.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(AsciiCase, Lowercased)
{
    EXPECT_EQ(asciiLowercased("HTTPS://Example.COM/Path-9_~"), "https://example.com/path-9_~");
    // Only ASCII letters change: É, İ and Ä (in UTF-8) stay.
    EXPECT_EQ(asciiLowercased("\xC3\x89\xC4\xB0I\xC3\x84"), "\xC3\x89\xC4\xB0i\xC3\x84");
    EXPECT_EQ(asciiLowercased(""), "");
}

TEST(AsciiCase, Comparisons)
{
    struct Case {
        std::string_view text;
        std::string_view other;
        bool equal;
        bool startsWith;
    };
    const Case cases[] = {
        {"Content-Type", "content-type", true, true},
        {"CONTENT-TYPE", "Content-Type", true, true},
        {"Content-Types", "content-type", false, true},
        {"Content", "content-type", false, false},
        {"Data:image/png", "data:", false, true},
        {"dat", "data:", false, false},
        {"", "", true, true},
        {"abc", "", false, true},
        {"[", "{", false, false}, // bytes 0x5B and 0x7B differ by the case bit but are not letters
        {"\xC3\x89", "\xC3\xA9", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsIgnoringAsciiCase(c.text, c.other), c.equal) << c.text << " / " << c.other;
        EXPECT_EQ(startsWithIgnoringAsciiCase(c.text, c.other), c.startsWith) << c.text << " / " << c.other;
    }
}

} // namespace
} // namespace pelimo
