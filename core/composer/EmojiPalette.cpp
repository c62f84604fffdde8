/*
 * Decodes the palette JSON into an EmojiPalette and keeps the list of recently picked emoji. The
 * three helpers below throw on a wrong shape. The single catch in parse turns any throw into the
 * fallback, and so does a non-array where an array is needed. push reorders the recent list in
 * memory, while read and write move it to and from the key-value store as a JSON array of strings
 * under EmojiRecents::key.
 */
#include "core/composer/EmojiPalette.h"

#include "core/settings/KeyValueStore.h"

#include "EmojiPaletteData.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace pelimo {

namespace {

// Values of the stored list: text, at most this many bytes each, so a damaged value cannot fill
// the popover.
constexpr std::size_t maxEmojiBytes = 64;

// Throws instead of returning null, so a missing key unwinds straight to the catch in parse; a
// category entry that is a string or number is refused here too.
const nlohmann::json& required(const nlohmann::json& object, const char* key)
{
    if (!object.is_object())
        throw std::runtime_error("not an object");
    auto it = object.find(key);
    if (it == object.end())
        throw std::runtime_error("missing key");
    return *it;
}

std::string text(const nlohmann::json& value)
{
    if (!value.is_string())
        throw std::runtime_error("not a string");
    return value.get<std::string>();
}

std::int64_t integer(const nlohmann::json& value)
{
    // is_number_integer is false for a float such as 10.0, so that counts as a wrong type as well.
    if (!value.is_number_integer())
        throw std::runtime_error("not an integer");
    // An unsigned value above INT64_MAX, such as 9223372036854775808, would not fit an int64_t, so
    // it is refused instead of being read.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
        throw std::runtime_error("out of range");
    return value.get<std::int64_t>();
}

} // namespace

EmojiPalette EmojiPalette::parse(std::string_view json)
{
    try {
        const nlohmann::json doc = nlohmann::json::parse(json);
        EmojiPalette palette;
        palette.version = integer(required(doc, "version"));
        // A negative count such as -3 is clamped to 0 rather than refused, so the palette still
        // loads.
        palette.recentsMax = std::max<std::int64_t>(0, integer(required(doc, "recentsMax")));
        const nlohmann::json& categories = required(doc, "categories");
        if (!categories.is_array())
            return fallback();
        // Categories keep the file's order; one bad category or emoji throws and discards the
        // whole palette, not just that entry.
        for (const nlohmann::json& c : categories) {
            Category category;
            category.key = text(required(c, "key"));
            category.label = text(required(c, "label"));
            const nlohmann::json& emoji = required(c, "emoji");
            if (!emoji.is_array())
                return fallback();
            for (const nlohmann::json& e : emoji)
                category.emoji.push_back(text(e));
            palette.categories.push_back(std::move(category));
        }
        return palette;
    } catch (const std::exception&) {
        return fallback();
    }
}

EmojiPalette EmojiPalette::load()
{
    return parse(embeddedEmojiPalette);
}

namespace EmojiRecents {

std::vector<std::string> push(const std::string& emoji, std::vector<std::string> list, std::int64_t max)
{
    // Erasing every copy first keeps duplicates out: pushing "b" onto [a, b, c] with max 2 gives
    // [b, a, c], then [b, a].
    std::erase(list, emoji);
    list.insert(list.begin(), emoji);
    // Clamping before the cast keeps a negative max from becoming a huge size_t limit; max 0
    // leaves the list empty.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, max));
    if (list.size() > limit)
        list.resize(limit);
    return list;
}

std::vector<std::string> read(const KeyValueStore& store, std::int64_t max)
{
    std::vector<std::string> list;
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(0, max));
    const std::optional<std::string> stored = store.string(key);
    if (!stored)
        return list;
    try {
        const nlohmann::json doc = nlohmann::json::parse(*stored);
        if (!doc.is_array())
            return list;
        // The limit is checked first, so a non-string beyond the first `limit` entries is never
        // looked at and does not empty the list.
        for (const nlohmann::json& e : doc) {
            if (list.size() >= limit)
                break;
            // A non-string element discards the whole list, while an empty or overlong string
            // below only skips that one entry.
            if (!e.is_string())
                return {};
            std::string s = e.get<std::string>();
            if (s.empty() || s.size() > maxEmojiBytes)
                continue;
            list.push_back(std::move(s));
        }
    } catch (const std::exception&) {
        return {};
    }
    return list;
}

void write(KeyValueStore& store, const std::vector<std::string>& list)
{
    // Stores the list exactly as given, neither cut nor deduplicated; read cuts it again when it
    // is loaded.
    store.setString(key, nlohmann::json(list).dump());
}

} // namespace EmojiRecents

} // namespace pelimo
