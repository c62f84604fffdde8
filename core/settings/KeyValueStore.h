#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelimo {

// A binary value in the store, kept apart from text so that a reader asking for data never gets a
// string that happens to hold the same bytes (and the other way round).
struct KeyValueData {
    std::string bytes;
    friend bool operator==(const KeyValueData&, const KeyValueData&) = default;
};

// One stored value: a flag, a whole number, a real number, a text or binary data.
using KeyValue = std::variant<bool, std::int64_t, double, std::string, KeyValueData>;

// The user's small settings ("user defaults"): named values that live across restarts. Each key
// belongs to the one component that reads and writes it.
//
// Implementations keep the raw value and must be safe to call from several threads at once. The
// typed readers convert the way the user defaults of the original platform do, so that a backend
// which keeps numbers as text (an INI file) reads back the same as one that keeps their type:
//   integer()  a number as a whole number (a real number truncated), a flag as 0 or 1, a text
//              holding a whole decimal number as that number; anything else, or no value, is 0.
//   boolean()  a number as "not zero", a text "true"/"yes"/"1" (any case) as true; else false.
//   string()   a text, or a number or flag written as text; data and no value give none.
//   data()     only a binary value; anything else gives none.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    // The value stored under the key, as stored. An empty key never holds a value.
    virtual std::optional<KeyValue> value(std::string_view key) const = 0;
    // Replaces what the key holds. An empty key is ignored.
    virtual void setValue(std::string_view key, KeyValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    bool contains(std::string_view key) const { return value(key).has_value(); }
    std::int64_t integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;

    void setInteger(std::string_view key, std::int64_t v) { setValue(key, KeyValue{v}); }
    void setBoolean(std::string_view key, bool v) { setValue(key, KeyValue{v}); }
    void setString(std::string_view key, std::string v) { setValue(key, KeyValue{std::move(v)}); }
    void setData(std::string_view key, std::string bytes) { setValue(key, KeyValue{KeyValueData{std::move(bytes)}}); }
};

} // namespace pelimo
