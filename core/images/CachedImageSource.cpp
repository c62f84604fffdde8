/*
 * Chooses where a message image is shown from, a cached file first and then an allowed address,
 * and cleans up image addresses entered on the operator side.
 */
#include "core/images/CachedImageSource.h"

#include "core/images/ImageAddress.h"
#include "core/text/Whitespace.h"

namespace pelimo {

std::optional<ResolvedImageSource> resolveImageSource(std::string_view messageId,
                                                      const std::optional<std::string>& image,
                                                      const ImageCache* cache)
{
    if (cache) {
        const auto path = cache->makeFilePath(messageId);
        // An error while testing for the file counts as no file, so the message's address is tried
        // next.
        if (std::error_code ec; std::filesystem::exists(path, ec))
            return ResolvedImageSource{ResolvedImageSource::Kind::cached, path.string()};
    }
    // Not trimmed: an address with spaces around it is not an address.
    if (image && !image->empty() && isAllowedImageAddress(*image))
        return ResolvedImageSource{ResolvedImageSource::Kind::remote, *image};
    return std::nullopt;
}

std::optional<std::string> parseAttachedImage(const std::optional<std::string>& image)
{
    if (!image)
        return std::nullopt;
    // Unlike resolveImageSource, this trims the address before the check, so white space around it
    // is accepted here.
    const std::string_view trimmed = trimWhitespaceAndNewlines(*image);
    if (trimmed.empty() || !isAllowedImageAddress(trimmed))
        return std::nullopt;
    return std::string(trimmed);
}

} // namespace pelimo
