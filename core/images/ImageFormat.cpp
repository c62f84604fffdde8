#include "core/images/ImageFormat.h"

#include <algorithm>
#include <cstring>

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

std::size_t byteAt(std::string_view data, std::size_t at)
{
    return static_cast<unsigned char>(data[at]);
}

std::size_t bigEndian16(std::string_view data, std::size_t at)
{
    return (byteAt(data, at) << 8) | byteAt(data, at + 1);
}

std::size_t bigEndian32(std::string_view data, std::size_t at)
{
    return (bigEndian16(data, at) << 16) | bigEndian16(data, at + 2);
}

std::size_t littleEndian32(std::string_view data, std::size_t at)
{
    return byteAt(data, at) | (byteAt(data, at + 1) << 8) | (byteAt(data, at + 2) << 16) | (byteAt(data, at + 3) << 24);
}

// Walks the JPEG's segments (skipping each by its length, so an embedded thumbnail's markers are
// not taken for the image's) and each scan's entropy-coded data up to the next marker. Whole
// when the walk meets the end-of-image marker; anything after it (a motion photo's video) is
// not looked at.
bool jpegReachesEnd(std::string_view data)
{
    std::size_t at = 2; // after the start-of-image marker
    const std::size_t size = data.size();
    while (at < size) {
        if (byteAt(data, at) != 0xFF) {
            ++at; // stray bytes between segments: decoders skip them too
            continue;
        }
        while (at < size && byteAt(data, at) == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            return false;
        const std::size_t marker = byteAt(data, at++);
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a length
        if (at + 2 > size)
            return false;
        const std::size_t length = bigEndian16(data, at);
        if (length < 2)
            return false;
        at += length;
        if (at > size)
            return false;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: 0xFF is followed by a stuffed 0x00 or a restart marker inside it;
        // any other marker ends the scan.
        while (at < size) {
            const void* found = std::memchr(data.data() + at, 0xFF, size - at);
            if (!found)
                return false;
            at = static_cast<std::size_t>(static_cast<const char*>(found) - data.data());
            if (at + 1 >= size)
                return false;
            const std::size_t next = byteAt(data, at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                at += 2;
            else if (next == 0xFF)
                ++at;
            else
                break;
        }
    }
    return false;
}

bool pngReachesEnd(std::string_view data)
{
    std::size_t at = 8; // after the signature
    while (at + 8 <= data.size()) {
        const std::size_t length = bigEndian32(data, at);
        const std::string_view type = data.substr(at + 4, 4);
        if (length > data.size())
            return false;
        at += 12 + length; // length, type, data, CRC
        if (at > data.size())
            return false;
        if (type == "IEND")
            return true;
    }
    return false;
}

// Skips a run of GIF data sub-blocks (a length byte, that many bytes) up to its terminator;
// false when the data ends first.
bool skipGifSubBlocks(std::string_view data, std::size_t& at)
{
    while (at < data.size()) {
        const std::size_t length = byteAt(data, at);
        ++at;
        if (length == 0)
            return true;
        at += length;
    }
    return false;
}

bool gifReachesEnd(std::string_view data)
{
    if (data.size() < 13)
        return false;
    const auto colorTableBytes = [&](std::size_t flags) {
        return (flags & 0x80) ? 3 * (std::size_t{1} << ((flags & 0x07) + 1)) : 0;
    };
    std::size_t at = 13 + colorTableBytes(byteAt(data, 10)); // header, screen descriptor, global table
    while (at < data.size()) {
        const std::size_t introducer = byteAt(data, at);
        if (introducer == 0x3B)
            return true;
        if (introducer == 0x21) { // extension: label, sub-blocks
            at += 2;
            if (!skipGifSubBlocks(data, at))
                return false;
        } else if (introducer == 0x2C) { // image: descriptor, local table, code size, sub-blocks
            if (at + 10 > data.size())
                return false;
            at += 10 + colorTableBytes(byteAt(data, at + 9)) + 1;
            if (!skipGifSubBlocks(data, at))
                return false;
        } else {
            return false; // not a GIF block: the data is broken here
        }
    }
    return false;
}

bool webpReachesEnd(std::string_view data)
{
    return data.size() >= 8 && data.size() - 8 >= littleEndian32(data, 4);
}

} // namespace

bool isCutShort(std::string_view data)
{
    switch (detectImageFormat(data)) {
    case ImageFormat::jpeg:
        return !jpegReachesEnd(data);
    case ImageFormat::png:
        return !pngReachesEnd(data);
    case ImageFormat::gif:
        return !gifReachesEnd(data);
    case ImageFormat::webp:
        return !webpReachesEnd(data);
    default:
        return false;
    }
}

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
