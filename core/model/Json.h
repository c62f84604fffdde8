#pragma once

// Record coding: one table of fields per record drives JSON decoding, encoding, equality and
// hashing. A record never writes those four by hand.
//
// Declaring a record (a plain struct, fields in their declaration order, then the table):
//
//     #include "core/model/Json.h"
//
//     struct AppRef {
//         std::string id{};                   // required: any type but std::optional
//         std::string name{};
//         std::optional<std::string> icon{};  // optional: missing or null reads as absent,
//                                             // absent is left out when written
//
//         static constexpr auto fields()
//         {
//             return std::tuple{
//                 coding::field("id", &AppRef::id),
//                 coding::field("name", &AppRef::name),
//                 coding::field("icon", &AppRef::icon),
//             };
//         }
//     };
//
//     AppRef ref = decodeJson<AppRef>(json);          // or parseJson<AppRef>(text); throws DecodingError
//     nlohmann::json j = encodeJson(ref);             // or writeJson(ref) for compact text
//     ref == other; std::hash<AppRef>{}(ref);         // structural, text up to canonical equivalence
//
// (The `{}` initialisers let callers use designated initialisers without -Wextra warnings. The
// decoder default-constructs the record and assigns its fields in table order, so a record needs a
// default constructor.)
//
// CodingOptions chooses the spelling: the service's "/v1" API uses the defaults (snake_case keys,
// ISO 8601 dates in whole seconds); KeyStyle::fieldName uses the field names as keys; DateStyle
// also offers fractional ISO 8601 and numeric forms. Options reach nested records and lists.
//
// The first argument of coding::field is the field name. Under KeyStyle::snakeCase it is written
// as its snake_case form and JSON keys are converted from snake_case before they are matched
// against it; under KeyStyle::fieldName it is the key itself. `.key("raw_key")` fixes a key that is
// used verbatim in both directions under every style. `.orElse(&Record::other)` makes a required
// field optional on the wire: when its key is missing or null it takes the other field's value
// (which must be declared, and so decoded, before it).
//
// Field types: std::string, bool, integers (only JSON integers that fit; 3.7 or 2^64-1 into an
// int64_t is an error), double, Timestamp (as CodingOptions::dates says), enumerations with an
// EnumCases specialization (wire texts, see below), nested records, std::vector and std::optional of
// those. Other value types specialise coding::Codec<T> with decode, encode, equal and hash.
//
// Enumerations travel as one of their wire texts:
//
//     enum class Priority { normal, high };
//     template<> struct coding::EnumCases<Priority> {
//         static constexpr std::string_view name = "Priority";
//         static constexpr std::array cases = {std::pair{Priority::normal, std::string_view("normal")},
//                                              std::pair{Priority::high, std::string_view("high")}};
//     };
//
// Records with these operators live in namespace pelimo (operator== is found by argument-dependent
// lookup); code in a nested or unnamed namespace that compares records declared there adds
// `using pelimo::operator==;` to that namespace.

#include "core/model/CanonicalText.h"
#include "core/model/DateCoding.h"
#include "core/model/DecodingError.h"
#include "core/model/Hasher.h"
#include "core/model/KeyConversion.h"
#include "core/model/Timestamp.h"

#include <nlohmann/json.hpp>

#include <array>
#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelimo {

// How keys are spelled in a JSON document.
enum class KeyStyle {
    snakeCase, // the service and the backup file: "message_id" for messageId
    fieldName, // the local stores: keys are the field names themselves
};

// How instants are written (and read) in a JSON document.
enum class DateStyle {
    iso8601,                   // "2024-05-01T09:30:00Z", whole seconds; reads with or without fraction
    iso8601WithMilliseconds,   // "2024-05-01T09:30:00.250Z"; reads with or without fraction
    secondsSinceReferenceDate, // JSON number of seconds since 2001-01-01T00:00:00Z
    secondsSince1970,          // JSON number of seconds since the Unix epoch
    millisecondsSince1970,     // JSON number of milliseconds since the Unix epoch
};

