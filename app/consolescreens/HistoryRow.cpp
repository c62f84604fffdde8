/*
 * Paints one sent-message row by hand and supplies its thumbnails through a shared cache.
 * HistoryRow draws everything in paintEvent from its item, unseen count and the given now
 * timestamp, asking ThumbnailCache::image for the picture on each paint. A miss starts one
 * background load per address and returns a null image. The cache's ready signal then makes every
 * connected row repaint, and the next image call hits. Hover, focus, key and mouse events only set
 * a flag and repaint, or emit clicked.
 */
#include "app/consolescreens/HistoryRow.h"

#include "app/common/QtText.h"
#include "app/cards/ImageLoader.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/FocusRing.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/console/HistoryPaging.h"
#include "core/consolescreens/ConsoleScreenRules.h"
#include "core/consolescreens/RelativeAge.h"
#include "core/text/Whitespace.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace pelimo {

ThumbnailCache::ThumbnailCache(ImageLoader* loader, QObject* parent)
    : QObject(parent)
    , loader_(loader)
{
}

QImage ThumbnailCache::image(const std::optional<std::string>& address)
{
    // No address, a blank one, or no loader all give a null image without touching the sets.
    if (!address)
        return {};
    const std::string trimmed(trimWhitespaceAndNewlines(*address));
    if (trimmed.empty() || !loader_)
        return {};
    const QString key = QString::fromStdString(trimmed);
    // QCache keeps up to 200 images at the default cost of one each; an evicted address simply
    // loads again on its next request.
    if (auto* hit = images_.object(key))
        return *hit;
    // pending_ stops repeated paints from starting duplicate loads; an address in failed_ returns
    // null from then on without a retry.
    if (pending_.contains(key) || failed_.contains(key))
        return {};
    pending_.insert(key);
    // Everything the coroutine needs is passed as parameters rather than captured, so it is copied
    // into the coroutine frame and outlives this temporary lambda once image() has returned.
    [](QPointer<ThumbnailCache> cache, ImageLoader* loader, std::string address, QString key) -> QCoro::Task<> {
        auto loading = loader->loadAddress(address, 68);
        std::optional<LoadedImage> loaded = co_await loading;
        // The cache may be destroyed while loading; the QPointer then reads null and the result is
        // dropped.
        if (!cache)
            co_return;
        cache->pending_.remove(key);
        if (!loaded || loaded->image.isNull()) {
            cache->failed_.insert(key);
            co_return;
        }
        // QCache takes ownership of the new image. ready is emitted only on success, since a
        // failure leaves the placeholder as it was.
        cache->images_.insert(key, new QImage(std::move(loaded->image)));
        Q_EMIT cache->ready();
    }(this, loader_, trimmed, key);
    // The first call for an address always returns null; the caller gets the picture on a later
    // paint after ready.
    return {};
}

HistoryRow::HistoryRow(ConsoleHistoryItem item, std::int64_t unseen, Timestamp now, ThumbnailCache* thumbnails,
                       QWidget* parent)
    : QWidget(parent)
    , item_(std::move(item))
    , unseen_(unseen)
    , now_(now)
    , thumbnails_(thumbnails)
{
    setObjectName(QStringLiteral("historyRow"));
    ConsoleParts::setRowKey(this, qString(item_.messageId));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The keyboard reaches it as it reaches a button: Tab, then Return or Space opens it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(accessibleText());
    // Every row repaints on any ready signal, not just the one for its own address; the repaint
    // then finds its image in the cache if it was the one loaded.
    if (thumbnails_)
        connect(thumbnails_, &ThumbnailCache::ready, this, qOverload<>(&QWidget::update));
}

QSize HistoryRow::sizeHint() const { return {300, 46}; }

