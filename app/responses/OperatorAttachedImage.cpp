/*
 * Shows one image from an address inside a QLabel: setImage validates and trims the address, sizes
 * a spinner area and starts an asynchronous load tagged with a generation number, and load
 * replaces the spinner with a rounded pixmap or collapses the widget, emitting settled either way.
 * A newer setImage bumps the generation, so a load that finishes late is dropped.
 */
#include "app/responses/OperatorAttachedImage.h"

#include "app/cards/ImageLoader.h"
#include "app/sheets/SheetParts.h"
#include "core/images/ImageAddress.h"
#include "core/text/Whitespace.h"

#include <QHBoxLayout>
#include <QMouseEvent>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>

namespace pelimo {

OperatorAttachedImage::OperatorAttachedImage(ImageLoader* loader, int maxWidth, std::optional<int> maxHeight,
                                             QWidget* parent)
    : QLabel(parent)
    , loader_(loader)
    , maxWidth_(maxWidth)
    , maxHeight_(maxHeight)
{
    setAlignment(Qt::AlignCenter);
    // The progress indicator, centred in the loading area.
    spinner_ = SheetParts::spinner(this, std::min(maxWidth, 48));
    auto* centre = new QHBoxLayout(this);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(spinner_, 0, Qt::AlignCenter);
    spinner_->hide();
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("클릭하면 크게 봅니다"));
    hide();
}

std::optional<std::string> OperatorAttachedImage::parseURL(const std::optional<std::string>& image)
{
    if (!image)
        return std::nullopt;
    const std::string_view trimmed = trimWhitespaceAndNewlines(*image);
    if (trimmed.empty() || !isAllowedImageAddress(trimmed))
        return std::nullopt;
    return std::string(trimmed);
}

void OperatorAttachedImage::setImage(const std::optional<std::string>& image)
{
    const auto url = parseURL(image);
    // The same address already loaded, or still none, needs nothing; the same address while
    // loading or after a failure loads again.
    if (url == url_ && (loaded_ || !url))
        return;
    url_ = url;
    loaded_ = false;
    ++generation_;
    clear();
    spinner_->hide();
    if (!url_ || !loader_) {
        hide();
        return;
    }
    // The spinner area while it loads.
    spinner_->show();
    // The area is maxWidth wide and at most 120 high; a maxHeight of 80 gives 80.
    setFixedSize(maxWidth_, std::min(120, maxHeight_.value_or(120)));
    show();
    load(*url_, generation_);
}

QCoro::Task<> OperatorAttachedImage::load(std::string url, quint64 generation)
{
    // The widget may be destroyed while the load is awaited, so the guard is checked before any
    // member is touched.
    QPointer<OperatorAttachedImage> self(this);
    // Asks for twice the larger bound, e.g. 600 for a maxWidth of 300 with no maxHeight.
    auto loading = loader_->loadAddress(url, 2 * std::max(maxWidth_, maxHeight_.value_or(maxWidth_)));
    const std::optional<LoadedImage> image = co_await loading;
    if (!self || generation != generation_)
        co_return;
    spinner_->hide();
    if (!image || image->image.isNull()) {
        hide(); // collapses; no message
        setFixedSize(0, 0);
        Q_EMIT settled();
        co_return;
    }
    QSize size = image->image.size();
    const QSize bound(maxWidth_, maxHeight_.value_or(1 << 20));
    // Only shrinks: an 800×400 image under a 300 width with no height limit becomes 300×150,
    // smaller images keep their size, and the 1×1 floor keeps a tiny result from vanishing.
    if (size.width() > bound.width() || size.height() > bound.height())
        size = size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // The pixmap is allocated in device pixels and tagged with the ratio, so it stays sharp on
    // scaled screens while laying out at `size`.
    QPixmap rounded(size * devicePixelRatioF());
    rounded.setDevicePixelRatio(devicePixelRatioF());
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10, 10);
    p.setClipPath(clip);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)), image->image);
    p.end();
    setPixmap(rounded);
    setFixedSize(size);
    loaded_ = true;
    Q_EMIT settled();
}

// The spinner's visibility stands for the loading state: setImage shows it and every current load
// hides it when it finishes.
bool OperatorAttachedImage::loading() const { return !spinner_->isHidden(); }

void OperatorAttachedImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && url_)
        Q_EMIT clicked(QString::fromStdString(*url_));
    QLabel::mouseReleaseEvent(event);
}

} // namespace pelimo
