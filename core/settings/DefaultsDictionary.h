#pragma once

#include "core/settings/KeyValueStore.h"

#include <map>
#include <string>
#include <string_view>

namespace pelimo {

using TextDictionary = std::map<std::string, std::string>;

// A text-to-text dictionary kept under one key as binary data holding one compact JSON object.
// Loading never fails: a key without data, or data that is not a JSON object of texts, loads as an
// empty dictionary and the stored value is left as it is.
TextDictionary loadDefaultsDictionary(const KeyValueStore& store, std::string_view key);

// Replaces what the key holds. A dictionary that cannot be written as JSON (a text that is not valid
// UTF-8) stores nothing and leaves the old value in place.
void saveDefaultsDictionary(KeyValueStore& store, const TextDictionary& dictionary, std::string_view key);

} // namespace pelimo
