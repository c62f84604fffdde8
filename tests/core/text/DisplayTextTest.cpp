/*
 * Runs one table of inputs through displayText and isolatedText. The cases expect these to be
 * removed: embedding and override characters, closing isolates without an opening, and control
 * bytes other than tab and line feed. They expect an open isolate to be closed, and isolatedText
 * to wrap in fsi and pdi any text holding right-to-left letters, a right-to-left mark or isolates
 * of its own.
 */
#include "core/text/DisplayText.h"

#include <gtest/gtest.h>

#include <string>

namespace pelimo {
namespace {

using namespace std::string_literals;

const std::string fsi = "\xE2\x81\xA8";
const std::string pdi = "\xE2\x81\xA9";
const std::string rli = "\xE2\x81\xA7";
const std::string lre = "\xE2\x80\xAA";
const std::string pdf = "\xE2\x80\xAC";
const std::string rlo = "\xE2\x80\xAE";
const std::string rlm = "\xE2\x80\x8F";
const std::string fffd = "\xEF\xBF\xBD";
const std::string hebrew = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"; // שלום

struct Case {
    const char* name;
    std::string in;
    std::string shown;    // displayText
    std::string isolated; // isolatedText
};

TEST(DisplayText, RemovesWhatDisguisesAndIsolatesWhatCouldMoveOurWords)
{
    // In the open-isolate case displayText adds one pdi to close rli and isolatedText wraps that
    // result, so two pdi end it; in the last case the bad byte becomes fffd and the rlo after it
    // is dropped.
    const Case cases[] = {
        {"plain Korean", "학급 알림", "학급 알림", "학급 알림"},
        {"tab and line feed stay", "첫 줄\n\t둘째 줄", "첫 줄\n\t둘째 줄", "첫 줄\n\t둘째 줄"},
        {"an override disguising a file name", "결제" + rlo + "gnp.exe" + pdf + " 안내", "결제gnp.exe 안내",
         "결제gnp.exe 안내"},
        {"every embedding and override", lre + "a" + "\xE2\x80\xAB" + "b" + "\xE2\x80\xAD" + "c" + rlo + "d" + pdf,
         "abcd", "abcd"},
        {"BEL, ESC, NUL, CR and US", "a\x07" "b\x1B[31mc"s + '\0' + "d\re\x1F", "ab[31mcde",
         "ab[31mcde"},
        {"right-to-left letters", "이름 " + hebrew, "이름 " + hebrew, fsi + "이름 " + hebrew + pdi},
        {"a right-to-left mark", rlm + "x", rlm + "x", fsi + rlm + "x" + pdi},
        {"a closing isolate without its opening", "a" + pdi + "b", "ab", "ab"},
        {"an isolate left open", rli + hebrew, rli + hebrew + pdi, fsi + rli + hebrew + pdi + pdi},
        {"balanced isolates", fsi + "a" + pdi, fsi + "a" + pdi, fsi + fsi + "a" + pdi + pdi},
        {"ill-formed UTF-8 next to an override", "\xFF" + rlo, fffd, fffd},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(displayText(c.in), c.shown) << c.name;
        EXPECT_EQ(isolatedText(c.in), c.isolated) << c.name;
    }
}

} // namespace
} // namespace pelimo