struct CodingOptions
{
    KeyStyle keys = KeyStyle::snakeCase;
    DateStyle dates = DateStyle::iso8601;

    // The service's "/v1" API (and the backup file): snake_case keys, ISO 8601 dates.
    static constexpr CodingOptions api() { return {}; }
};

namespace coding {

// ---- Field tables -------------------------------------------------------------------------------

template<class Record, class T>
struct Field
{
    using RecordType = Record;
    using ValueType = T;

    std::string_view name;
    T Record::*member;
    std::string_view fixedKey{};
    T Record::*fallback = nullptr;

    constexpr Field key(std::string_view wireKey) const
    {
        Field copy = *this;
        copy.fixedKey = wireKey;
        return copy;
    }
    constexpr Field orElse(T Record::*other) const
    {
        Field copy = *this;
        copy.fallback = other;
        return copy;
    }
};

template<class Record, class T>
constexpr Field<Record, T> field(std::string_view name, T Record::*member)
{
    return {name, member};
}

template<class T>
concept Described = requires { T::fields(); };

// ---- Enumerations -------------------------------------------------------------------------------

template<class E>
struct EnumCases; // specialise: `name` and `cases` (case, wire text) in declaration order

template<class E>
concept TextEnum = std::is_enum_v<E> && requires {
    EnumCases<E>::name;
    EnumCases<E>::cases;
};

template<class T>
struct Codec; // decode(json, options), encode(value, options), equal(a, b), hash(hasher, value)

namespace detail {

template<class T>
inline constexpr bool isOptional = false;
template<class T>
inline constexpr bool isOptional<std::optional<T>> = true;

struct KeySpec
{
    std::string_view name;
    std::string_view fixedKey;
};

// Finds, for each field, the value of the first key in the object that matches it.
void matchKeys(const nlohmann::json &object, std::span<const KeySpec> specs, KeyStyle style,
               std::span<const nlohmann::json *> values, std::span<const std::string *> keys);

// The key each field is written under, for both key styles.
std::vector<std::string> writtenKeys(std::span<const KeySpec> specs, KeyStyle style);

[[noreturn]] void throwTypeMismatch(std::string_view expected, const nlohmann::json &found);
[[noreturn]] void throwNumberDoesNotFit(const nlohmann::json &found, std::string_view typeName);
[[noreturn]] void throwMissing(bool keyPresent);
[[noreturn]] void throwUnknownCase(std::string_view enumName, std::string_view text);

Timestamp decodeDate(const nlohmann::json &value, DateStyle style);
nlohmann::json encodeDate(Timestamp value, DateStyle style);

template<class I>
constexpr std::string_view integerName()
{
    if constexpr (std::is_signed_v<I>)
        return sizeof(I) == 8 ? "Int64" : sizeof(I) == 4 ? "Int32" : sizeof(I) == 2 ? "Int16" : "Int8";
    else
        return sizeof(I) == 8 ? "UInt64" : sizeof(I) == 4 ? "UInt32" : sizeof(I) == 2 ? "UInt16" : "UInt8";
}

} // namespace detail

// ---- Codecs of the field types ------------------------------------------------------------------

template<>
struct Codec<std::string>
{
    static std::string decode(const nlohmann::json &j, const CodingOptions &)
    {
        if (!j.is_string())
            detail::throwTypeMismatch("String", j);
        return j.get_ref<const std::string &>();
    }
    static nlohmann::json encode(const std::string &v, const CodingOptions &) { return v; }
    static bool equal(const std::string &a, const std::string &b) { return canonicallyEqual(a, b); }
    static void hash(Hasher &h, const std::string &v) { feedCanonicalText(h, v); }
};

template<>
struct Codec<bool>
{
    static bool decode(const nlohmann::json &j, const CodingOptions &)
    {
        if (!j.is_boolean())
            detail::throwTypeMismatch("Bool", j);
        return j.get<bool>();
    }
    static nlohmann::json encode(bool v, const CodingOptions &) { return v; }
    static bool equal(bool a, bool b) { return a == b; }
    static void hash(Hasher &h, bool v) { h.feed(v ? 1 : 0); }
};

template<std::integral I>
    requires(!std::same_as<I, bool>)
struct Codec<I>
{
    // Only a JSON integer that fits: nlohmann's get<> would truncate 3.7 to 3 and wrap 2^64-1.
    static I decode(const nlohmann::json &j, const CodingOptions &)
    {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (std::in_range<I>(v))
                return static_cast<I>(v);
        } else if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if (std::in_range<I>(v))
                return static_cast<I>(v);
        } else if (!j.is_number()) {
            detail::throwTypeMismatch(detail::integerName<I>(), j);
        }
        detail::throwNumberDoesNotFit(j, detail::integerName<I>());
    }
    static nlohmann::json encode(I v, const CodingOptions &) { return v; }
    static bool equal(I a, I b) { return a == b; }
    static void hash(Hasher &h, I v) { h.feed(static_cast<std::uint64_t>(v)); }
};

