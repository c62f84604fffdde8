#pragma once

#include "core/images/ImageCodec.h"

namespace pelimo {

// ImageCodec over Qt's image readers and writers (the JPEG, PNG, GIF, WebP, TIFF, BMP plugins;
// HEIC only where a Qt plugin for it is installed). Orientation tags are applied, large images
// are decoded at reduced size where the format allows, and no image may need more memory than
// the allocation limit.
class QtImageCodec final : public ImageCodec
{
public:
    static constexpr int defaultAllocationLimitMiB = 256;

    // Qt keeps one allocation limit for the whole process; constructing a codec sets it.
    explicit QtImageCodec(int allocationLimitMiB = defaultAllocationLimitMiB);

    std::optional<std::string> makeJPEGThumbnail(std::string_view data, int maxPixel, double quality) const override;
    std::optional<PixelSize> imageSize(std::string_view data) const override;

    // Whether an installed plugin reads HEIC/HEIF photos.
    static bool canReadHeic();
};

} // namespace pelimo
