#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;

namespace pelimo {
class WrappedText;
}

namespace pelimo::CardStyle {

// The application font at `size` logical pixels and a weight.
QFont font(qreal size, QFont::Weight weight = QFont::Normal);

// The hierarchical text styles over the palette's text colour.
QColor secondary(const QPalette& palette);
QColor separator(const QPalette& palette);
// A dividing line inside a card: stronger than the separator on a dark background, where the
// separator's strength is too faint to see.
QColor divider(const QPalette& palette);
// The background of cards, fields and bubbles.
QColor cardBackground(const QPalette& palette);
QColor controlBackground(const QPalette& palette);

// A label that shows `text` as plain text (card texts come from the service and never render as
// rich text) in the card font and `color`.
QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent,
                   bool wordWrap = false);

// A block of wrapped plain text (a message's title, body or bubble) in the card font and `color`.
WrappedText* wrappedText(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent);

// A colour with its alpha multiplied.
QColor withOpacity(QColor color, qreal opacity);

} // namespace pelimo::CardStyle
