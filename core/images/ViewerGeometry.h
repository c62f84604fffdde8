#pragma once

#include <optional>
#include <string>

namespace pelimo {

// A size in points (device-independent pixels).
struct PointSize {
    double width = 0;
    double height = 0;

    friend bool operator==(const PointSize&, const PointSize&) = default;
};

// The zoom rules of the image viewer. A scale of 1 is actual size; the user's zoom stays within
// 0.1 and 8, one step is a factor of 1.25.
namespace ViewerZoom {

inline constexpr double minScale = 0.1;
inline constexpr double maxScale = 8.0;
inline constexpr double stepFactor = 1.25;

// The scale at which the image fills the viewport without cropping; not capped at 1, so a small
// image is enlarged. 1 without an image or when either size has no area.
double fitScale(std::optional<PointSize> image, PointSize viewport);

// 0.1 for anything at or below 0.1, 8 above 8, else the value.
double clamp(double scale);

double zoomedIn(double current);
double zoomedOut(double current);
// One change event of a pinch: `magnification` is cumulative since the gesture began, and the
// result becomes the current scale for the next event, so events compound at half strength.
double pinched(double current, double magnification);

bool canZoomIn(double current);  // below 8
bool canZoomOut(double current); // above 0.1
bool isActualSize(double current); // within 0.001 of 1

// The scale as a whole percentage, halves rounded away from zero: 0.855 gives 86.
long percent(double scale);

} // namespace ViewerZoom

// The content size of a viewer window for its first image: the image at actual size when it
// fits 70 % of the screen's visible area, else scaled down to fit it; never narrower than 480
// or lower than 320. Without a screen, 896 by 560 stands for 70 % of one.
PointSize viewerWindowSize(PointSize image, std::optional<PointSize> screenVisibleArea);

// What follows the date in the viewer's subtitle: " · <position>/<count>" when there are at least
// two images to step through, then " · <percent>%". Position is index + 1.
std::string viewerSubtitleSuffix(std::size_t index, std::size_t count, double scale);

} // namespace pelimo
