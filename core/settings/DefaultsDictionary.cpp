/*
 * Reads and writes a text-to-text map stored as one JSON object in a data value of a
 * KeyValueStore.
 */
#include "core/settings/DefaultsDictionary.h"

#include <nlohmann/json.hpp>

namespace pelimo {

TextDictionary loadDefaultsDictionary(const KeyValueStore& store, std::string_view key)
{
    const auto bytes = store.data(key);
    if (!bytes)
        return {};
    // Parsing without exceptions turns malformed input into a discarded value, which fails the
    // object check.
    const auto json = nlohmann::json::parse(*bytes, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object())
        return {};
    TextDictionary result;
    for (const auto& [name, member] : json.items()) {
        // A single non-text member rejects the whole dictionary; no partial result is kept.
        if (!member.is_string())
            return {};
        result.emplace(name, member.get<std::string>());
    }
    return result;
}

void saveDefaultsDictionary(KeyValueStore& store, const TextDictionary& dictionary, std::string_view key)
{
    std::string encoded;
    try {
        // dump() throws on invalid UTF-8.
        encoded = nlohmann::json(dictionary).dump();
    } catch (const nlohmann::json::exception&) {
        return; // invalid UTF-8 in a key or value
    }
    store.setData(key, std::move(encoded));
}

} // namespace pelimo
