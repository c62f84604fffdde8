#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPainter;
class QWidget;

namespace pelimo {

class AvatarImages;

// Drawing shared by the inbox screens and the menu-bar window: the platform-style text colours,
// fonts by size, the channel avatar and the count capsule. Text is always drawn as plain text.
namespace InboxPainting {

// The hierarchical text styles over the palette's text colour (primary is the text colour itself).
QColor secondary(const QPalette& palette);
QColor tertiary(const QPalette& palette);
QColor quaternary(const QPalette& palette);
QColor separator(const QPalette& palette);

// A label whose text is in the secondary style, in either theme.
void makeSecondary(QLabel* label);
// A line in the separator colour, in either theme.
void makeSeparator(QWidget* line);

// The application font at `size` logical pixels (the sizes the screens are designed in).
QFont font(qreal size, QFont::Weight weight = QFont::Normal);

// A channel's square avatar in `rect`: its picture when the icon gives one (filling the square,
// the overflow cut off), else the letter tile (warm gradient with a white letter, or grey when
// `light`). Corners are rounded to a quarter of the side.
void paintAvatar(QPainter& painter, const QRectF& rect, const std::string& name, const std::optional<std::string>& icon,
                 bool light, AvatarImages* images);

// The count capsule: at least 20 by 20, 6 of padding left and right, "99+" from 100 on.
QSizeF badgeSize(std::int64_t count);
void paintBadge(QPainter& painter, const QRectF& rect, std::int64_t count);

} // namespace InboxPainting

} // namespace pelimo
