#pragma once

#include <string_view>

namespace pelimo {

// The container format of image bytes, told from their first bytes, never from a name or a
// media type that came with them.
enum class ImageFormat { unknown, jpeg, png, gif, webp, heic, avif, bmp, tiff };

ImageFormat detectImageFormat(std::string_view data);

// Whether the bytes stop before the image's own end: a JPEG whose markers never reach its
// end-of-image marker, a PNG without its IEND chunk, a GIF without its trailer, a WebP shorter
// than its RIFF header says. Decoders fill what is missing with grey or leave it transparent
// and call the image read; this tells such a picture from a whole one without decoding it.
// Formats whose end cannot be told this way (and unknown bytes) count as whole.
bool isCutShort(std::string_view data);

// The usual file extension of a format, without the dot ("jpg", "png", ...). "jpg" for unknown
// bytes, which is what the cache and the viewer fall back to.
std::string_view fileExtension(ImageFormat format);

} // namespace pelimo
