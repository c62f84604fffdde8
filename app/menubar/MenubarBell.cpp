#include "app/menubar/MenubarBell.h"

#include "app/inbox/InboxOverview.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDayOccurrences.h"
#include "core/todo/TodoSections.h"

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

MenubarBellLabel labelFor(const InboxOverview& overview, Timestamp now)
{
    const Calendar calendar = Calendar::system();
    return MenubarBellLabel::make(overview.unreadTotal(), overview.operatorUnseenTotal(),
                                  DDayCalc::todayCount(overview.ddays(), now, calendar),
                                  TodoCalc::overdueCount(overview.todos(), now, calendar));
}

QColor outlineFor(const QColor& colour)
{
    return colour.lightnessF() < 0.5 ? QColor(0xf5, 0xf5, 0xf4) : QColor(0x1d, 0x1d, 0x1f);
}

QIcon icon(const MenubarBellLabel& label, const QColor& plainColour)
{
    // Each tray size drawn for itself, so that the badge dot stays a dot at 16 pixels, and the
    // double sizes for scaled screens, where an enlarged small bell would blur. The panel's colour is
    // not known for sure (a tray host may say nothing, or give a palette that does not match the
    // panel), so the bell carries an outline (one pixel, two at double size) in the opposite
    // lightness of its own colour: it reads on a light and a dark panel alike.
    const QColor body = label.isPlain() ? plainColour : colour(label.bellColour());
    const QColor badge = label.isPlain() ? plainColour : colour(label.badgeColour());
    const std::string symbol = label.isPlain() ? std::string("bell.fill") : label.symbolName();
    const QColor outline = outlineFor(body);
    QIcon result;
    for (int size : {16, 22, 24, 32, 44, 48, 64}) {
        const int unit = size >= 44 ? 2 : 1;
        const QRectF inside(unit, unit, size - 2 * unit, size - 2 * unit);
        QPixmap shape(size, size);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            SymbolIcons::paint(painter, inside, symbol, outline, outline);
        }
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int dx = -unit; dx <= unit; ++dx)
            for (int dy = -unit; dy <= unit; ++dy)
                if (dx != 0 || dy != 0)
                    painter.drawPixmap(dx, dy, shape);
        SymbolIcons::paint(painter, inside, symbol, badge, body);
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace pelimo::MenubarBell
