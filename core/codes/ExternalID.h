#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

class KeyValueStore;

// The rules for an external identifier: the text by which a channel recognises its member (an
// e-mail address, a student number), and the user's default one, kept under "myExternalID".
namespace ExternalID {

inline constexpr std::string_view defaultKey = "myExternalID";
// The longest identifier sent to the service, in characters (grapheme clusters).
inline constexpr std::size_t maxCharacters = 128;

// The identifier without Unicode White_Space at either end.
std::string trimmed(std::string_view typed);

enum class Check { ok, empty, tooLong };
// Whether the typed identifier can be sent, once trimmed.
Check check(std::string_view typed);
// What a screen shows for a check other than ok.
std::string checkMessage(Check check);

// The saved default identifier, trimmed; nothing when none is stored or it is blank.
std::optional<std::string> savedDefault(const KeyValueStore& defaults);
// Stores the identifier trimmed; a blank one is stored as the empty text, not removed.
void saveDefault(KeyValueStore& defaults, std::string_view id);

} // namespace ExternalID

} // namespace pelimo
