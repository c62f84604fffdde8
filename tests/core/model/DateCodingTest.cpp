/*
 * Checks reading and writing of internet date-times and the date styles of the JSON coding
 * options. parseInternetDateTime returns an empty optional on bad text. apiDecodeDate, given a
 * JSON value, throws a DecodingError whose kind separates a bad string from a value that is not a
 * string. formatInternetDateTime and the CodingOptions styles are checked by writing a timestamp
 * with milliseconds and reading it back.
 */
#include "core/model/DateCoding.h"
#include "core/model/DecodingError.h"
#include "core/model/Json.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono;

// Builds a UTC timestamp from civil date parts, down to milliseconds.
Timestamp utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return Timestamp(sys_days(year(y) / month(mo) / day(d))) + hours(h) + minutes(mi) + seconds(s) + milliseconds(ms);
}

TEST(DateCoding, readsInternetDateTimes)
{
    // Offsets are subtracted to reach UTC: 18:30 at +09:00 is 09:30Z, and 00:30 at +01:00 becomes
    // 23:30 on the previous day. Fraction digits past the third are dropped, not rounded, so
    // .123456789 gives 123 ms. Lower-case t and z are accepted.
    const struct
    {
        const char *text;
        Timestamp expected;
    } cases[] = {
        {"2024-05-01T09:30:00Z", utc(2024, 5, 1, 9, 30)},
        {"2024-05-01T09:30:00.000Z", utc(2024, 5, 1, 9, 30)}, // a zero fraction reads as the whole second
        {"2024-05-01T09:30:00.250Z", utc(2024, 5, 1, 9, 30, 0, 250)},
        {"2024-05-01T09:30:00.5Z", utc(2024, 5, 1, 9, 30, 0, 500)},
        {"2024-05-01T09:30:00.123456789Z", utc(2024, 5, 1, 9, 30, 0, 123)}, // kept to the millisecond
        {"2024-05-01T18:30:00+09:00", utc(2024, 5, 1, 9, 30)},
        {"2024-05-01T05:00:00.100-04:30", utc(2024, 5, 1, 9, 30, 0, 100)},
        {"2024-05-01T00:30:00+01:00", utc(2024, 4, 30, 23, 30)},
        {"2024-05-01t09:30:00z", utc(2024, 5, 1, 9, 30)},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29)},
        {"1969-12-31T23:59:59.999Z", utc(1969, 12, 31, 23, 59, 59, 999)},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(parseInternetDateTime(c.text), c.expected) << c.text;
        EXPECT_EQ(apiDecodeDate(nlohmann::json(c.text)), c.expected) << c.text;
    }
}

TEST(DateCoding, rejectsOtherTextsWithTheExactError)
{
    // The message is the fixed prefix followed by the input unchanged, so the empty string and any
    // surrounding spaces show in it as given.
    for (const char *text : {
             "2024-05-01",                  // no time
             "2024-05-01 09:30:00Z",        // space for T
             "2024-05-01T09:30:00",         // no zone
             "2024-05-01T09:30Z",           // no seconds
             "2024-05-01T09:30:00.Z",       // empty fraction
             "2024-05-01T09:30:00+0900",    // offset without colon
             "2024-02-30T00:00:00Z",        // no such day
             "2024-13-01T00:00:00Z",
             "2024-05-01T24:00:00Z",
             "2024-05-01T09:30:00Z ",       // trailing space
             " 2024-05-01T09:30:00Z",
             "24-05-01T09:30:00Z",
             "",
             "yesterday",
         }) {
        EXPECT_FALSE(parseInternetDateTime(text)) << text;
        try {
            apiDecodeDate(nlohmann::json(text));
            ADD_FAILURE() << "accepted " << text;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::dataCorrupted);
            EXPECT_EQ(e.description(), std::string("Invalid ISO8601 date: ") + text);
        }
    }
}

