/*
 * Scales a size down so that its longer side fits a limit.
 */
#include "core/images/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace pelimo {

PixelSize fitWithin(PixelSize size, int maxPixel)
{
    const int longer = std::max(size.width, size.height);
    if (longer <= maxPixel || longer <= 0 || maxPixel <= 0)
        return size;
    // For example, 4000×3000 with a limit of 1024 gives a scale of 0.256, so the result is
    // 1024×768.
    const double scale = static_cast<double>(maxPixel) / longer;
    auto side = [&](int length) { return std::max(1, static_cast<int>(std::lround(length * scale))); };
    return {side(size.width), side(size.height)};
}

} // namespace pelimo
