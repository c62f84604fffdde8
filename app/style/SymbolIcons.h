#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <string_view>

class QPainter;

namespace pelimo {

// The interface's symbols by the names the screens use ("bell.fill", "trash", "sidebar.left"),
// drawn from bundled SVGs. A "badge" symbol is its base symbol with a dot at the top right, the
// dot in the primary colour and the symbol in the secondary one (so "bell.badge.fill" can show an
// accent dot on a white bell).
namespace SymbolIcons {

// The resource path of a symbol's SVG (":/icons/....svg"); empty for a name the table lacks.
QString resourcePath(std::string_view symbol);
bool hasBadge(std::string_view symbol);

// The symbol tinted with `color`, `size` logical pixels square at the device pixel ratio `dpr`;
// cached per name, size, colour and ratio. A null pixmap for an unknown name.
QPixmap pixmap(std::string_view symbol, int size, const QColor& color, qreal dpr = 1.0);

// The symbol tinted with `color` at the sizes menus and buttons use.
QIcon icon(std::string_view symbol, const QColor& color);

// Draws the symbol centred in `rect`; a badge symbol's dot in `primary`, the rest in `secondary`
// (both `primary` when `secondary` is invalid).
void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& primary,
           const QColor& secondary = QColor());

} // namespace SymbolIcons

} // namespace pelimo
