/*
 * Shows one message's picture inside its card and loads it on demand. A picture decoded before is
 * taken from a shared cache of recent pictures, keyed by the source's kind and location. Otherwise
 * the first show starts an asynchronous decode through the loader. The result either fills the
 * image and goes into that cache, or marks the view failed and hides it. heightForWidth() and
 * imageRect() share one scale rule, so the space the layout reserves matches what paintEvent
 * draws.
 */
#include "app/cards/MessageImageView.h"

#include "app/cards/CardStyle.h"
#include "app/cards/ImageLoader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace pelimo {

MessageImageView::MessageImageView(ResolvedImageSource source, MessageImageRequest request, ImageLoader* loader,
                                   QWidget* parent)
    : QWidget(parent)
    , source_(std::move(source))
    , request_(std::move(request))
    , loader_(loader)
{
    setToolTip(QStringLiteral("클릭하면 크게 봅니다"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setContentsMargins(0, 2, 0, 0);
    // A picture decoded a moment ago (the card scrolled away and back) is shown at once.
    if (const QImage* recent = recentImages().object(cacheKey())) {
        image_ = *recent;
        // Marked started so that showEvent does not decode the picture a second time.
        loadStarted_ = true;
    }
}

QCache<QString, QImage>& MessageImageView::recentImages()
{
    // About 48 MB of decoded pictures, the most recently used kept.
    static QCache<QString, QImage> cache(48 * 1024);
    // Entries are costed in kilobytes, so a picture of 3 MB weighs 3072 against the 49152 allowed.
    return cache;
}

QString MessageImageView::cacheKey() const
{
    // The kind is part of the key, so a file and an address with the same location text get
    // separate entries.
    return QString::number(int(source_.kind)) + QLatin1Char('|') + QString::fromStdString(source_.location);
}

QSize MessageImageView::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

int MessageImageView::heightForWidth(int width) const
{
    // The extra 2 matches the top contents margin set in the constructor.
    if (image_.isNull())
        return placeholderHeight + 2;
    const qreal w = std::max(1, image_.width()), h = std::max(1, image_.height());
    // The picture fills the width unless that would exceed maxHeight. For example, 1000x500 at
    // width 320 scales by 0.32 to 160 high and returns 162, while 400x800 scales by 0.225 to 180
    // and returns 182.
    const qreal scale = std::min(qreal(width) / w, qreal(maxHeight) / h);
    return int(std::ceil(h * scale)) + 2;
}

void MessageImageView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!loadStarted_)
        startLoad();
}

void MessageImageView::startLoad()
{
    // Set before anything else, so a later show never starts a second load, even after a failure.
    loadStarted_ = true;
    if (!loader_) {
        failed_ = true;
        setVisible(false);
        return;
    }
    QPointer<MessageImageView> self(this);
    // The lambda captures nothing and takes its inputs by value. They live in the coroutine frame
    // after startLoad returns, and the QPointer turns null if the view is destroyed while the
    // decode is pending.
    auto run = [](QPointer<MessageImageView> view, ImageLoader* loader, ResolvedImageSource source) -> QCoro::Task<> {
        std::optional<LoadedImage> loaded;
        if (source.kind == ResolvedImageSource::Kind::cached) {
            auto loading = loader->loadFile(source.location, decodeMaxPixel);
            loaded = co_await loading;
        } else {
            auto loading = loader->loadAddress(source.location, decodeMaxPixel);
            loaded = co_await loading;
        }
        if (!view)
            co_return;
        if (loaded) {
            view->image_ = std::move(loaded->image);
            recentImages().insert(view->cacheKey(), new QImage(view->image_),
                                  std::max<qsizetype>(1, view->image_.sizeInBytes() / 1024));
        } else {
            view->failed_ = true;
            // A hidden widget takes no room in its layout, so a picture that fails to load leaves
            // no gap in the card.
            view->setVisible(false);
        }
        // The height for a given width has changed from the placeholder's, so the layout must ask
        // again.
        view->updateGeometry();
        view->update();
        Q_EMIT view->loadFinished();
    };
    run(self, loader_, source_);
}

QRectF MessageImageView::imageRect() const
{
    const QRect area = contentsRect();
    const qreal w = std::max(1, image_.width()), h = std::max(1, image_.height());
    const qreal scale = std::min(qreal(area.width()) / w, qreal(maxHeight) / h);
    // Anchored at the contents' top-left, so a narrow picture sits at the leading edge rather than
    // centred.
    return QRectF(area.x(), area.y(), w * scale, h * scale);
}

void MessageImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    if (image_.isNull()) {
        const QRect area = contentsRect();
        clip.addRoundedRect(QRectF(area.x(), area.y(), area.width(), placeholderHeight), 8, 8);
        painter.fillPath(clip, CardStyle::withOpacity(palette().color(QPalette::WindowText), 0.08));
        return;
    }
    const QRectF target = imageRect();
    clip.addRoundedRect(target, 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(target, image_);
}

void MessageImageView::mouseReleaseEvent(QMouseEvent* event)
{
    // The whole frame answers, not only the picture's opaque pixels.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT openRequested(request_);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace pelimo
