/*
 * Tests for Uuid cover parsing and canonical text, random version-4 generation, agreement between
 * value order and text order, and JSON encoding with its error kinds. Text is accepted in any
 * letter case, but only in the hyphenated 8-4-4-4-12 form, and is printed back in upper case.
 */
#include "core/model/Uuid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace pelimo {
namespace {

TEST(Uuid, TextForms)
{
    // Each case pairs an input with its expected upper-case text, or with nullopt when fromText
    // must reject the input.
    struct Case {
        std::string text;
        std::optional<std::string> canonical;
    };
    const Case cases[] = {
        {"0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {"0f8FAD5b-d9CB-469f-A165-70867728950e", "0F8FAD5B-D9CB-469F-A165-70867728950E"},
        {"00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000000"},
        {"", std::nullopt},
        {"0f8fad5bd9cb469fa16570867728950e", std::nullopt},       // no hyphens
        {"{0f8fad5b-d9cb-469f-a165-70867728950e}", std::nullopt}, // braces
        {"0f8fad5-bd9cb-469f-a165-70867728950e", std::nullopt},   // hyphen out of place
        {"0f8fad5b-d9cb-469f-a165-70867728950g", std::nullopt},   // not a hexadecimal digit
        {"0f8fad5b-d9cb-469f-a165-70867728950e ", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto uuid = Uuid::fromText(c.text);
        // ASSERT rather than EXPECT, so a disagreement ends the test before *c.canonical could be
        // read from an empty optional.
        ASSERT_EQ(uuid.has_value(), c.canonical.has_value()) << c.text;
        if (uuid) {
            EXPECT_EQ(uuid->text(), *c.canonical) << c.text;
        }
    }
    // The all-zero text parses to the same value as a default-constructed Uuid.
    EXPECT_EQ(Uuid::fromText("00000000-0000-0000-0000-000000000000"), Uuid());
}

TEST(Uuid, RandomIsVersion4AndDistinct)
{
    // The third group must start with the version digit 4, and the fourth group with a variant
    // digit 8, 9, A or B; only upper-case hex is allowed.
    const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        const Uuid uuid = Uuid::random();
        EXPECT_TRUE(std::regex_match(uuid.text(), form)) << uuid.text();
        seen.insert(uuid);
    }
    // The set is keyed by operator<, so any repeated draw would collapse and the size would fall
    // below 200.
    EXPECT_EQ(seen.size(), 200u);
}

// Merges sort by the value and compare tombstones by the text: both orders must agree.
TEST(Uuid, ValuesOrderLikeTheirTexts)
{
    std::vector<Uuid> ids;
    // The fixed texts put near-equal values side by side: a leading 0 against B, a final 0A
    // against 09, and FFFF against a higher first group.
    for (const char* text : {"BBBBBBBB-0000-4000-8000-000000000000", "0CCCCCCC-0000-4000-8000-000000000000",
                             "0CCCCCCC-0000-4000-8000-00000000000A", "0CCCCCCC-0000-4000-8000-000000000009",
                             "AAAAAAAA-FFFF-4000-8000-000000000000", "AAAAAAAB-0000-4000-8000-000000000000"})
        ids.push_back(*Uuid::fromText(text));
    for (int i = 0; i < 20; ++i)
        ids.push_back(Uuid::random());
    std::vector<Uuid> byValue = ids;
    std::sort(byValue.begin(), byValue.end());
    std::vector<Uuid> byText = ids;
    // Canonical texts are fixed-width upper-case hex, so byte order puts 0-9 before A-F just as
    // nibble values do; for example, ...0A sorts after ...09 in both orders.
    std::sort(byText.begin(), byText.end(), [](const Uuid& a, const Uuid& b) { return a.text() < b.text(); });
    EXPECT_EQ(byValue, byText);
}

TEST(Uuid, Json)
{
    // A lower-case JSON string decodes, and the value encodes back as its upper-case text.
    const Uuid uuid = decodeJson<Uuid>(nlohmann::json("0f8fad5b-d9cb-469f-a165-70867728950e"));
    EXPECT_EQ(uuid.text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(encodeJson(uuid), nlohmann::json("0F8FAD5B-D9CB-469F-A165-70867728950E"));

    try {
        decodeJson<Uuid>(nlohmann::json("not-a-uuid"));
        // This line is reached only if the decode did not throw.
        ADD_FAILURE() << "an invalid text decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(e.description(), "Attempted to decode UUID from invalid UUID string.");
    }
    try {
        // A JSON number fails with typeMismatch, while a string that is not a UUID fails with
        // dataCorrupted.
        decodeJson<Uuid>(nlohmann::json(5));
        ADD_FAILURE() << "a number decoded";
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch);
    }
}

} // namespace
} // namespace pelimo