template<>
struct Codec<double>
{
    static double decode(const nlohmann::json &j, const CodingOptions &)
    {
        if (!j.is_number())
            detail::throwTypeMismatch("Double", j);
        return j.get<double>();
    }
    static nlohmann::json encode(double v, const CodingOptions &) { return v; }
    static bool equal(double a, double b) { return a == b; }
    static void hash(Hasher &h, double v) { h.feed(std::bit_cast<std::uint64_t>(v == 0.0 ? 0.0 : v)); }
};

template<>
struct Codec<Timestamp>
{
    static Timestamp decode(const nlohmann::json &j, const CodingOptions &o) { return detail::decodeDate(j, o.dates); }
    static nlohmann::json encode(Timestamp v, const CodingOptions &o) { return detail::encodeDate(v, o.dates); }
    static bool equal(Timestamp a, Timestamp b) { return a == b; }
    static void hash(Hasher &h, Timestamp v) { h.feed(static_cast<std::uint64_t>(v.time_since_epoch().count())); }
};

template<TextEnum E>
struct Codec<E>
{
    static E decode(const nlohmann::json &j, const CodingOptions &)
    {
        if (!j.is_string())
            detail::throwTypeMismatch("String", j);
        const auto &text = j.get_ref<const std::string &>();
        for (const auto &[value, wire] : EnumCases<E>::cases)
            if (wire == text)
                return value;
        detail::throwUnknownCase(EnumCases<E>::name, text);
    }
    static nlohmann::json encode(E v, const CodingOptions &) { return std::string(text(v)); }
    static bool equal(E a, E b) { return a == b; }
    static void hash(Hasher &h, E v) { h.feedBytes(text(v)); }

    static std::string_view text(E v)
    {
        for (const auto &[value, wire] : EnumCases<E>::cases)
            if (value == v)
                return wire;
        return {};
    }
};

template<class T>
struct Codec<std::optional<T>>
{
    // Inside lists only; an optional field of a record is handled by the record (absent keys).
    static std::optional<T> decode(const nlohmann::json &j, const CodingOptions &o)
    {
        if (j.is_null())
            return std::nullopt;
        return Codec<T>::decode(j, o);
    }
    static nlohmann::json encode(const std::optional<T> &v, const CodingOptions &o)
    {
        return v ? Codec<T>::encode(*v, o) : nlohmann::json(nullptr);
    }
    static bool equal(const std::optional<T> &a, const std::optional<T> &b)
    {
        if (a.has_value() != b.has_value())
            return false;
        return !a || Codec<T>::equal(*a, *b);
    }
    static void hash(Hasher &h, const std::optional<T> &v)
    {
        h.feed(v ? 1 : 0);
        if (v)
            Codec<T>::hash(h, *v);
    }
};