TEST(DateCoding, aNonStringDateIsATypeMismatchNotADateError)
{
    // A number, a bool and an object are rejected before any date parsing, so the message carries
    // no date wording.
    for (const auto &value : {nlohmann::json(1714555800), nlohmann::json(true), nlohmann::json::object()}) {
        try {
            apiDecodeDate(value);
            ADD_FAILURE() << "accepted " << value;
        } catch (const DecodingError &e) {
            EXPECT_EQ(e.kind(), DecodingError::Kind::typeMismatch) << value;
            EXPECT_EQ(e.description().find("Invalid ISO8601 date"), std::string::npos);
        }
    }
}

TEST(DateCoding, writesUtcWithWholeSeconds)
{
    // Without the flag the fraction is cut, not rounded: 5.999 seconds prints as :05.
    EXPECT_EQ(formatInternetDateTime(utc(2024, 5, 1, 9, 30, 5, 999)), "2024-05-01T09:30:05Z");
    EXPECT_EQ(formatInternetDateTime(utc(2024, 5, 1, 9, 30, 5, 250), true), "2024-05-01T09:30:05.250Z");
    // Before 1970 the cut goes to the earlier second: 23:59:59.500 stays 23:59:59 instead of
    // moving to the next day.
    EXPECT_EQ(formatInternetDateTime(utc(1969, 12, 31, 23, 59, 59, 500)), "1969-12-31T23:59:59Z");
    // Year 1 is padded to four digits.
    EXPECT_EQ(formatInternetDateTime(utc(1, 1, 1)), "0001-01-01T00:00:00Z");
}

struct Stamped
{
    Timestamp at{};

    // Maps the JSON key "at" to the member; encodeJson and decodeJson walk this tuple.
    static constexpr auto fields() { return std::tuple{coding::field("at", &Stamped::at)}; }
};

TEST(DateCoding, dateStylesOfTheCodingOptions)
{
    const Stamped value{utc(2024, 5, 1, 9, 30, 0, 250)};
    // 1714555800.25 is the seconds since 1970 for 09:30:00.250 on that day. 736248600.25 is the
    // same instant 978307200 seconds, or 11323 days, less. The millisecond style is the instant
    // times 1000 as an integer.
    const struct
    {
        DateStyle style;
        nlohmann::json written;
    } cases[] = {
        {DateStyle::iso8601, "2024-05-01T09:30:00Z"},
        {DateStyle::iso8601WithMilliseconds, "2024-05-01T09:30:00.250Z"},
        {DateStyle::secondsSinceReferenceDate, 736248600.25},
        {DateStyle::secondsSince1970, 1714555800.25},
        {DateStyle::millisecondsSince1970, 1714555800250},
    };
    for (const auto &c : cases) {
        const CodingOptions options{KeyStyle::fieldName, c.style};
        EXPECT_EQ(encodeJson(value, options)["at"], c.written) << int(c.style);
        const auto back = decodeJson<Stamped>(nlohmann::json{{"at", c.written}}, options).at;
        // The plain ISO style drops the 250 ms when writing, so reading back gives the timestamp
        // floored to the second.
        if (c.style == DateStyle::iso8601)
            EXPECT_EQ(back, floor<seconds>(value.at));
        else
            EXPECT_EQ(back, value.at) << int(c.style);
    }
    // Numeric styles read numbers only; ISO styles read strings only.
    EXPECT_THROW(decodeJson<Stamped>(nlohmann::json{{"at", "2024-05-01T09:30:00Z"}},
                                     {KeyStyle::fieldName, DateStyle::secondsSince1970}),
                 DecodingError);
    // 1e300 seconds lies far outside what a Timestamp holds, and decoding it throws DecodingError.
    EXPECT_THROW(decodeJson<Stamped>(nlohmann::json{{"at", 1e300}}, {KeyStyle::fieldName, DateStyle::secondsSince1970}),
                 DecodingError);
}

} // namespace
} // namespace pelimo
