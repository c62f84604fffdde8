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

TEST(Utf8, DirectionControlsAreIsolated)
{
    const std::string fsi = "\xE2\x81\xA8";
    const std::string pdi = "\xE2\x81\xA9";
    const std::string rlo = "\xE2\x80\xAE";
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"학급 알림", "학급 알림"},
        {"photo" + rlo + "gnp.exe", fsi + "photo" + rlo + "gnp.exe" + pdi},
        {"\xE2\x80\x8F" "x", fsi + "\xE2\x80\x8F" "x" + pdi}, // RLM
        {"a" + pdi + "b", fsi + "ab" + pdi},                    // a stray closing isolate is left out
        {fsi + "a" + pdi, fsi + fsi + "a" + pdi + pdi},
        {"\xFF" + rlo, fsi + fffd + rlo + pdi},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.in);
        EXPECT_EQ(isolateBidi(each.in), each.out);
    }
}

} // namespace
} // namespace pelimo
