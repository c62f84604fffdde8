#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The rules for a code the user types into the add-code field: a six-character pairing code that
// another device shows, or a channel's subscription code. Pure functions, any thread.
//
// "Trimming" removes Unicode White_Space (line breaks included) at both ends; a "character" is a
// user-perceived character (grapheme cluster); upper-casing is the full Unicode mapping, so a
// six-character code holding 'ß' stays a pairing code and carries seven letters.

// Which service operation a code goes to.
struct AddCodeRoute {
    enum class Kind { pairing, subscribe };

    Kind kind = Kind::subscribe;
    // pairing: the trimmed code upper-cased; subscribe: the trimmed code, letter case unchanged.
    std::string code;

    static AddCodeRoute pairing(std::string code) { return {Kind::pairing, std::move(code)}; }
    static AddCodeRoute subscribe(std::string code) { return {Kind::subscribe, std::move(code)}; }

    // Nothing for a text that is empty once trimmed; exactly six characters make a pairing code
    // whatever they are; anything else is a subscription code.
    static std::optional<AddCodeRoute> classify(std::string_view typed);

    friend bool operator==(const AddCodeRoute&, const AddCodeRoute&) = default;
};

namespace SubscribeCode {

// The length of a short (pairing) code, in characters.
inline constexpr std::size_t shortLength = 6;

// Upper-cased, then only the characters that are one ASCII letter or digit (A-Z, 0-9).
std::string keepLettersAndDigits(std::string_view text);

// Trimmed; then, when its letters-and-digits form has at most six characters, that form, else the
// trimmed text unchanged. "  ab-12-cd " gives "AB12CD", "abcd-1234" stays.
//
// The add-code dialog applies this once, to the text it submits, never while the user types: a
// long code typed by hand would otherwise be rewritten while it is still short.
std::string normalize(std::string_view typed);

} // namespace SubscribeCode

namespace SubscribeLink {

inline constexpr std::string_view pathPrefix = "/s/";
inline constexpr std::size_t maxCodeLength = 64;

// The subscription code of a channel's share link: an http or https URL (scheme in any case)
// whose percent-decoded path is "/s/" and then 1-64 ASCII letters, digits, '-' or '_'; nothing
// otherwise. Host, query and fragment are not looked at; the code keeps its letter case.
std::optional<std::string> parseLink(std::string_view url);

} // namespace SubscribeLink

// The texts of the confirmation before subscribing from a share link.
namespace LinkSubscribeConfirm {

std::string title();
std::string message(std::string_view code);
std::string confirmLabel();
std::string cancelLabel();

} // namespace LinkSubscribeConfirm

} // namespace pelimo
