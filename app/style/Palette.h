#pragma once

#include <QColor>

namespace pelimo {

// The five brand colours. They are the same in light and dark appearance; everything else in the
// interface uses the style's own palette roles.
namespace Palette {

const QColor& accent();     // tint of prominent buttons, count badges, highlights
const QColor& accentDeep(); // second stop of the avatar placeholder gradient, the pairing code
const QColor& ink();        // text and symbols drawn on accent fills
const QColor& success();    // completed states
const QColor& warning();    // warning marks

// `color` with its opacity set to `alpha` (0 to 1).
inline QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace Palette

} // namespace pelimo
