#include "app/menubar/MenubarBell.h"

#include "app/style/SymbolIcons.h"
#include "app/style/Palette.h"

#include <QPainter>

namespace pelimo::MenubarBell {

namespace {

constexpr int pointSize = 15;
constexpr qreal scale = 2.0;

} // namespace

QColor colour(MenubarBellLabel::Colour colour)
{
    switch (colour) {
    case MenubarBellLabel::Colour::white:
        return Qt::white;
    case MenubarBellLabel::Colour::peach:
        return QColor::fromRgbF(1.0f, 0.72f, 0.6f);
    case MenubarBellLabel::Colour::accent:
        return Palette::accent();
    }
    return Qt::white;
}

QImage renderImage(const MenubarBellLabel& label)
{
    const int side = int(pointSize * scale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(scale);
    QPainter painter(&image);
    SymbolIcons::paint(painter, QRectF(0, 0, pointSize, pointSize), label.symbolName(), colour(label.badgeColour()),
                       colour(label.bellColour()));
    return image;
}

QIcon icon(const MenubarBellLabel& label, const QColor& plainColour)
{
    if (label.isPlain()) {
        QIcon plain;
        for (int size : {16, 22, 32})
            plain.addPixmap(SymbolIcons::pixmap("bell.fill", size, plainColour));
        return plain;
    }
    return QIcon(QPixmap::fromImage(renderImage(label)));
}

} // namespace pelimo::MenubarBell
