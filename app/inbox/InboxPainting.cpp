/*
 * Shared drawing helpers for the inbox views. Text tones are the palette's text colour with
 * reduced alpha. Labels and lines re-read the application palette through Theme::follow, so they
 * keep their tone across theme changes. The avatar draws the icon's image when AvatarImages yields
 * one, else a lettered tile. The badge's measuring and painting use the same 11-pixel bold font
 * and the same CountBadge text, so the measured size fits the painted capsule.
 */
#include "app/inbox/InboxPainting.h"

#include "app/inbox/AvatarImages.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"
#include "core/inbox/AvatarSource.h"
#include "core/inbox/CountBadge.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace pelimo::InboxPainting {

namespace {

// Multiplies rather than replaces the alpha: an opaque colour at 0.6 gets alpha 0.6, and one
// already at 0.5 gets 0.3.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// Writes the palette only when the role's colour actually differs, so a repeated theme callback
// leaves the widget untouched.
void setRole(QWidget* widget, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = widget->palette();
    if (palette.color(role) == colour)
        return;
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

} // namespace

void makeSecondary(QLabel* label)
{
    // The lambda reads QApplication::palette() each time it runs, so the label takes the secondary
    // tone of whatever palette is current.
    Theme::follow(label, [label] { setRole(label, QPalette::WindowText, secondary(QApplication::palette())); });
}

void makeSeparator(QWidget* line)
{
    Theme::follow(line, [line] { setRole(line, QPalette::WindowText, separator(QApplication::palette())); });
}

QColor secondary(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.6);
}

QColor tertiary(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.35);
}

QColor quaternary(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.16);
}

QColor separator(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.12);
}

QFont font(qreal size, QFont::Weight weight)
{
    QFont f = QApplication::font();
    // Pixel sizes must be positive: 11.5 rounds to 12, and anything below 0.5 rounds to 0 and is
    // raised to 1.
    f.setPixelSize(qMax(1, qRound(size)));
    f.setWeight(weight);
    return f;
}

void paintAvatar(QPainter& painter, const QRectF& rect, const std::string& name, const std::optional<std::string>& icon,
                 bool light, AvatarImages* images)
{
    // The avatar is the largest centred square in `rect`: a 40 by 30 rect gives a 30-pixel square
    // with 5 pixels left empty on each side.
    const qreal side = qMin(rect.width(), rect.height());
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    const qreal radius = Avatar::cornerRadius(side);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(square, radius, radius);

    const QImage picture = images ? images->image(icon) : QImage();
    // The image path returns early, so it needs its own restore to balance the save above.
    if (!picture.isNull()) {
        painter.setClipPath(clip);
        // Fill the square, keeping the aspect ratio: the middle shows, the overflow is cut off.
        const QSizeF fitted = QSizeF(picture.size()).scaled(square.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(square.center().x() - fitted.width() / 2, square.center().y() - fitted.height() / 2,
                            fitted.width(), fitted.height());
        painter.drawImage(target, picture);
        painter.restore();
        return;
    }

    if (light) {
        // The grey tile is tertiary at a further 0.55, about 0.19 alpha over an opaque text
        // colour.
        painter.fillPath(clip, withAlpha(tertiary(QApplication::palette()), 0.55));
    } else {
        QLinearGradient gradient(square.topLeft(), square.bottomRight());
        gradient.setColorAt(0, Palette::accent());
        gradient.setColorAt(1, Palette::accentDeep());
        painter.fillPath(clip, gradient);
    }
    const QString letter = QString::fromStdString(Avatar::letter(name));
    // A name with no letter leaves just the coloured tile.
    if (!letter.isEmpty()) {
        painter.setFont(font(Avatar::letterPointSize(side), QFont::Bold));
        painter.setPen(light ? withAlpha(QApplication::palette().color(QPalette::WindowText), 0.65) : QColor(Qt::white));
        painter.drawText(square, Qt::AlignCenter, letter);
    }
    painter.restore();
}

QSizeF badgeSize(std::int64_t count)
{
    const QFontMetricsF metrics(font(11, QFont::Bold));
    // The 12 is the 6-pixel padding on each side; a text narrower than 8 pixels still gets the
    // 20-pixel minimum width.
    const qreal width = metrics.horizontalAdvance(QString::fromStdString(CountBadge::text(count))) + 12;
    return {qMax<qreal>(20, width), 20};
}

void paintBadge(QPainter& painter, const QRectF& rect, std::int64_t count)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::accent());
    // Half the height as the corner radius gives fully round ends, a circle when the width is at
    // its 20-pixel minimum.
    const qreal radius = rect.height() / 2;
    painter.drawRoundedRect(rect, radius, radius);
    painter.setFont(font(11, QFont::Bold));
    painter.setPen(Palette::ink());
    painter.drawText(rect, Qt::AlignCenter, QString::fromStdString(CountBadge::text(count)));
    painter.restore();
}

} // namespace pelimo::InboxPainting
