#include "app/style/Palette.h"

namespace pelimo::Palette {

// Function-local statics: created once on first use, safely even when first uses race.
const QColor& accent()
{
    static const QColor colour = QColor::fromRgbF(1.0f, 0.5f, 0.35f);
    return colour;
}

const QColor& accentDeep()
{
    static const QColor colour = QColor::fromRgbF(0.88f, 0.33f, 0.18f);
    return colour;
}

const QColor& ink()
{
    static const QColor colour = QColor::fromRgbF(0.16f, 0.07f, 0.04f);
    return colour;
}

const QColor& success()
{
    static const QColor colour = QColor::fromRgbF(0.2f, 0.78f, 0.35f);
    return colour;
}

const QColor& warning()
{
    static const QColor colour = QColor::fromRgbF(0.92f, 0.7f, 0.03f);
    return colour;
}

} // namespace pelimo::Palette
