// The record coding machinery itself, on small records of its own.
#include "core/model/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelimo {
namespace {

using nlohmann::json;
using pelimo::operator==; // records declared outside namespace pelimo itself

// Smallest record, with one required string and one optional integer; fields() pairs each member
// with its declared name, which the coding functions turn into a JSON key under the chosen key
// style.
struct Inner
{
    std::string label;
    std::optional<std::int64_t> weight;

    static constexpr auto fields()
    {
        return std::tuple{coding::field("label", &Inner::label), coding::field("weight", &Inner::weight)};
    }
};

// Covers each field shape the tests below use: required string and integer, optional string, a
// list of records, an optional record, and a field with a fallback.
struct Outer
{
    std::string ownerName;
    std::int64_t itemCount = 0;
    std::optional<std::string> nickName;
    std::vector<Inner> innerItems;
    std::optional<Inner> spareItem;
    std::string sortKey; // defaults to ownerName when the document has none

    static constexpr auto fields()
    {
        // orElse makes decoding copy ownerName into sortKey when sort_key is missing or null, but
        // not when it holds an empty string; sortKey is still written on encoding.
        return std::tuple{
            coding::field("ownerName", &Outer::ownerName),
            coding::field("itemCount", &Outer::itemCount),
            coding::field("nickName", &Outer::nickName),
            coding::field("innerItems", &Outer::innerItems),
            coding::field("spareItem", &Outer::spareItem),
            coding::field("sortKey", &Outer::sortKey).orElse(&Outer::ownerName),
        };
    }
};

// A request body whose keys are declared as they travel.
struct RawKeys
{
    std::string subscribeCode;
    std::optional<bool> confirm;

    static constexpr auto fields()
    {
        // subscribe_code is declared already in snake_case, while key() fixes confirm's JSON key
        // as confirm_duplicate verbatim under every key style.
        return std::tuple{
            coding::field("subscribe_code", &RawKeys::subscribeCode),
            coding::field("confirm", &RawKeys::confirm).key("confirm_duplicate"),
        };
    }
};

// Field types narrower than 64 bits, so range limits can be checked: 2147483648 does not fit
// small, and 256 or -1 do not fit tiny.
struct Narrow
{
    std::int32_t small = 0;
    std::uint8_t tiny = 0;
    double ratio = 0;

    static constexpr auto fields()
    {
        return std::tuple{coding::field("small", &Narrow::small), coding::field("tiny", &Narrow::tiny),
                          coding::field("ratio", &Narrow::ratio)};
    }
};

// A single 64-bit field, used to probe the exact integer range and the rejection of fractions and
// exponents.
struct Wide
{
    std::int64_t value = 0;

    static constexpr auto fields() { return std::tuple{coding::field("value", &Wide::value)}; }
};

// Runs decode and returns the DecodingError it throws; other exception types pass through. If
// nothing is thrown it records a test failure and returns a dataCorrupted error so the caller's
// checks still run.
DecodingError decodeFailure(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const DecodingError &e) {
        return e;
    }
    ADD_FAILURE() << "decoding succeeded";
    return DecodingError(DecodingError::Kind::dataCorrupted, "none");
}

// Every field is present and in snake_case, so encoding the decoded record gives this document
// back; tests copy it and change one key at a time.
const json kOuter = json::parse(R"({
    "owner_name": "kim", "item_count": 2, "nick_name": "k",
    "inner_items": [{"label": "a", "weight": 1}, {"label": "b"}],
    "spare_item": {"label": "s"}, "sort_key": "x"})");

TEST(JsonCoding, convertsKeysBothWaysAndRoundTrips)
{
    const auto outer = decodeJson<Outer>(kOuter);
    EXPECT_EQ(outer.ownerName, "kim");
    EXPECT_EQ(outer.itemCount, 2);
    ASSERT_EQ(outer.innerItems.size(), 2u);
    EXPECT_EQ(outer.innerItems[0].weight, 1);
    EXPECT_FALSE(outer.innerItems[1].weight);
    EXPECT_EQ(outer.sortKey, "x");
    // Equality holds because every optional in kOuter is either set or, like the second weight,
    // absent from the document and left out when encoding.
    EXPECT_EQ(encodeJson(outer), kOuter);
}

