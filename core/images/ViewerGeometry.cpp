/*
 * Zoom and window-size arithmetic for the image viewer. Scales are clamped to the ViewerZoom
 * range, and zoom steps multiply or divide by stepFactor. The window is sized from the image and
 * the visible screen area.
 */
#include "core/images/ViewerGeometry.h"

#include <algorithm>
#include <cmath>

namespace pelimo {

namespace ViewerZoom {

double fitScale(std::optional<PointSize> image, PointSize viewport)
{
    // A missing or non-positive size leaves the scale at 1 instead of dividing by zero.
    if (!image || image->width <= 0 || image->height <= 0 || viewport.width <= 0 || viewport.height <= 0)
        return 1.0;
    return std::min(viewport.width / image->width, viewport.height / image->height);
}

double clamp(double scale)
{
    if (scale <= minScale)
        return minScale;
    if (scale > maxScale)
        return maxScale;
    return scale;
}

double zoomedIn(double current)
{
    return clamp(current * stepFactor);
}

double zoomedOut(double current)
{
    return clamp(current / stepFactor);
}

double pinched(double current, double magnification)
{
    // Halves the effect of a pinch: a magnification of 1.2 gives a factor of 1.1, and 0.8 gives
    // 0.9.
    return clamp(current * (1 + (magnification - 1) * 0.5));
}

bool canZoomIn(double current)
{
    return current < maxScale;
}

bool canZoomOut(double current)
{
    return current > minScale;
}

bool isActualSize(double current)
{
    // The tolerance absorbs floating-point drift when steps come back to 1.
    return std::abs(current - 1.0) < 0.001;
}

long percent(double scale)
{
    return std::lround(scale * 100);
}

} // namespace ViewerZoom

PointSize viewerWindowSize(PointSize image, std::optional<PointSize> screenVisibleArea)
{
    constexpr double minWidth = 480;
    constexpr double minHeight = 320;
    const PointSize budget = screenVisibleArea
        ? PointSize{screenVisibleArea->width * 0.7, screenVisibleArea->height * 0.7}
        : PointSize{896, 560};
    if (image.width <= 0 || image.height <= 0)
        return {minWidth, minHeight};
    // For example, a 2000×1000 image on a 1440×900 area has a budget of 1008×630 and a scale of
    // 0.504, giving a 1008×504 window.
    const double scale = std::min(budget.width / image.width, budget.height / image.height);
    if (scale < 1)
        return {std::max(image.width * scale, minWidth), std::max(image.height * scale, minHeight)};
    // An image inside the budget keeps its natural size and is never enlarged, but the window is
    // at least 480×320.
    return {std::max(image.width, minWidth), std::max(image.height, minHeight)};
}

std::string viewerSubtitleSuffix(std::size_t index, std::size_t count, double scale)
{
    std::string suffix;
    // The position appears only for two or more images, as in " · 2/3 · 150%".
    if (count >= 2)
        suffix += " · " + std::to_string(index + 1) + "/" + std::to_string(count);
    suffix += " · " + std::to_string(ViewerZoom::percent(scale)) + "%";
    return suffix;
}

} // namespace pelimo
