/*
 * Turns the screens' symbol names into tinted pixmaps and icons. A fixed table maps each name to a
 * bundled SVG resource. The SVG is rendered at the requested size and pixel ratio, then recoloured
 * with a single colour. Names missing from the table produce a null pixmap.
 */
#include "app/cards/CardIcons.h"

#include <QPainter>
#include <QSvgRenderer>


namespace pelimo::CardIcons {

namespace {

struct Symbol {
    std::string_view name;
    const char* file;
};

// Several names may share one file, as "bell.fill" and "bell.badge.fill" do.
constexpr Symbol symbols[] = {
    {"checkmark", "check-lg"},
    {"checkmark.circle.fill", "check-circle-fill"},
    {"clock", "clock"},
    {"chevron.up", "chevron-up"},
    {"chevron.down", "chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.right", "chevron-right"},
    {"doc.on.doc", "files"},
    {"calendar.badge.plus", "calendar-plus"},
    {"checklist", "list-check"},
    {"trash", "trash"},
    {"bell.fill", "bell-fill"},
    {"bell.badge.fill", "bell-fill"},
    {"bubble.left.fill", "chat-left-fill"},
    {"minus.magnifyingglass", "zoom-out"},
    {"plus.magnifyingglass", "zoom-in"},
    {"arrow.down.forward.and.arrow.up.backward", "arrows-angle-contract"},
    {"1.magnifyingglass", "1-square"},
    {"square.and.arrow.down", "download"},
};

QString resourcePath(std::string_view symbol)
{
    // Linear scan; the first matching name wins. An unknown name gives an empty path.
    for (const auto& [name, file] : symbols) {
        if (name == symbol)
            return QStringLiteral(":/cards/%1.svg").arg(QLatin1String(file));
    }
    return {};
}

} // namespace

QPixmap pixmap(std::string_view symbol, int size, const QColor& color, qreal dpr)
{
    const QString path = resourcePath(symbol);
    // An unknown symbol or a non-positive size yields a null pixmap.
    if (path.isEmpty() || size <= 0)
        return {};
    QSvgRenderer renderer(path);
    // Device pixels are the logical size times the ratio: 16 at 2.0 gives 32×32.
    QPixmap result(QSize(size, size) * dpr);
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        renderer.render(&painter);
        // SourceIn keeps only the drawn shape's alpha and replaces its colour, which tints the
        // whole glyph. The painter's scope ends before the pixmap is touched again.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    // With the ratio set, the pixmap lays out at its logical size, e.g. 16 for the 32-pixel
    // example.
    result.setDevicePixelRatio(dpr);
    return result;
}

QIcon icon(std::string_view symbol, const QColor& color)
{
    QIcon result;
    // Three sizes at ratio 1, so the icon can pick the nearest size for its display.
    for (int size : {16, 24, 32})
        result.addPixmap(pixmap(symbol, size, color));
    return result;
}

} // namespace pelimo::CardIcons