template<class T>
struct Codec<std::vector<T>>
{
    // One element that fails fails the whole list.
    static std::vector<T> decode(const nlohmann::json &j, const CodingOptions &o)
    {
        if (!j.is_array())
            detail::throwTypeMismatch("Array", j);
        std::vector<T> out;
        out.reserve(j.size());
        std::size_t index = 0;
        for (const auto &element : j) {
            try {
                out.push_back(Codec<T>::decode(element, o));
            } catch (DecodingError &e) {
                e.prependIndex(index);
                throw;
            }
            ++index;
        }
        return out;
    }
    static nlohmann::json encode(const std::vector<T> &v, const CodingOptions &o)
    {
        nlohmann::json out = nlohmann::json::array();
        for (const auto &element : v)
            out.push_back(Codec<T>::encode(element, o));
        return out;
    }
    static bool equal(const std::vector<T> &a, const std::vector<T> &b)
    {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (!Codec<T>::equal(a[i], b[i]))
                return false;
        return true;
    }
    static void hash(Hasher &h, const std::vector<T> &v)
    {
        h.feed(v.size());
        for (const auto &element : v)
            Codec<T>::hash(h, element);
    }
};

// ---- Records ------------------------------------------------------------------------------------

template<Described R>
struct Codec<R>
{
    static constexpr auto table = R::fields();
    static constexpr std::size_t count = std::tuple_size_v<decltype(table)>;
    static constexpr auto specs = std::apply(
        [](const auto &...f) { return std::array<detail::KeySpec, count>{detail::KeySpec{f.name, f.fixedKey}...}; },
        table);

    static const std::vector<std::string> &keys(KeyStyle style)
    {
        static const std::vector<std::string> snake = detail::writtenKeys(specs, KeyStyle::snakeCase);
        static const std::vector<std::string> plain = detail::writtenKeys(specs, KeyStyle::fieldName);
        return style == KeyStyle::snakeCase ? snake : plain;
    }

    static R decode(const nlohmann::json &j, const CodingOptions &o)
    {
        if (!j.is_object())
            detail::throwTypeMismatch("Object", j);
        std::array<const nlohmann::json *, count> values{};
        std::array<const std::string *, count> foundKeys{};
        detail::matchKeys(j, specs, o.keys, values, foundKeys);
        R record{};
        decodeFields(record, values, foundKeys, o, std::make_index_sequence<count>{});
        return record;
    }

    static nlohmann::json encode(const R &record, const CodingOptions &o)
    {
        nlohmann::json out = nlohmann::json::object();
        const auto &names = keys(o.keys);
        encodeFields(out, record, names, o, std::make_index_sequence<count>{});
        return out;
    }

    static bool equal(const R &a, const R &b)
    {
        return std::apply(
            [&](const auto &...f) {
                return (Codec<typename std::decay_t<decltype(f)>::ValueType>::equal(a.*(f.member), b.*(f.member))
                        && ...);
            },
            table);
    }

    static void hash(Hasher &h, const R &record)
    {
        std::apply(
            [&](const auto &...f) {
                (Codec<typename std::decay_t<decltype(f)>::ValueType>::hash(h, record.*(f.member)), ...);
            },
            table);
    }

private:
    template<std::size_t... I>
    static void decodeFields(R &record, const std::array<const nlohmann::json *, count> &values,
                             const std::array<const std::string *, count> &foundKeys, const CodingOptions &o,
                             std::index_sequence<I...>)
    {
        (decodeField(record, std::get<I>(table), values[I], foundKeys[I], I, o), ...);
    }

