#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

struct PixelSize {
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

// The size an image of `size` takes when its longer side is brought down to at most `maxPixel`,
// keeping its aspect ratio; an image that already fits keeps its size (never enlarged). Each side
// is rounded to the nearest pixel and is at least 1.
PixelSize fitWithin(PixelSize size, int maxPixel);

// Decoding and encoding of still images; the desktop layer implements it. Implementations are
// safe to call from several threads at once and never allocate more than their own limit for one
// image, however large the image claims to be.
class ImageCodec {
public:
    // How message images are stored: at most 1,024 pixels on the longer side, JPEG quality 0.7.
    static constexpr int prefetchMaxPixel = 1024;
    static constexpr double prefetchQuality = 0.7;

    virtual ~ImageCodec() = default;

    // Decodes the first image of `data`, turns it upright by its orientation tag, scales it so
    // its longer side is at most `maxPixel` (fitWithin) and encodes it as a baseline JPEG of the
    // given quality (0 to 1). Nothing of the source's metadata (camera data, location, comments)
    // is carried over; transparency is laid over white. Nothing when the data is not an image
    // this codec reads, would exceed the allocation limit, or cannot be encoded.
    virtual std::optional<std::string> makeJPEGThumbnail(std::string_view data, int maxPixel,
                                                         double quality) const = 0;

    // The upright size of the first image (orientation applied), read from its header without
    // decoding the pixels; nothing when the data is not an image this codec reads.
    virtual std::optional<PixelSize> imageSize(std::string_view data) const = 0;
};

} // namespace pelimo