QString HistoryRow::accessibleText() const
{
    // What the row shows, in reading order: headline, second line, figure, unseen replies, kind and age.
    QStringList parts{shownText(HistoryRowText::headline(item_.title, item_.bodyPreview))};
    if (const auto subline = HistoryRowText::subline(item_.title, item_.bodyPreview))
        parts << shownText(*subline);
    parts << QString::fromStdString(ConsoleScreenRules::rowFigure(item_).text);
    // Zero unseen replies add nothing, matching the badge, which paintEvent draws only from one
    // up.
    if (unseen_ >= 1)
        parts << qString(localizedFormat("새 응답 %lld건", unseen_));
    parts << QString::fromStdString(ConsoleScreenRules::kindLabel(item_.kind)) << qString(relativeAge(item_.createdAt, now_, currentLocaleId()));
    // Newlines become spaces and empty parts are dropped (QString() compares equal to an empty
    // string), so an empty figure text leaves no doubled comma.
    for (QString& part : parts)
        part.replace(QLatin1Char('\n'), QLatin1Char(' '));
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void HistoryRow::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Only unmodified Return, Enter or Space activate; anything else, including modified keys,
    // goes to QWidget so it can propagate to the parent.
    if (activates && event->modifiers() == Qt::NoModifier) {
        Q_EMIT clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryRow::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus ring drawn at the end of paintEvent appears or disappears.
    update();
}

void HistoryRow::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void HistoryRow::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void HistoryRow::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

void HistoryRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the row, after dragging away, does not count as a click, as with a push
    // button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void HistoryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = palette();
    if (hovered_) {
        QColor hover = InboxPainting::quaternary(pal);
        hover.setAlphaF(hover.alphaF() * 0.5);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const qreal centre = height() / 2.0;
    qreal x = 0;

    // Thumbnail, only for a usable address; a faint square while it loads or after it failed.
    const bool hasImage = item_.image && !std::string(trimWhitespaceAndNewlines(*item_.image)).empty();
    if (hasImage) {
        const QRectF box(x, centre - 17, 34, 34);
        QPainterPath clip;
        clip.addRoundedRect(box, 6, 6);
        const QImage picture = thumbnails_ ? thumbnails_->image(item_.image) : QImage();
        if (picture.isNull()) {
            QColor placeholder = InboxPainting::secondary(pal);
            placeholder.setAlphaF(0.1);
            painter.fillPath(clip, placeholder);
        } else {
            painter.save();
            painter.setClipPath(clip);
            // KeepAspectRatioByExpanding covers the whole square and the clip path trims the
            // overflow; e.g. a 60×40 image scales to 51×34 and is centred, so 8.5 px are cut from
            // each side.
            const QSizeF size = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            painter.drawImage(QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size), picture);
            painter.restore();
        }
        x += 34 + 10;
    }

    // Trailing column: badge and figure pill, then the kind and age line.
    const auto figure = ConsoleScreenRules::rowFigure(item_);
    const QString pillText = QString::fromStdString(figure.text);
    const QFont pillFont = InboxPainting::font(10, QFont::DemiBold);
    const QFontMetricsF pillMetrics(pillFont);
    const QSizeF pillSize(pillMetrics.horizontalAdvance(pillText) + 14, pillMetrics.height() + 4);
    const QString age = QString::fromStdString(ConsoleScreenRules::kindLabel(item_.kind) + " · "
                                               + relativeAge(item_.createdAt, now_, currentLocaleId()));
    const QFont ageFont = InboxPainting::font(10.5);
    const QFontMetricsF ageMetrics(ageFont);
    const qreal ageWidth = ageMetrics.horizontalAdvance(age) + 7;
    const QSizeF badge = unseen_ >= 1 ? InboxPainting::badgeSize(unseen_) : QSizeF();
    // The trailing column is as wide as its wider line: a 40 px pill with a 16 px badge gives
    // 40+16+5 = 61, an age text of 50 px gives 57, so the column is 61.
    const qreal topRowWidth = pillSize.width() + (unseen_ >= 1 ? badge.width() + 5 : 0);
    const qreal columnWidth = std::max(topRowWidth, ageWidth);
    const qreal columnHeight = std::max(pillSize.height(), badge.height()) + 2 + ageMetrics.height();
    const qreal columnTop = centre - columnHeight / 2;
    const qreal right = width();
    // The pill sits flush with the right edge and the badge 5 px to its left; both are centred
    // vertically within the top row's height.
    qreal px = right - pillSize.width();
    const qreal topRowHeight = std::max(pillSize.height(), badge.height());
    const QRectF pill(px, columnTop + (topRowHeight - pillSize.height()) / 2, pillSize.width(), pillSize.height());
    const QColor figureColour = figure.complete ? ConsoleParts::green() : ConsoleParts::orange();
    QColor pillFill = figureColour;
    pillFill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(pillFill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(figureColour);
    painter.setFont(pillFont);
    painter.drawText(pill, Qt::AlignCenter, pillText);
    if (unseen_ >= 1) {
        const QRectF badgeRect(px - 5 - badge.width(), columnTop + (topRowHeight - badge.height()) / 2, badge.width(),
                               badge.height());
        InboxPainting::paintBadge(painter, badgeRect, unseen_);
    }
    painter.setFont(ageFont);
    painter.setPen(InboxPainting::secondary(pal));
    // The rect is 7 px narrower than the column, so the right-aligned age ends 7 px in from the
    // edge; this is the 7 added to ageWidth.
    painter.drawText(QRectF(right - columnWidth, columnTop + topRowHeight + 2, columnWidth - 7, ageMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, age);

    // Headline and second line.
    const qreal textWidth = std::max<qreal>(0, right - columnWidth - 12 - x);
    const QString headline = shownText(HistoryRowText::headline(item_.title, item_.bodyPreview))
                                 .replace(QLatin1Char('\n'), QLatin1Char(' '));
    const auto subline = HistoryRowText::subline(item_.title, item_.bodyPreview);
    const QFont headFont = InboxPainting::font(12.5, QFont::DemiBold);
    const QFont subFont = InboxPainting::font(10.5);
    const QFontMetricsF headMetrics(headFont);
    const QFontMetricsF subMetrics(subFont);
    const qreal blockHeight = headMetrics.height() + (subline ? 1 + subMetrics.height() : 0);
    const qreal top = centre - blockHeight / 2;
    painter.setFont(headFont);
    painter.setPen(pal.color(QPalette::WindowText));
    painter.drawText(QRectF(x, top, textWidth, headMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     headMetrics.elidedText(headline, Qt::ElideRight, textWidth));
    if (subline) {
        QColor subColour = pal.color(QPalette::WindowText);
        subColour.setAlphaF(0.75);
        painter.setFont(subFont);
        painter.setPen(subColour);
        const QString text = shownText(*subline).replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter.drawText(QRectF(x, top + headMetrics.height() + 1, textWidth, subMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(text, Qt::ElideRight, textWidth));
    }
    // Painted last so the ring lies over the hover fill and all content.
    if (FocusRing::shownOn(*this))
        FocusRing::paint(painter, QRectF(rect()), 6);
}

} // namespace pelimo
