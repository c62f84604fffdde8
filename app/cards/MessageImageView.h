#pragma once

#include "core/images/CachedImageSource.h"
#include "core/images/ViewerImageList.h"

#include <QImage>
#include <QCache>
#include <QWidget>

namespace pelimo {

class ImageLoader;

// A message's image inside its card: at most 180 high, scaled to fit, at the card's leading edge,
// with rounded corners; a placeholder while it loads; nothing at all (no space) when it cannot be
// loaded. A click asks to open the image viewer with the message's request.
class MessageImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxHeight = 180;
    static constexpr int placeholderHeight = 120;
    static constexpr int decodeMaxPixel = 1024;

    MessageImageView(ResolvedImageSource source, MessageImageRequest request, ImageLoader* loader,
                     QWidget* parent = nullptr);

    const ResolvedImageSource& source() const { return source_; }
    const MessageImageRequest& request() const { return request_; }
    bool failed() const { return failed_; }
    bool hasImage() const { return !image_.isNull(); }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void openRequested(const pelimo::MessageImageRequest& request);
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QCache<QString, QImage>& recentImages();
    QString cacheKey() const;
    void startLoad();
    QRectF imageRect() const;

    ResolvedImageSource source_;
    MessageImageRequest request_;
    ImageLoader* loader_;
    QImage image_;
    bool failed_ = false;
    bool loadStarted_ = false;
};

} // namespace pelimo
