/*
 * Checks trimWhitespaceAndNewlines, which trims Unicode whitespace and line breaks from both ends,
 * and trimAsciiCharacters, which trims only the bytes it is given.
 */
#include "core/text/Whitespace.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(TrimWhitespaceAndNewlines, Cases)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view trimmed;
    };
    // Zero-width space, byte order mark and Mongolian vowel separator are expected to stay. An
    // invalid byte, or a sequence cut off at the end, counts as non-space, so trimming stops
    // there: the spaces around \xFF go and the byte stays.
    const Case cases[] = {
        {"empty", "", ""},
        {"only_blanks", " \t\r\n ", ""},
        {"ascii_controls", " \t\n\v\f\r abc \r\n", "abc"},
        {"inner_blanks_stay", "  a \n b  ", "a \n b"},
        {"nel", "\u0085x\u0085", "x"},
        {"no_break_space", "\u00A0x\u202F", "x"},
        {"ideographic_space", "\u3000안녕\u3000", "안녕"},
        {"line_and_paragraph_separators", "\u2028x\u2029", "x"},
        {"other_space_separators", "\u1680\u2000\u200Ax\u205F", "x"},
        {"zero_width_space_stays", "\u200Bx\u200B", "\u200Bx\u200B"},
        {"byte_order_mark_stays", "\uFEFFx", "\uFEFFx"},
        {"mongolian_vowel_separator_stays", "\u180Ex", "\u180Ex"},
        {"letters_at_the_ends_stay", "éx한", "éx한"},
        {"invalid_byte_stops_trimming", " \xFF ", "\xFF"},
        {"cut_sequence_stays", "x \xE3\x80", "x \xE3\x80"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimWhitespaceAndNewlines(c.text), c.trimmed) << c.name;
}

TEST(TrimAsciiCharacters, Cases)
{
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view characters;
        std::string_view trimmed;
    };
    // Only bytes listed in characters are trimmed: line feed is not in the set, so the line-feed
    // case comes back unchanged, and a multibyte letter between spaces stays whole.
    const Case cases[] = {
        {"empty", "", " \t\r", ""},
        {"only_those_characters", " \t\r ", " \t\r", ""},
        {"both_ends", "\t Name=Pelimo \r", " \t\r", "Name=Pelimo"},
        {"inner_ones_stay", " a \t b ", " \t\r", "a \t b"},
        {"others_stay", "\n x \n", " \t\r", "\n x \n"},
        {"utf8_stays_whole", " 한 ", " ", "한"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trimAsciiCharacters(c.text, c.characters), c.trimmed) << c.name;
}

} // namespace
} // namespace pelimo
