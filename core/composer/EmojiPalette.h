#pragma once

// The emoji picker's palette (bundled with the library) and the list of recently picked emoji.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

class KeyValueStore;

struct EmojiPalette
{
    struct Category
    {
        std::string key{};
        std::string label{};
        std::vector<std::string> emoji{};

        friend bool operator==(const Category&, const Category&) = default;
    };

    std::int64_t version = 0;
    // Never negative: a negative count in the file counts as 0.
    std::int64_t recentsMax = 10;
    std::vector<Category> categories{};

    friend bool operator==(const EmojiPalette&, const EmojiPalette&) = default;

    // version 0, recentsMax 10, no categories.
    static EmojiPalette fallback() { return {}; }

    // Strict decoding: one object with "version", "recentsMax" and "categories", each category with
    // "key", "label" and "emoji", all required and of their type (other keys are ignored). Anything
    // else gives the fallback.
    static EmojiPalette parse(std::string_view json);

    // The palette bundled into the library.
    static EmojiPalette load();
};

namespace EmojiRecents {

inline constexpr std::string_view key = "pel.emoji.recents";

// The picked emoji at the front, without other copies of it, cut to `max` (a negative max is 0).
std::vector<std::string> push(const std::string& emoji, std::vector<std::string> list, std::int64_t max);

// The stored list, cut to `max`: a missing or damaged value gives an empty list.
std::vector<std::string> read(const KeyValueStore& store, std::int64_t max);
void write(KeyValueStore& store, const std::vector<std::string>& list);

} // namespace EmojiRecents

} // namespace pelimo
