/*
 * Draws one answer choice as a rounded clickable chip. Its size comes from padding, an optional
 * checkmark slot and the text measured with the same wrapping flags the paint uses. sizeHint gives
 * the one-line width, minimumSizeHint lets the text wrap down to nothing, and heightForWidth
 * supplies the wrapped height, so a layout can narrow the chip. paintEvent draws the fill or the
 * outline, centres mark and text inside the padding, and adds a focus ring when FocusRing allows.
 */
#include "app/cards/ChoicePill.h"

#include "app/style/SymbolIcons.h"
#include "app/cards/CardStyle.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"

#include <QPainter>
#include <QPainterPath>

namespace pelimo {

namespace {

// Measuring and drawing share these flags, so the measured wrapped height matches what is painted.
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;
constexpr int markGap = 4;

} // namespace

ChoicePill::ChoicePill(const QString& choice, bool selected, bool mini, QWidget* parent)
    : QAbstractButton(parent)
    , selected_(selected)
    , mini_(mini)
{
    setText(choice);
    setFont(CardStyle::font(mini ? 10.5 : 12.5, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Fixed in both directions: the chip keeps its hint unless a height-for-width layout narrows
    // it.
    setSizePolicy(QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed, QSizePolicy::PushButton));
    setAccessibleName(choice);
}

void ChoicePill::setDimmed(qreal opacity)
{
    // Skips the repaint when the opacity is unchanged.
    if (opacity_ == opacity)
        return;
    opacity_ = opacity;
    update();
}

QMargins ChoicePill::padding() const
{
    return mini_ ? QMargins(10, 4, 10, 4) : QMargins(14, 7, 14, 7);
}

int ChoicePill::markWidth() const
{
    // A selected chip reserves mark plus gap: 10+4=14 at full size, 8+4=12 for a mini chip. An
    // unselected chip reserves 0.
    return selected_ ? (mini_ ? 8 : 10) + markGap : 0;
}

QSize ChoicePill::textSize(int maxWidth) const
{
    // Height 100000 acts as unbounded. The width is at least 1, so a negative budget measures in a
    // one-pixel column.
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, std::max(1, maxWidth), 100000), textFlags, text());
    return bounds.size();
}

QSize ChoicePill::sizeHint() const
{
    // For example, a selected full chip with text 60×16 gives (60+14+28)×(16+14) = 102×30.
    const QSize natural = fontMetrics().size(Qt::TextSingleLine, text());
    return QSize(natural.width() + markWidth(), natural.height()).grownBy(padding());
}

QSize ChoicePill::minimumSizeHint() const
{
    // The minimum width is only padding and mark, so the text may wrap. The height stays one line.
    return QSize(padding().left() + padding().right() + markWidth(), sizeHint().height());
}

int ChoicePill::heightForWidth(int width) const
{
    const QMargins p = padding();
    // Can go negative on a very narrow chip; textSize clamps it to 1.
    const int textWidth = width - p.left() - p.right() - markWidth();
    return textSize(textWidth).height() + p.top() + p.bottom();
}

void ChoicePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Dimming fades the whole chip: fill, outline, mark and text.
    painter.setOpacity(opacity_);

    const qreal radius = mini_ ? 7 : 9;
    // The half-pixel inset puts the 1-pixel outline on whole pixels instead of across two.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(shape, radius, radius);
    QColor textColor = palette().color(QPalette::WindowText);
    if (selected_) {
        painter.fillPath(path, Palette::accent());
        textColor = Palette::ink();
    } else {
        painter.setPen(QPen(Palette::accent(), 1));
        painter.drawPath(path);
    }

    const QRect content = rect().marginsRemoved(padding());
    const QSize label = textSize(content.width() - markWidth());
    const int totalWidth = label.width() + markWidth();
    // Mark and text are centred together as one block in the content area.
    int x = content.x() + (content.width() - totalWidth) / 2;
    if (selected_) {
        const int markSize = mini_ ? 8 : 10;
        const QPixmap mark = SymbolIcons::pixmap("checkmark", markSize, textColor, devicePixelRatioF());
        // The mark is centred vertically on the content, whatever the text's line count.
        painter.drawPixmap(QPoint(x, content.center().y() - markSize / 2), mark);
        x += markWidth();
    }
    painter.setPen(textColor);
    // The text box runs from after the mark to the content's right edge.
    painter.drawText(QRect(x, content.y(), content.right() - x + 1, content.height()), textFlags, text());

    if (FocusRing::shownOn(*this)) {
        // The keyboard focus ring, drawn inside the chip: the accent doubles the outline of an open
        // choice; on the accent fill of the given answer it is drawn in the fill's own text colour.
        QPainterPath ring;
        ring.addRoundedRect(shape.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
        // Full opacity, so the ring stays visible on a dimmed chip.
        painter.setOpacity(1.0);
        painter.strokePath(ring, QPen(selected_ ? Palette::ink() : Palette::accent(), 2));
    }
}

} // namespace pelimo
