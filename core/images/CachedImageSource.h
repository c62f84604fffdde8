#pragma once

#include "core/images/ImageCache.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// Where a message's image is shown from.
struct ResolvedImageSource {
    enum class Kind { cached, remote };

    Kind kind = Kind::remote;
    // cached: the absolute path of the file in the image cache; remote: the image address.
    std::string location;

    friend bool operator==(const ResolvedImageSource&, const ResolvedImageSource&) = default;
};

// The file the image cache holds for the message wins, even when the message carries no image
// address; otherwise the message's address when it may be loaded (isAllowedImageAddress: http,
// https or inline data); otherwise nothing. Tests for the file anew on every
// call, so a card drawn after the prefetcher wrote the file shows the file.
std::optional<ResolvedImageSource> resolveImageSource(std::string_view messageId,
                                                      const std::optional<std::string>& image,
                                                      const ImageCache* cache);

// The image address of an operator-side message (composer, console history) for the console
// screens: trimmed of white space; nothing when absent, empty or not a loadable image address.
std::optional<std::string> parseAttachedImage(const std::optional<std::string>& image);

} // namespace pelimo
