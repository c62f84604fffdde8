#include "core/text/HexDigits.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(HexDigitValue, DigitsAndTheirNeighbours)
{
    const std::pair<char, int> cases[] = {
        {'0', 0}, {'9', 9}, {'c', 12}, {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},
        // the bytes right before and after each range, and some that are not ASCII
        {'/', -1}, {':', -1}, {'@', -1}, {'G', -1}, {'`', -1}, {'g', -1},
        {' ', -1}, {'\0', -1}, {'%', -1}, {'\xC0', -1}, {'\xFF', -1},
    };
    for (const auto& [c, value] : cases)
        EXPECT_EQ(hexDigitValue(c), value) << static_cast<int>(static_cast<unsigned char>(c));
}

} // namespace
} // namespace pelimo
