/*
 * Checks the two text conversions the store relies on. PelDate turns timestamps into fixed-width
 * UTC text with millisecond precision, and parses that form and a few other ISO forms back, giving
 * nullopt for anything else. The StringsJson helpers turn optional string lists into compact JSON
 * arrays and back. An absent input gives an absent output in both directions, so optional columns
 * can be passed straight through.
 */
#include "core/store/PelDate.h"
#include "core/store/StringsJson.h"

#include <gtest/gtest.h>

using namespace pelimo;
using namespace std::chrono;

namespace {

TEST(PelDate, WritesUtcWithExactlyThreeFractionDigits)
{
    // 123ms must print as ".123" and a whole second as ".000", never trimmed, so every written
    // value has the same length.
    const Timestamp t = sys_days{2025y / March / 1} + 9h + 30min + 123ms;
    EXPECT_EQ(PelDate::string(t), "2025-03-01T09:30:00.123Z");
    EXPECT_EQ(PelDate::string(Timestamp(sys_days{2025y / March / 1})), "2025-03-01T00:00:00.000Z");
    EXPECT_EQ(PelDate::string(std::optional<Timestamp>{}), std::nullopt);
}

TEST(PelDate, ReadsTheFormsItWritesAndTheServiceSends)
{
    // The offset case reads 18:30 at +09:00 as 09:30 UTC, and the four-digit fraction .1234 is
    // kept to milliseconds as 123ms, so both compare equal to values built from this base.
    const Timestamp base = sys_days{2025y / March / 1} + 9h + 30min;
    const struct {
        const char* text;
        std::optional<Timestamp> expected;
    } cases[] = {
        {"2025-03-01T09:30:00.000Z", base},
        {"2025-03-01T09:30:00.123Z", base + 123ms},
        {"2025-03-01T09:30:00Z", base},
        {"2025-03-01T18:30:00+09:00", base},
        {"2025-03-01T09:30:00.1234Z", base + 123ms},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-03-01", std::nullopt},
        {"2025-02-30T09:30:00Z", std::nullopt},
        {"2025-03-01 09:30:00Z", std::nullopt},
    };
    // A date alone, a space in place of T, and February 30 all fail, so parsing is strict about
    // both shape and calendar.
    for (const auto& c : cases)
        EXPECT_EQ(PelDate::date(std::string(c.text)), c.expected) << c.text;
    EXPECT_EQ(PelDate::date(std::optional<std::string>{}), std::nullopt);
}

TEST(PelDate, TextOrderIsTimeOrder)
{
    // Fixed width with zero-padded fields lets plain string comparison order times:
    // "2024-12-31T23:59:59.999Z" sorts before "2025-01-01T00:00:00.000Z" at the fourth character.
    const Timestamp earlier = sys_days{2024y / December / 31} + 23h + 59min + 59s + 999ms;
    const Timestamp later = sys_days{2025y / January / 1};
    EXPECT_LT(PelDate::string(earlier), PelDate::string(later));
}

TEST(StringsJson, EncodesCompactArraysAndNothingForNoList)
{
    using List = std::optional<std::vector<std::string>>;
    // No list gives no text, while an empty list gives "[]", so the two cases stay distinct in
    // storage.
    EXPECT_EQ(encodeStringsJSON(List{}), std::nullopt);
    EXPECT_EQ(encodeStringsJSON(List{std::vector<std::string>{}}), "[]");
    EXPECT_EQ(encodeStringsJSON(List{{"예", "아니오"}}), "[\"예\",\"아니오\"]");
    EXPECT_EQ(encodeStringsJSON(List{{"a\"b", "c"}}), "[\"a\\\"b\",\"c\"]");
    // A list holding bytes that are not UTF-8 is refused as a whole rather than written.
    EXPECT_EQ(encodeStringsJSON(List{{std::string("\xff\xfe")}}), std::nullopt) << "not UTF-8";
}

TEST(StringsJson, DecodesOnlyArraysOfStrings)
{
    using Text = std::optional<std::string>;
    using List = std::optional<std::vector<std::string>>;
    const struct {
        Text text;
        List expected;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {"[]", std::vector<std::string>{}},
        {"[\"a\",\"b\"]", std::vector<std::string>{"a", "b"}},
        {"[ \"a\" , \"\\u00e9\" ]", std::vector<std::string>{"a", "\u00e9"}},
        {"[1,2]", std::nullopt},
        {"[\"a\",null]", std::nullopt},
        {"{\"a\":\"b\"}", std::nullopt},
        {"\"a\"", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeStringsJSON(c.text), c.expected) << c.text.value_or("<none>");
}

} // namespace
