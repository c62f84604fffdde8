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

QIcon icon(const MenubarBellLabel& label, const QColor& plainColour)
{
    // Each tray size drawn for itself, so that the badge dot stays a dot at 16 pixels.
    QIcon result;
    for (int size : {16, 22, 24, 32}) {
        if (label.isPlain()) {
            result.addPixmap(SymbolIcons::pixmap("bell.fill", size, plainColour));
            continue;
        }
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        SymbolIcons::paint(painter, QRectF(0, 0, size, size), label.symbolName(), colour(label.badgeColour()),
                           colour(label.bellColour()));
        painter.end();
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace pelimo::MenubarBell
