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

// What became of a write: stored, or why not, as a Korean sentence for the user ("디스크 공간이
// 부족합니다."). A store that keeps its values in memory always stores.
struct KeyValueWrite {
    std::optional<std::string> failure;

    bool stored() const { return !failure; }
    static KeyValueWrite failed(std::string why) { return {std::move(why)}; }
};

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
    // Replaces what the key holds; on failure the key keeps what it held. An empty key is ignored.
    virtual KeyValueWrite setValue(std::string_view key, KeyValue value) = 0;
    virtual void remove(std::string_view key) = 0;

    // Why the value stored under the key cannot be read, as a Korean sentence ("다른 사용자(uid
    // 1001)의 파일입니다."); none when it can be, or when nothing is stored. Such a key reads as
    // empty data, and its value is never written over: it can only be moved away (move()).
    virtual std::optional<std::string> readProblem(std::string_view key) const;
    // Moves the value of `from`, exactly as stored and also when it cannot be read, to `to`, which
    // must hold nothing or already the same value (a copy made earlier); `from` then holds nothing.
    // Nothing stored under `from` is nothing to move.
    virtual KeyValueWrite move(std::string_view from, std::string_view to);

    bool contains(std::string_view key) const { return value(key).has_value(); }
    std::int64_t integer(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<std::string> data(std::string_view key) const;

    KeyValueWrite setInteger(std::string_view key, std::int64_t v) { return setValue(key, KeyValue{v}); }
    KeyValueWrite setBoolean(std::string_view key, bool v) { return setValue(key, KeyValue{v}); }
    KeyValueWrite setString(std::string_view key, std::string v) { return setValue(key, KeyValue{std::move(v)}); }
    KeyValueWrite setData(std::string_view key, std::string bytes)
    {
        return setValue(key, KeyValue{KeyValueData{std::move(bytes)}});
    }
};

} // namespace pelimo
