/*
 * Holds the non-template parts of record coding. They match object keys to a record's fields,
 * compute the keys fields are written under, and throw the typed decoding errors. They also
 * convert instants to and from each DateStyle, and parse and print JSON text. Codec<R> calls
 * matchKeys, then decodes each field from the matched value.
 */
#include "core/model/Json.h"

#include <cmath>
#include <limits>

namespace pelimo {
namespace coding::detail {

// Makes one pass over the object's keys. Each key is converted at most once, then tested against
// every field that is still unmatched. values and keys must have one null-initialised slot per
// spec.
void matchKeys(const nlohmann::json &object, std::span<const KeySpec> specs, KeyStyle style,
               std::span<const nlohmann::json *> values, std::span<const std::string *> keys)
{
    // Counts fields still without a value, so the scan stops once every field is matched.
    std::size_t unmatched = specs.size();
    for (const auto &[key, value] : object.items()) {
        if (unmatched == 0)
            break;
        // Only keys with an underscore can change under the conversion; skip the copy otherwise.
        std::string converted;
        std::string_view asField = key;
        if (style == KeyStyle::snakeCase && key.find('_') != std::string::npos) {
            converted = convertFromSnakeCase(key);
            asField = converted;
        }
        for (std::size_t i = 0; i < specs.size(); ++i) {
            if (values[i])
                continue; // the first matching key wins
            // An empty fixedKey means none: the field matches on its converted name. A fixed key
            // is compared with the raw key under either style.
            const bool matches = specs[i].fixedKey.empty() ? asField == specs[i].name : key == specs[i].fixedKey;
            if (matches) {
                values[i] = &value;
                keys[i] = &key;
                --unmatched;
            }
        }
    }
}

// The output is in spec order, so index i is field i's key. Codec<R> computes this once per style.
std::vector<std::string> writtenKeys(std::span<const KeySpec> specs, KeyStyle style)
{
    std::vector<std::string> out;
    out.reserve(specs.size());
    for (const auto &spec : specs) {
        if (!spec.fixedKey.empty())
            out.emplace_back(spec.fixedKey);
        else if (style == KeyStyle::snakeCase)
            out.push_back(convertToSnakeCase(spec.name));
        else
            out.emplace_back(spec.name);
    }
    return out;
}

// For example, a number where a string is needed gives "Expected String but found number".
void throwTypeMismatch(std::string_view expected, const nlohmann::json &found)
{
    throw DecodingError(DecodingError::Kind::typeMismatch,
                        "Expected " + std::string(expected) + " but found " + found.type_name());
}

void throwNumberDoesNotFit(const nlohmann::json &found, std::string_view typeName)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted,
                        "Parsed JSON number <" + found.dump() + "> does not fit in " + std::string(typeName));
}

// A key present with a null value is valueNotFound; a key absent altogether is keyNotFound.
void throwMissing(bool keyPresent)
{
    if (keyPresent)
        throw DecodingError(DecodingError::Kind::valueNotFound, "Required value is null");
    throw DecodingError(DecodingError::Kind::keyNotFound, "Required key is missing");
}

void throwUnknownCase(std::string_view enumName, std::string_view text)
{
    throw DecodingError(DecodingError::Kind::dataCorrupted,
                        "Cannot initialize " + std::string(enumName) + " from invalid String value " + std::string(text));
}

namespace {

using namespace std::chrono;

// 2001-01-01T00:00:00Z, the epoch of the reference-date style.
constexpr milliseconds kReferenceDateOffset = seconds(978307200);

// Rounds to the nearest millisecond, so 1.25 seconds becomes 1250 ms. Infinite and out-of-range
// values become dataCorrupted errors.
Timestamp fromMilliseconds(double millis, const nlohmann::json &value)
{
    const double rounded = std::round(millis);
    // Keep well inside the range of the 64-bit millisecond count.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9.0e15)
        throwNumberDoesNotFit(value, "Date");
    return Timestamp(milliseconds(static_cast<std::int64_t>(rounded)));
}

} // namespace

// ISO styles accept text with or without a fraction. The numeric styles need a JSON number; a
// string there is a typeMismatch.
Timestamp decodeDate(const nlohmann::json &value, DateStyle style)
{
    switch (style) {
    case DateStyle::iso8601:
    case DateStyle::iso8601WithMilliseconds:
        return apiDecodeDate(value);
    case DateStyle::secondsSinceReferenceDate:
    case DateStyle::secondsSince1970:
    case DateStyle::millisecondsSince1970:
        break;
    }
    if (!value.is_number())
        throwTypeMismatch("Double", value);
    const double number = value.get<double>();
    switch (style) {
    case DateStyle::secondsSinceReferenceDate:
        // The offset is added after the range check, so reference-date 0 reads as 978307200000 ms
        // since 1970.
        return fromMilliseconds(number * 1000.0, value) + kReferenceDateOffset;
    case DateStyle::secondsSince1970:
        return fromMilliseconds(number * 1000.0, value);
    default:
        return fromMilliseconds(number, value);
    }
}

// For example, 1500 ms is written as 1.5 under secondsSince1970 and as the integer 1500 under
// millisecondsSince1970.
nlohmann::json encodeDate(Timestamp value, DateStyle style)
{
    const auto millis = value.time_since_epoch().count();
    switch (style) {
    case DateStyle::iso8601:
        return formatInternetDateTime(value, false);
    case DateStyle::iso8601WithMilliseconds:
        return formatInternetDateTime(value, true);
    case DateStyle::secondsSinceReferenceDate:
        return double(millis - kReferenceDateOffset.count()) / 1000.0;
    case DateStyle::secondsSince1970:
        return double(millis) / 1000.0;
    case DateStyle::millisecondsSince1970:
        return millis;
    }
    // Reached only for a style value outside the listed enumerators.
    return formatInternetDateTime(value, false);
}

} // namespace coding::detail

// Any nlohmann exception becomes a dataCorrupted DecodingError with an empty path.
nlohmann::json parseJsonDocument(std::string_view text)
{
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception &) {
        // A parse error, and also a number literal beyond double's range ("1e999999"), which
        // nlohmann reports as out_of_range: either way the text is not a document we can read.
        throw DecodingError(DecodingError::Kind::dataCorrupted, "The given data was not valid JSON.");
    }
}

std::string dumpJson(const nlohmann::json &document)
{
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace pelimo