TEST(JsonCoding, matchesKeysAfterConversionOnly)
{
    // Camel-case keys pass the conversion unchanged and still match; other spellings that convert
    // to the field name match too.
    const auto outer = decodeJson<Outer>(json::parse(R"({"ownerName": "a", "ITEM_COUNT": 1, "inner__items": []})"));
    // ITEM_COUNT converts to itemCount, since the first piece is lower-cased and later ones
    // capitalised, and the double underscore in inner__items counts as one separator, giving
    // innerItems.
    EXPECT_EQ(outer.ownerName, "a");
    EXPECT_EQ(outer.itemCount, 1);
    // Under the field-name style only the names themselves match.
    EXPECT_THROW(decodeJson<Outer>(kOuter, {KeyStyle::fieldName}), DecodingError);
    const CodingOptions plain{KeyStyle::fieldName};
    const json asNames = encodeJson(decodeJson<Outer>(kOuter), plain);
    EXPECT_TRUE(asNames.contains("ownerName"));
    EXPECT_FALSE(asNames.contains("owner_name"));
    // Decoding its own field-name output gives the same record, so the style changes only how keys
    // are spelled.
    EXPECT_EQ(decodeJson<Outer>(asNames, plain), decodeJson<Outer>(kOuter));
}

TEST(JsonCoding, optionalFieldsReadMissingAndNullAsAbsentAndAreLeftOutWhenWritten)
{
    json document = kOuter;
    document.erase("nick_name");
    document["spare_item"] = nullptr;
    // Unknown keys are skipped on reading and are not carried into the written document.
    document["unknown_key"] = {{"anything", 1}};
    const auto outer = decodeJson<Outer>(document);
    EXPECT_FALSE(outer.nickName);
    EXPECT_FALSE(outer.spareItem);
    const json written = encodeJson(outer);
    EXPECT_FALSE(written.contains("nick_name"));
    EXPECT_FALSE(written.contains("spare_item"));
    EXPECT_FALSE(written.contains("unknown_key"));
    // An absent optional is left out of the text entirely rather than written as null.
    EXPECT_EQ(writeJson(outer).find("null"), std::string::npos);
}

TEST(JsonCoding, requiredFieldsFailWhenMissingNullOrMistyped)
{
    // Each case changes one top-level key of kOuter and names the expected error kind, so the
    // error path must equal that key.
    const struct
    {
        const char *key;
        json value; // discarded json means: remove the key
        DecodingError::Kind kind;
    } cases[] = {
        {"owner_name", json(json::value_t::discarded), DecodingError::Kind::keyNotFound},
        {"owner_name", nullptr, DecodingError::Kind::valueNotFound},
        {"owner_name", 5, DecodingError::Kind::typeMismatch},
        {"item_count", "2", DecodingError::Kind::typeMismatch},
        {"item_count", true, DecodingError::Kind::typeMismatch},
        {"inner_items", json::object(), DecodingError::Kind::typeMismatch},
        {"inner_items", json(json::value_t::discarded), DecodingError::Kind::keyNotFound},
        {"nick_name", 1, DecodingError::Kind::typeMismatch}, // optional, but present with a wrong type
        {"spare_item", "s", DecodingError::Kind::typeMismatch},
    };
    for (const auto &c : cases) {
        json document = kOuter;
        if (c.value.is_discarded())
            document.erase(c.key);
        else
            document[c.key] = c.value;
        const auto error = decodeFailure([&] { decodeJson<Outer>(document); });
        EXPECT_EQ(error.kind(), c.kind) << c.key << " = " << c.value;
        EXPECT_EQ(error.path(), c.key);
    }
    // A top-level array where an object is expected is reported as typeMismatch.
    EXPECT_EQ(decodeFailure([] { decodeJson<Outer>(json::array()); }).kind(), DecodingError::Kind::typeMismatch);
}

TEST(JsonCoding, aFailingElementFailsItsListAndNamesItsPath)
{
    json document = kOuter;
    // A null required field in the second list element fails the whole decode; the path joins the
    // key, the bracketed index and the nested field with dots.
    document["inner_items"][1]["label"] = nullptr;
    const auto error = decodeFailure([&] { decodeJson<Outer>(document); });
    EXPECT_EQ(error.path(), "inner_items[1].label");
    // what() appends the path in parentheses to the description.
    EXPECT_EQ(std::string(error.what()), error.description() + " (at inner_items[1].label)");

    // With nested lists at the root the path starts with bracketed indices and no key: outer index
    // 1, inner index 0, then label, which holds a number.
    const auto nested = decodeFailure([] { decodeJson<std::vector<std::vector<Inner>>>(json::parse(R"([[], [{"label": 1}]])")); });
    EXPECT_EQ(nested.path(), "[1][0].label");
}

TEST(JsonCoding, aFallbackFieldTakesTheOtherFieldWhenMissingOrNull)
{
    json document = kOuter;
    document.erase("sort_key");
    EXPECT_EQ(decodeJson<Outer>(document).sortKey, "kim");
    document["sort_key"] = nullptr;
    EXPECT_EQ(decodeJson<Outer>(document).sortKey, "kim");
    // An empty string is a present value, so the fallback does not apply.
    document["sort_key"] = "";
    EXPECT_EQ(decodeJson<Outer>(document).sortKey, "");
    document.erase("sort_key");
    // With the key missing, the value taken from ownerName is still written under sort_key.
    EXPECT_TRUE(encodeJson(decodeJson<Outer>(document)).contains("sort_key"));
}

