#pragma once

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRectF>
#include <QString>

#include <functional>
#include <string_view>
#include <vector>

class QAbstractButton;
class QPainter;

namespace pelimo {

// The interface's symbols by the names the screens use ("bell.fill", "trash", "sidebar.left"),
// drawn from bundled SVGs. A "badge" symbol is its base symbol with a dot at the top right, the
// dot in the primary colour and the symbol in the secondary one (so "bell.badge.fill" can show an
// accent dot on a white bell).
namespace SymbolIcons {

// Every symbol name the table knows.
std::vector<std::string_view> names();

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

// How a symbol takes its colour from the palette of the widget that shows it.
using Tint = std::function<QColor(const QPalette&)>;

// A palette role's colour.
Tint role(QPalette::ColorRole role);

// Gives the button the symbol tinted from the button's own palette, and tints it again whenever
// that palette changes (a theme switch), so a symbol never keeps the old theme's colour. With
// `checkedTint` a checked button shows the symbol in that colour. Binding again replaces the
// symbol and its tints.
void bind(QAbstractButton* button, std::string_view symbol, Tint tint, Tint checkedTint = {});

// The symbol a button was last bound to; empty when it was never bound.
std::string boundSymbol(const QAbstractButton* button);

} // namespace SymbolIcons

} // namespace pelimo
