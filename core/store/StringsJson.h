#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// The stored form of a list of strings (a message's answer options, the ids inside a
// "deleteMessages" outbox payload): one compact JSON array of strings.

// No list gives no text; a list that cannot be encoded (text that is not UTF-8) gives no text too.
std::optional<std::string> encodeStringsJSON(const std::optional<std::vector<std::string>>& list);

// No text, text that is not JSON, not an array, or an array holding anything but strings gives no
// list. "[]" gives an empty list.
std::optional<std::vector<std::string>> decodeStringsJSON(const std::optional<std::string>& text);

} // namespace pelimo