TEST(JsonCoding, fixedAndSnakeCaseDeclaredKeysAreWrittenAsDeclared)
{
    const RawKeys body{"abc", true};
    EXPECT_EQ(encodeJson(body), json::parse(R"({"subscribe_code": "abc", "confirm_duplicate": true})"));
    // The written keys are the same under both styles, since a snake_case name passes the
    // conversion unchanged and a fixed key skips it.
    EXPECT_EQ(encodeJson(body, {KeyStyle::fieldName}),
              json::parse(R"({"subscribe_code": "abc", "confirm_duplicate": true})"));
    EXPECT_EQ(decodeJson<RawKeys>(json::parse(R"({"subscribe_code": "abc", "confirm_duplicate": false})"),
                                  {KeyStyle::fieldName})
                  .confirm,
              false);
    // Under the snake_case style a name declared in snake_case never matches on reading (the JSON
    // key is converted first), while a fixed key matches verbatim.
    const auto document = json::parse(R"({"subscribe_code": "abc", "confirm_duplicate": false})");
    // Reading converts subscribe_code to subscribeCode before matching it against the declared
    // subscribe_code, so the required field counts as missing.
    EXPECT_EQ(decodeFailure([&] { decodeJson<RawKeys>(document); }).path(), "subscribe_code");
    // A record holding only the fixed-key field decodes from the same document, showing the fixed
    // key matches as written.
    struct Confirm
    {
        std::optional<bool> confirm;
        static constexpr auto fields() { return std::tuple{coding::field("confirm", &Confirm::confirm).key("confirm_duplicate")}; }
    };
    EXPECT_EQ(decodeJson<Confirm>(document).confirm, false);
}

TEST(JsonCoding, integersAcceptOnlyJsonIntegersInRange)
{
    // Each row gives a JSON number text, whether Wide must accept it, and the value it must then
    // hold.
    const struct
    {
        const char *text;
        bool accepted;
        std::int64_t value;
    } wide[] = {
        {"0", true, 0},
        {"-1", true, -1},
        {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"4294967296", true, 4294967296},
        {"9223372036854775808", false, 0},  // one above the largest
        {"18446744073709551615", false, 0}, // would wrap to -1
        {"3.7", false, 0},                  // would truncate to 3
        {"3.0", false, 0},
        {"1e3", false, 0},
        {"-0.5", false, 0},
    };
    for (const auto &c : wide) {
        const auto document = json::parse(std::string(R"({"value": )") + c.text + "}");
        // Rejections are dataCorrupted rather than typeMismatch, because each text is a JSON
        // number whose content does not fit an int64 without loss.
        if (c.accepted) {
            EXPECT_EQ(decodeJson<Wide>(document).value, c.value) << c.text;
        } else {
            const auto error = decodeFailure([&] { decodeJson<Wide>(document); });
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << c.text;
            EXPECT_EQ(error.path(), "value");
        }
    }

    // Only acceptance is checked here; each rejected row breaks the range or type of one field.
    const struct
    {
        const char *text;
        bool accepted;
    } narrow[] = {
        {R"({"small": 2147483647, "tiny": 255, "ratio": 1})", true},
        {R"({"small": -2147483648, "tiny": 0, "ratio": 0.25})", true},
        {R"({"small": 2147483648, "tiny": 0, "ratio": 0})", false},
        {R"({"small": 0, "tiny": 256, "ratio": 0})", false},
        {R"({"small": 0, "tiny": -1, "ratio": 0})", false},
        {R"({"small": 0, "tiny": 0, "ratio": "0"})", false},
    };
    for (const auto &c : narrow) {
        if (c.accepted)
            EXPECT_NO_THROW(decodeJson<Narrow>(json::parse(c.text))) << c.text;
        else
            EXPECT_THROW(decodeJson<Narrow>(json::parse(c.text)), DecodingError) << c.text;
    }
}

TEST(JsonCoding, textInAndOut)
{
    EXPECT_EQ(parseJson<Inner>(R"({"label": "한글 \u00e9", "weight": 3})").label, "한글 é");
    // Truncated text fails while parsing and is reported as dataCorrupted with a fixed
    // description.
    const auto error = decodeFailure([] { parseJson<Inner>("{\"label\": "); });
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(error.description(), "The given data was not valid JSON.");
    // A number beyond double's range is unreadable text too, not some other exception.
    const auto huge = decodeFailure([] { parseJson<Inner>(R"({"label": "a", "weight": 1e999999})"); });
    EXPECT_EQ(huge.kind(), DecodingError::Kind::dataCorrupted);
    // Bytes that are not UTF-8 are replaced rather than failing the whole write.
    EXPECT_EQ(writeJson(Inner{"a\xff", std::nullopt}), "{\"label\":\"a\xEF\xBF\xBD\"}");
}

} // namespace
} // namespace pelimo
