#include "core/text/Utf8.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

const std::string fffd = "\xEF\xBF\xBD";

TEST(Utf8, IllFormedSequencesBecomeReplacementCharacters)
{
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"공지 abc", "공지 abc"},
        {"", ""},
        {"\xFF", fffd},
        {"a\x80z", "a" + fffd + "z"},
        {"\xC0\xAF", fffd + fffd},                         // overlong "/"
        {"\xED\xA0\x80", fffd + fffd + fffd},              // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},   // above U+10FFFF
        {"\xE2\x82", fffd},                                // cut short at the end
        {"\xE2\x82" "A", fffd + "A"},                      // cut short by the next character
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},          // an emoji stays
        {"\xFF\xFE \xea\xb3\xb5", fffd + fffd + " \xea\xb3\xb5"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.in);
        EXPECT_EQ(repairUtf8(each.in), each.out);
        EXPECT_EQ(isValidUtf8(each.in), each.in == each.out);
        EXPECT_TRUE(isValidUtf8(repairUtf8(each.in)));
    }
}

} // namespace
} // namespace pelimo
