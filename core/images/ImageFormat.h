#pragma once

#include <string_view>

namespace pelimo {

// The container format of image bytes, told from their first bytes, never from a name or a
// media type that came with them.
enum class ImageFormat { unknown, jpeg, png, gif, webp, heic, avif, bmp, tiff };

ImageFormat detectImageFormat(std::string_view data);

// The usual file extension of a format, without the dot ("jpg", "png", ...). "jpg" for unknown
// bytes, which is what the cache and the viewer fall back to.
std::string_view fileExtension(ImageFormat format);

} // namespace pelimo
