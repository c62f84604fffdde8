/*
 * Derives the cards' fonts and colours from the application font and the widget palette.
 * Secondary, separator and divider colours are the palette's text colour at reduced alpha. The
 * label factories fix plain text, the card font and a palette text colour on each new widget.
 */
#include "app/cards/CardStyle.h"

#include "app/cards/WrappedText.h"

#include <QApplication>
#include <QLabel>

namespace pelimo::CardStyle {

QFont font(qreal size, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // Pixel sizes are rounded, so 12.5 becomes 13 and 10.5 becomes 11.
    f.setPixelSize(qRound(size));
    f.setWeight(weight);
    return f;
}

QColor withOpacity(QColor color, qreal opacity)
{
    // Multiplies rather than sets alpha: an opaque colour at 0.6 becomes 0.6, while a
    // half-transparent one becomes 0.3.
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

QColor secondary(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), 0.6);
}

QColor separator(const QPalette& palette)
{
    return withOpacity(palette.color(QPalette::WindowText), 0.15);
}

QColor divider(const QPalette& palette)
{
    // A window lightness below 128 (of 255) counts as dark and doubles the divider's alpha from
    // 0.15 to 0.32.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return withOpacity(palette.color(QPalette::WindowText), dark ? 0.32 : 0.15);
}

QColor cardBackground(const QPalette& palette)
{
    return palette.color(QPalette::AlternateBase);
}

QColor controlBackground(const QPalette& palette)
{
    return palette.color(QPalette::Base);
}

QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent,
                   bool wordWrap)
{
    auto* label = new QLabel(parent);
    // The format is fixed before the text is set, so the text is never treated as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(wordWrap);
    label->setFont(font(size, weight));
    QPalette pal = label->palette();
    // The colour goes through the palette's WindowText role rather than a style sheet.
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

WrappedText* wrappedText(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* block = new WrappedText(text, parent);
    block->setFont(font(size, weight));
    QPalette pal = block->palette();
    pal.setColor(QPalette::WindowText, color);
    block->setPalette(pal);
    return block;
}

} // namespace pelimo::CardStyle
