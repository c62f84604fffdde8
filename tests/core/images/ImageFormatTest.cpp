/*
 * Checks that isCutShort tells truncated image bytes from whole ones, using small hand-built JPEG,
 * PNG, GIF and WebP skeletons plus BMP and non-image inputs. Each format's pieces are kept
 * separate so one case can join them whole and another can drop or cut a piece. The table runs in
 * one loop, and each case's name labels its failure.
 */
#include "core/images/ImageFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace pelimo {
namespace {

using namespace std::string_literals;

// A JPEG's skeleton: start, an APP1 segment holding an embedded thumbnail (with an end marker of
// its own), a scan whose data holds a stuffed 0xFF and a restart marker, and the end marker.
const std::string jpegHead = "\xFF\xD8"s + "\xFF\xE1\x00\x08" "Ex\xFF\xD9\x00\x00"s + "\xFF\xDA\x00\x04\x01\x02"s;
// The scan holds FF 00 (a stuffed byte) and FF D3 (a restart marker). Neither may be read as the
// end marker, so head + scan without jpegEnd must still count as cut short.
const std::string jpegScan = "\x12\x34\xFF\x00\x56\xFF\xD3\x78\x9A"s;
const std::string jpegEnd = "\xFF\xD9"s;

const std::string pngSignature = "\x89PNG\r\n\x1A\n"s;
std::string pngChunk(const std::string& type, const std::string& data)
{
    // The chunk length is four big-endian bytes with only the low byte set, so data must stay
    // under 256 bytes: "1234" gives 00 00 00 04. Then come type, data and four bytes in the CRC
    // position.
    std::string chunk = {char(0), char(0), char(0), char(data.size())};
    return chunk + type + data + "CRC!";
}

// GIF89a, 1 x 1, a global table of two colours, one image of one sub-block.
const std::string gifHead = "GIF89a\x01\x00\x01\x00\x80\x00\x00"s + "\x00\x00\x00\xFF\xFF\xFF"s;
const std::string gifImage = "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00"s + "\x02\x02\x44\x01\x00"s;
const std::string gifExtension = "\x21\xF9\x04\x00\x00\x00\x00\x00"s;

// Writes claimed little-endian after "RIFF", then "WEBP" and payload bytes. The RIFF size counts
// from "WEBP" on, so webp(12, 8) is exact (4 + 8), while webp(4000, 8) promises far more than is
// there.
std::string webp(std::uint32_t claimed, std::size_t payload)
{
    std::string riff = "RIFF"s + char(claimed & 0xFF) + char((claimed >> 8) & 0xFF) + char((claimed >> 16) & 0xFF)
        + char(claimed >> 24) + "WEBP";
    return riff + std::string(payload, 'v');
}

TEST(ImageFormat, IsCutShortTellsAPictureThatStopsEarly)
{
    struct Case {
        const char* name;
        std::string data;
        bool cutShort;
    };
    const std::string wholeJpeg = jpegHead + jpegScan + jpegEnd;
    // In "cut inside a segment", APP1 declares 0x40 = 64 bytes but only four follow. The IDAT cut
    // keeps 9 of 16 bytes (length, type, one data byte). The GIF cut keeps the 10-byte descriptor
    // plus the code-size and block-length bytes, but none of the block's data. The thumbnail case
    // shows that an FF D9 inside a segment's payload does not end the file.
    const Case cases[] = {
        {"whole JPEG", wholeJpeg, false},
        {"JPEG with a video after its end", wholeJpeg + "ftypmp42 and more", false},
        {"JPEG cut inside the scan", jpegHead + jpegScan, true},
        {"JPEG cut after a stuffed 0xFF", jpegHead + "\x12\xFF"s, true},
        {"JPEG cut inside a segment", "\xFF\xD8\xFF\xE1\x00\x40" "Exif"s, true},
        {"JPEG whose only end marker is its thumbnail's", "\xFF\xD8\xFF\xE1\x00\x08" "Ex\xFF\xD9\x00\x00"s, true},
        {"JPEG of nothing but its start", "\xFF\xD8\xFF"s, true},
        {"whole PNG", pngSignature + pngChunk("IHDR", "1234") + pngChunk("IDAT", "zz") + pngChunk("IEND", ""), false},
        {"PNG without IEND", pngSignature + pngChunk("IHDR", "1234") + pngChunk("IDAT", "zz"), true},
        {"PNG cut inside IDAT", pngSignature + pngChunk("IHDR", "1234") + pngChunk("IDAT", "zzzz").substr(0, 9), true},
        {"whole GIF", gifHead + gifExtension + gifImage + ";", false},
        {"GIF without its trailer", gifHead + gifExtension + gifImage, true},
        {"GIF cut inside the image data", gifHead + gifImage.substr(0, 12), true},
        {"whole WebP", webp(12, 8), false},
        {"WebP shorter than it says", webp(4000, 8), true},
        {"BMP (no end to look for)", "BM" + std::string(60, '\0'), false},
        {"not an image", "<html>404</html>", false},
    };
    // The name streamed after the check tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(isCutShort(c.data), c.cutShort) << c.name;
}

} // namespace
} // namespace pelimo
