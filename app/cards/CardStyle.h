#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace pelimo::CardStyle {

// The application font at `size` logical pixels and a weight.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);

// The hierarchical text styles over the palette's text colour.
QColor secondary(const QPalette& palette);
QColor separator(const QPalette& palette);
// The background of cards, fields and bubbles.
QColor cardBackground(const QPalette& palette);
QColor controlBackground(const QPalette& palette);

// A colour with its alpha multiplied.
QColor withOpacity(QColor color, qreal opacity);

} // namespace pelimo::CardStyle
