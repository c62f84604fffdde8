/*
 * Reads and writes RFC 3339 date-times and turns a JSON string into a Timestamp. A small cursor
 * reads fixed-width digit fields and single characters, and it moves forward only on a match. The
 * parser checks the date and time fields in a fixed order, then an optional fraction, then the
 * zone, then the end of text, and last the ranges of the values. The writer always prints UTC.
 * apiDecodeDate wraps the parser and throws DecodingError when it fails.
 */
#include "core/model/DateCoding.h"

#include "core/model/DecodingError.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace pelimo {
namespace {

// A cursor over the text that reads fixed-width fields and literal characters.
class Reader
{
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    // Needs exactly count digits: for "2a" with count 2 it returns false, and neither the position
    // nor out changes.
    bool digits(int count, int &out)
    {
        if (m_pos + std::size_t(count) > m_text.size())
            return false;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + std::size_t(i)];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        m_pos += std::size_t(count);
        out = value;
        return true;
    }
    bool literal(char c) { return accept([c](char x) { return x == c; }); }
    // Takes the upper-case letter or its ASCII lower-case form, so 'T' or 't'.
    bool literalAnyCase(char upper) { return accept([upper](char x) { return x == upper || x == upper + ('a' - 'A'); }); }
    std::optional<char> peek() const { return m_pos < m_text.size() ? std::optional(m_text[m_pos]) : std::nullopt; }
    void skip() { ++m_pos; }
    bool atEnd() const { return m_pos == m_text.size(); }

private:
    template<class Pred>
    bool accept(Pred pred)
    {
        if (m_pos < m_text.size() && pred(m_text[m_pos])) {
            ++m_pos;
            return true;
        }
        return false;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<Timestamp> parseInternetDateTime(std::string_view text)
{
    using namespace std::chrono;
    Reader in(text);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!(in.digits(4, y) && in.literal('-') && in.digits(2, mo) && in.literal('-') && in.digits(2, d)
          && in.literalAnyCase('T') && in.digits(2, h) && in.literal(':') && in.digits(2, mi) && in.literal(':')
          && in.digits(2, s)))
        return std::nullopt;

    milliseconds fraction{0};
    if (in.literal('.')) {
        int count = 0;
        int millis = 0;
        // Only the first three digits are kept: ".2509" gives 250 with count 4, and ".5" gives 5,
        // which the loop below scales to 500 ms.
        while (in.peek() && isDigit(*in.peek())) {
            if (count < 3)
                millis = millis * 10 + (*in.peek() - '0');
            ++count;
            in.skip();
        }
        // A dot with no digits, or with more than nine digits, is rejected.
        if (count == 0 || count > 9)
            return std::nullopt;
        for (int i = count; i < 3; ++i)
            millis *= 10;
        fraction = milliseconds(millis);
    }

    minutes offset{0};
    if (!in.literalAnyCase('Z')) {
        const auto sign = in.peek();
        // At the end of the text peek gives nothing, which matches neither sign, so text with no
        // zone fails here.
        if (sign != '+' && sign != '-')
            return std::nullopt;
        in.skip();
        int oh = 0, om = 0;
        if (!(in.digits(2, oh) && in.literal(':') && in.digits(2, om)) || oh > 23 || om > 59)
            return std::nullopt;
        offset = hours(oh) + minutes(om);
        if (sign == '-')
            offset = -offset;
    }
    // Any character after the zone makes the whole text invalid.
    if (!in.atEnd())
        return std::nullopt;

    const year_month_day date{year(y), month(unsigned(mo)), day(unsigned(d))};
    // Ranges are checked only after the full text has been read: February 30 fails date.ok(), and
    // a seconds field of 60 is refused.
    if (!date.ok() || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    // The offset is subtracted to reach UTC: "18:30:00+09:00" becomes 09:30 UTC.
    return Timestamp(sys_days(date)) + hours(h) + minutes(mi) + seconds(s) + fraction - offset;
}

std::string formatInternetDateTime(Timestamp instant, bool withMilliseconds)
{
    using namespace std::chrono;
    // floor, not a truncating cast, so an instant before 1970 still gets its own calendar day and
    // a non-negative time of day.
    const auto day = floor<days>(instant);
    const year_month_day date(day);
    const hh_mm_ss time(instant - day);
    char buffer[40];
    const int year = int(date.year());
    if (withMilliseconds) {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year, unsigned(date.month()),
                      unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                      int(time.seconds().count()), int(time.subseconds().count()));
    } else {
        std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02dZ", year, unsigned(date.month()),
                      unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                      int(time.seconds().count()));
    }
    return buffer;
}

Timestamp apiDecodeDate(const nlohmann::json &value)
{
    // A wrong JSON type is reported as a type mismatch, and a string that does not parse as data
    // corrupted.
    if (!value.is_string())
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            std::string("Expected a date string but found ") + value.type_name());
    const auto &text = value.get_ref<const std::string &>();
    if (auto instant = parseInternetDateTime(text))
        return *instant;
    throw DecodingError(DecodingError::Kind::dataCorrupted, "Invalid ISO8601 date: " + text);
}

} // namespace pelimo
