/*
 * Paints the feed's rows and reports their sizes, with one branch per row kind: day headers, a
 * plain one-line thread card, the load-more button and the empty text. Heights are fixed per kind,
 * except that once a card-row height callback is set, card rows take its height and are left
 * unpainted for the card widgets to draw. Hover and highlight come from the view's ViewState, read
 * on every paint. The static rectangle helpers derive the card, delete-button and load-more
 * geometry from a row rectangle, so hit tests agree with what is painted.
 */
#include "app/inbox/FeedDelegate.h"

#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Palette.h"
#include "core/calendar/Localized.h"
#include "core/inbox/KindIcon.h"
#include "core/model/DateFormatterCache.h"

#include <QApplication>
#include <QWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

namespace pelimo {

namespace {

// Fixed heights of the painted kinds; sizeHint returns them whatever the row width.
constexpr int headerHeight = 30;
constexpr int loadMoreHeight = 44;
constexpr int emptyHeight = 80;

// The secondaryFaded tint is the secondary colour at half its alpha, so an opaque secondary ends
// up at alpha 0.5.
QColor tintColour(KindIcon::Tint tint, const QPalette& palette)
{
    switch (tint) {
    case KindIcon::Tint::accent:
        return Palette::accent();
    case KindIcon::Tint::success:
        return Palette::success();
    case KindIcon::Tint::secondary:
        return InboxPainting::secondary(palette);
    case KindIcon::Tint::secondaryFaded: {
        QColor faded = InboxPainting::secondary(palette);
        faded.setAlphaF(faded.alphaF() * 0.5);
        return faded;
    }
    }
    // Reached only for a tint value outside the enumerators, which then falls back to the
    // secondary colour.
    return InboxPainting::secondary(palette);
}

// The time of day of a message, in the user's zone and locale, through the shared formatter cache.
QString timeText(Timestamp t)
{
    // The calendar is made once, on the first call, with the default locale of that moment. If
    // creating it fails it stays null, and every later call returns empty text.
    static const std::unique_ptr<icu::Calendar> calendar = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::Calendar>(icu::Calendar::createInstance(icu::Locale::getDefault(), status));
    }();
    if (!calendar)
        return {};
    return QString::fromStdString(DateFormatterCache::format(t, "time", *calendar, icu::Locale::getDefault()));
}

// The first line of a text, without leading white space.
QString firstLine(const std::string& text)
{
    // The whole text is trimmed before the newline is looked for, so leading blank lines are
    // skipped: "\n  Hello\nWorld" trims to "Hello\nWorld", the newline is at 5, and the result is
    // "Hello".
    QString line = QString::fromStdString(text).trimmed();
    const qsizetype end = line.indexOf(QLatin1Char('\n'));
    return end < 0 ? line : line.left(end).trimmed();
}

} // namespace

FeedDelegate::FeedDelegate(const ViewState* state, QObject* parent)
    : QStyledItemDelegate(parent)
    , state_(state)
{
}

QSize FeedDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = FeedRow::Kind(index.data(FeedModel::KindRole).toInt());
    // Before the row has a width, 400 is used, so the card-height callback always gets a positive
    // width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 400;
    switch (kind) {
    case FeedRow::Kind::dayHeader:
        return {width, headerHeight};
    case FeedRow::Kind::card:
        // Without the callback a card row is the fixed card (72) plus the spacing below it (12),
        // which makes 84.
        if (cardRowHeight_)
            return {width, cardRowHeight_(index, width)};
        return {width, cardHeight + entrySpacing};
    case FeedRow::Kind::loadMore:
        return {width, loadMoreHeight};
    case FeedRow::Kind::emptyText:
        return {width, emptyHeight};
    }
    // Reached only for a kind value outside the enumerators.
    return {width, cardHeight};
}

QRect FeedDelegate::cardRect(const QRect& rowRect)
{
    // The card is inset 16 on each side, starts at the row's top and is 72 tall: row (0,0,400,84)
    // gives (16,0,368,72), and the row's last 12 pixels are the spacing.
    return QRect(rowRect.left() + horizontalMargin, rowRect.top(), rowRect.width() - 2 * horizontalMargin, cardHeight);
}

QRect FeedDelegate::deleteButtonRect(const QRect& rowRect)
{
    const QRect card = cardRect(rowRect);
    // A 24×24 square kept 12 from the card's right edge and 10 from its bottom: for the card
    // above, right() is 383 and bottom() is 71, giving (347,37,24,24).
    return QRect(card.right() - 12 - 24, card.bottom() - 10 - 24, 24, 24);
}

QRect FeedDelegate::loadMoreButtonRect(const QRect& rowRect)
{
    const int width = 96;
    // A 96×28 button 8 below the row's top; inside the 44-pixel row this leaves 8 below it.
    return QRect(rowRect.left() + horizontalMargin, rowRect.top() + 4 + 4, width, 28);
}

void FeedDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // An index from another model paints nothing.
    const auto* model = qobject_cast<const FeedModel*>(index.model());
    if (!model)
        return;
    const FeedRow& row = model->row(index.row());
    // The list itself is see-through; the rows take the colours of the screen around it.
    const QPalette palette = option.widget && option.widget->parentWidget() ? option.widget->parentWidget()->palette()
                                                                           : option.palette;
    const QRect rect = option.rect;
    // save() and restore() bracket every pen, brush, font and hint set below, so nothing carries
    // over to the next row painted.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    switch (row.kind) {
    case FeedRow::Kind::dayHeader: {
        QFont font = InboxPainting::font(11, QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        painter->setFont(font);
        painter->setPen(InboxPainting::secondary(palette));
        // The label sits at the bottom of a box inset 4 at the top and 6 at the bottom, which is
        // 20 tall in a 30-pixel header.
        const QRect text(rect.left() + horizontalMargin + 2, rect.top() + 4, rect.width() - 2 * horizontalMargin - 4,
                         rect.height() - 4 - 6);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          QString::fromStdString(row.label));
        break;
    }
    case FeedRow::Kind::card: {
        if (cardRowHeight_)
            break; // a card widget draws this row
        // FeedModel::update gives every card row a card, and this dereference relies on that.
        const ThreadCard& card = *row.card;
        const InboxItem& latest = card.latest();
        const QRect box = cardRect(rect);
        QPainterPath shape;
        // Insetting by half a pixel puts the 1-pixel stroke on pixel centres, so it is not smeared
        // over two pixels.
        shape.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter->fillPath(shape, palette.color(QPalette::Base));
        painter->setPen(QPen(InboxPainting::separator(palette), 1));
        painter->drawPath(shape);

        // Kind symbol.
        const QRectF symbol(box.left() + 14, box.top() + 14, 15, 15);
        SymbolIcons::paint(*painter, symbol, KindIcon::symbolName(latest), tintColour(KindIcon::tint(latest), palette));

        // Time, right-aligned on the first line.
        const QString time = timeText(latest.createdAt);
        painter->setFont(InboxPainting::font(11));
        const int timeWidth = QFontMetrics(painter->font()).horizontalAdvance(time);
        // The time is measured first, so the title can take whatever is left to its left.
        const QRect timeRect(box.right() - 14 - timeWidth, box.top() + 12, timeWidth, 18);
        painter->setPen(InboxPainting::secondary(palette));
        painter->drawText(timeRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, time);

        // The title ends 10 before the time. An unread dot, 7 wide, is drawn 8 left of that point,
        // and the title then gives up 14 more.
        int titleRight = timeRect.left() - 10;
        if (card.hasUnread()) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Palette::accent());
            painter->drawEllipse(QRectF(titleRight - 8, timeRect.center().y() - 3, 7, 7));
            titleRight -= 14;
        }

        // Title, or the start of the body when the message has none.
        const QString title = latest.title ? firstLine(*latest.title) : firstLine(latest.body);
        painter->setFont(InboxPainting::font(13, QFont::Bold));
        painter->setPen(palette.color(QPalette::Text));
        // The title starts 38 in, past the symbol. qMax keeps the width from going negative when
        // the time leaves no room on a narrow row.
        const QRect titleRect(box.left() + 38, box.top() + 11, qMax(0, titleRight - box.left() - 38), 20);
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(painter->font()).elidedText(title, Qt::ElideRight, titleRect.width()));

        // One line of the body.
        const bool hovered = state_ && state_->hoveredRow == index.row();
        // While the row is hovered, the body line stops 8 short of the delete button painted over
        // it.
        const int bodyRight = hovered ? deleteButtonRect(rect).left() - 8 : box.right() - 14;
        const QString body = latest.title ? firstLine(latest.body) : QString();
        painter->setFont(InboxPainting::font(12.5));
        painter->setPen(InboxPainting::secondary(palette));
        const QRect bodyRect(box.left() + 38, box.top() + 37, qMax(0, bodyRight - box.left() - 38), 20);
        if (!body.isEmpty())
            painter->drawText(bodyRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                              QFontMetrics(painter->font()).elidedText(body, Qt::ElideRight, bodyRect.width()));

        if (hovered)
            SymbolIcons::paint(*painter, QRectF(deleteButtonRect(rect)).adjusted(5, 5, -5, -5), "trash",
                               InboxPainting::secondary(palette));

        // The outline of an opened message.
        if (state_ && state_->highlightId && state_->highlightStrength > 0) {
            bool holds = false;
            // Every turn of the thread is checked, so an older message that is highlighted still
            // outlines its thread's card.
            for (const InboxItem& turn : card.turns)
                holds = holds || turn.messageId == *state_->highlightId;
            if (holds) {
                // The stroke grows with the fade (strength 0.4 gives 1.0 pixel) and is inset by
                // half its width, so it stays inside the card's shape.
                const qreal width = 2.5 * state_->highlightStrength;
                QPainterPath outline;
                outline.addRoundedRect(QRectF(box).adjusted(width / 2, width / 2, -width / 2, -width / 2), 14, 14);
                painter->setBrush(Qt::NoBrush);
                painter->setPen(QPen(Palette::accent(), width));
                painter->drawPath(outline);
            }
        }
        break;
    }
    case FeedRow::Kind::loadMore: {
        const QRect button = loadMoreButtonRect(rect);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const bool hovered = state_ && state_->hoveredRow == index.row();
        // A hovered button is filled with Midlight instead of Button.
        painter->fillPath(shape, hovered ? palette.color(QPalette::Midlight) : palette.color(QPalette::Button));
        painter->setPen(QPen(InboxPainting::separator(palette), 1));
        painter->drawPath(shape);
        painter->setFont(InboxPainting::font(13));
        painter->setPen(palette.color(QPalette::ButtonText));
        painter->drawText(button, Qt::AlignCenter, QString::fromStdString(localized("더 보기")));
        break;
    }
    case FeedRow::Kind::emptyText: {
        painter->setFont(InboxPainting::font(13));
        painter->setPen(InboxPainting::secondary(palette));
        // The empty text is centred 40 below the row's top, inside the side margins.
        painter->drawText(rect.adjusted(horizontalMargin, 40, -horizontalMargin, 0), Qt::AlignHCenter | Qt::AlignTop,
                          QString::fromStdString(localized("받은 알림이 없습니다.")));
        break;
    }
    }
    painter->restore();
}

} // namespace pelimo