    template<class F>
    static void decodeField(R &record, const F &f, const nlohmann::json *value, const std::string *foundKey,
                            std::size_t index, const CodingOptions &o)
    {
        using V = typename F::ValueType;
        try {
            if constexpr (detail::isOptional<V>) {
                if (value && !value->is_null())
                    record.*(f.member) = Codec<typename V::value_type>::decode(*value, o);
            } else {
                if (!value || value->is_null()) {
                    if (!f.fallback)
                        detail::throwMissing(value != nullptr);
                    record.*(f.member) = record.*(f.fallback);
                    return;
                }
                record.*(f.member) = Codec<V>::decode(*value, o);
            }
        } catch (DecodingError &e) {
            e.prependKey(foundKey ? std::string_view(*foundKey) : std::string_view(keys(o.keys)[index]));
            throw;
        }
    }

    template<std::size_t... I>
    static void encodeFields(nlohmann::json &out, const R &record, const std::vector<std::string> &names,
                             const CodingOptions &o, std::index_sequence<I...>)
    {
        (encodeField(out, record, std::get<I>(table), names[I], o), ...);
    }

    template<class F>
    static void encodeField(nlohmann::json &out, const R &record, const F &f, const std::string &name,
                            const CodingOptions &o)
    {
        using V = typename F::ValueType;
        const auto &value = record.*(f.member);
        if constexpr (detail::isOptional<V>) {
            if (value)
                out[name] = Codec<typename V::value_type>::encode(*value, o);
        } else {
            out[name] = Codec<V>::encode(value, o);
        }
    }
};

} // namespace coding

// ---- Entry points -------------------------------------------------------------------------------

// Decodes a value from a parsed document. Throws DecodingError.
template<class T>
T decodeJson(const nlohmann::json &document, const CodingOptions &options = {})
{
    return coding::Codec<T>::decode(document, options);
}

// Parses and decodes JSON text; text that is not JSON fails with a data-corrupted DecodingError.
nlohmann::json parseJsonDocument(std::string_view text);

template<class T>
T parseJson(std::string_view text, const CodingOptions &options = {})
{
    return decodeJson<T>(parseJsonDocument(text), options);
}

template<class T>
nlohmann::json encodeJson(const T &value, const CodingOptions &options = {})
{
    return coding::Codec<T>::encode(value, options);
}

// Compact JSON text. Bytes that are not valid UTF-8 are written as U+FFFD instead of failing.
std::string dumpJson(const nlohmann::json &document);

template<class T>
std::string writeJson(const T &value, const CodingOptions &options = {})
{
    return dumpJson(encodeJson(value, options));
}

// The text of an enumeration case, and the case for an exact wire text (case-sensitive, no
// trimming; anything else gives nothing).
template<coding::TextEnum E>
std::string_view enumText(E value)
{
    return coding::Codec<E>::text(value);
}

template<coding::TextEnum E>
std::optional<E> enumFromText(std::string_view text)
{
    for (const auto &[value, wire] : coding::EnumCases<E>::cases)
        if (wire == text)
            return value;
    return std::nullopt;
}

// ---- Equality, hashing and identity -------------------------------------------------------------

// Structural equality over every field in declaration order (see Codec<R>::equal).
template<coding::Described R>
bool operator==(const R &a, const R &b)
{
    return coding::Codec<R>::equal(a, b);
}

template<class T>
std::size_t hashValue(const T &value)
{
    Hasher hasher;
    coding::Codec<T>::hash(hasher, value);
    return hasher.finish();
}

struct ValueHash
{
    template<class T>
    std::size_t operator()(const T &value) const
    {
        return hashValue(value);
    }
};

// A record's identity: its `id()` where it has one, else its field `id`.
template<class R>
    requires requires(const R &r) { std::string_view(r.id()); }
std::string_view identityOf(const R &record)
{
    return record.id();
}

template<class R>
    requires requires(const R &r) { std::string_view(r.id); }
std::string_view identityOf(const R &record)
{
    return record.id;
}

} // namespace pelimo

template<pelimo::coding::Described R>
struct std::hash<R>
{
    std::size_t operator()(const R &value) const { return pelimo::hashValue(value); }
};
