#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// What a channel's icon text gives to draw. The service keeps a channel's icon as one text: an
// inline image ("data:image/...;base64,...", what the avatar picker makes) or a web address.
struct AvatarSource {
    enum class Kind { none, data, remote };

    Kind kind = Kind::none;
    std::string bytes; // data: the decoded image file bytes
    std::string url;   // remote: the address to fetch

    friend bool operator==(const AvatarSource&, const AvatarSource&) = default;
};

namespace Avatar {

// The longest icon text read as an inline image; the picker keeps uploads within this, and a
// longer text is not decoded at all.
inline constexpr std::size_t maxDataTextLength = 64 * 1024;

// Reads an icon text (prefixes are case-sensitive):
//  - absent or empty: none;
//  - "data:image/" and at most maxDataTextLength characters: the standard Base64 after the first
//    comma, strictly decoded; none without a comma or with invalid Base64;
//  - "http://" or "https://": remote, when the address is one the image layer may load (no
//    credentials in it); none otherwise;
//  - anything else (file:, ftp:, "HTTPS://", a longer data text): none.
// Whether the bytes are an image is the decoder's business: an undecodable image shows the letter
// tile like none.
AvatarSource resolveSource(const std::optional<std::string>& icon);

// The first user-perceived character of a name (a whole Hangul syllable, an emoji with its
// modifiers), unchanged; empty for an empty name.
std::string letter(std::string_view name);

// Corner radius and letter size of an avatar of side `size` points.
inline double cornerRadius(double size) { return size * 0.25; }
inline double letterPointSize(double size) { return size * 0.38; }

} // namespace Avatar

} // namespace pelimo
