/*
 * Checks that prefixGraphemes counts user-perceived characters rather than bytes or code points,
 * that firstLine cuts at any line break, and that trimHorizontalSpace trims Unicode horizontal
 * spaces at both ends but never a line break.
 */
#include "core/text/TextLines.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(TextLines, PrefixCountsUserPerceivedCharacters)
{
    const std::string flag = "\U0001F1F0\U0001F1F7";    // one character, two code points
    const std::string composed = "e\u0301";              // e + combining acute
    EXPECT_EQ(prefixGraphemes("abc", 5), "abc");
    EXPECT_EQ(prefixGraphemes("abcdef", 3), "abc");
    EXPECT_EQ(prefixGraphemes(flag + flag + flag, 2), flag + flag);
    EXPECT_EQ(prefixGraphemes(composed + "x", 1), composed);
    EXPECT_EQ(prefixGraphemes("가나다라", 2), "가나");
    EXPECT_EQ(prefixGraphemes("abc", 0), "");
}

TEST(TextLines, FirstLineStopsAtAnyLineBreak)
{
    EXPECT_EQ(firstLine("one\ntwo"), "one");
    EXPECT_EQ(firstLine("one\r\ntwo"), "one");
    EXPECT_EQ(firstLine("one\u2028two"), "one");
    EXPECT_EQ(firstLine("one two"), "one two");
}

TEST(TextLines, HorizontalTrimLeavesLineBreaks)
{
    EXPECT_EQ(trimHorizontalSpace(" \t a b \u3000"), "a b");
    EXPECT_EQ(trimHorizontalSpace("\u00A0x\u2003"), "x");
    // The line feeds sit at both ends, so trimming stops at once and the inner spaces stay.
    EXPECT_EQ(trimHorizontalSpace("\n a \n"), "\n a \n");
    EXPECT_EQ(trimHorizontalSpace("  "), "");
}

} // namespace
} // namespace pelimo
