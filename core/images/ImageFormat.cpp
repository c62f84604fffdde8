#include "core/images/ImageFormat.h"

#include <algorithm>

namespace pelimo {

namespace {

bool startsWith(std::string_view data, std::string_view prefix)
{
    return data.substr(0, prefix.size()) == prefix;
}

// ISO base media files (HEIF, AVIF) begin with a box of type "ftyp" whose major brand, and any
// of the compatible brands, names the image family.
ImageFormat detectIsoMedia(std::string_view data)
{
    if (data.size() < 12 || data.substr(4, 4) != "ftyp")
        return ImageFormat::unknown;
    const auto boxSize = (static_cast<unsigned char>(data[0]) << 24) | (static_cast<unsigned char>(data[1]) << 16)
        | (static_cast<unsigned char>(data[2]) << 8) | static_cast<unsigned char>(data[3]);
    std::string_view box = data.substr(0, std::min<std::size_t>(data.size(), boxSize < 16 ? 16 : boxSize));
    // Major brand at 8, minor version at 12, compatible brands from 16. AVIF files also name the
    // generic HEIF brands, so an AVIF brand anywhere decides.
    bool heif = false;
    for (std::size_t at = 8; at + 4 <= box.size(); at += (at == 8 ? 8 : 4)) {
        const std::string_view brand = box.substr(at, 4);
        if (brand == "avif" || brand == "avis")
            return ImageFormat::avif;
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "mif1"
            || brand == "msf1" || brand == "hevc" || brand == "hevx")
            heif = true;
    }
    if (heif)
        return ImageFormat::heic;
    return ImageFormat::unknown;
}

} // namespace

ImageFormat detectImageFormat(std::string_view data)
{
    if (startsWith(data, "\xFF\xD8\xFF"))
        return ImageFormat::jpeg;
    if (startsWith(data, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::png;
    if (startsWith(data, "GIF87a") || startsWith(data, "GIF89a"))
        return ImageFormat::gif;
    if (data.size() >= 12 && startsWith(data, "RIFF") && data.substr(8, 4) == "WEBP")
        return ImageFormat::webp;
    if (startsWith(data, "BM") && data.size() >= 14)
        return ImageFormat::bmp;
    if (startsWith(data, std::string_view("II*\0", 4)) || startsWith(data, std::string_view("MM\0*", 4)))
        return ImageFormat::tiff;
    return detectIsoMedia(data);
}

std::string_view fileExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::png:
        return "png";
    case ImageFormat::gif:
        return "gif";
    case ImageFormat::webp:
        return "webp";
    case ImageFormat::heic:
        return "heic";
    case ImageFormat::avif:
        return "avif";
    case ImageFormat::bmp:
        return "bmp";
    case ImageFormat::tiff:
        return "tif";
    case ImageFormat::jpeg:
    case ImageFormat::unknown:
        break;
    }
    return "jpg";
}

} // namespace pelimo
