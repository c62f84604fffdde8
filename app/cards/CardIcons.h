#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace pelimo::CardIcons {

// The symbols the cards and the image viewer draw, by the names the screens use ("checkmark",
// "clock", "chevron.left", "doc.on.doc" ...), from the bundled bootstrap-icons SVGs, tinted.
// A null pixmap for a name the table lacks.
QPixmap pixmap(std::string_view symbol, int size, const QColor& color, qreal dpr = 1.0);
QIcon icon(std::string_view symbol, const QColor& color);

} // namespace pelimo::CardIcons
