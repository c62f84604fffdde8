#pragma once

#include "core/model/ConsoleMessage.h"
#include "core/model/Timestamp.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QWidget>

#include <functional>
#include <string>

namespace pelimo {

class ImageLoader;

// Small pictures of sent messages, loaded once per address through the image loader (which
// allows only safe addresses and caps the size); ready() asks rows to redraw.
class ThumbnailCache : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailCache(ImageLoader* loader, QObject* parent = nullptr);
    // The picture, or a null image while it loads, after it failed, or for no usable address.
    QImage image(const std::optional<std::string>& address);

Q_SIGNALS:
    void ready();

private:
    ImageLoader* loader_;
    QCache<QString, QImage> images_{200};
    QSet<QString> pending_;
    QSet<QString> failed_;
};

// One sent message in a list: thumbnail, headline and second line, the unseen badge, the figure
// pill and the kind and age line. The whole row is the click target, and a Tab stop.
class HistoryRow : public QWidget {
    Q_OBJECT
public:
    HistoryRow(ConsoleHistoryItem item, std::int64_t unseen, Timestamp now, ThumbnailCache* thumbnails,
               QWidget* parent = nullptr);

    const ConsoleHistoryItem& item() const { return item_; }
    QSize sizeHint() const override;
    // What a screen reader reads for the row: everything the row shows.
    QString accessibleText() const;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ConsoleHistoryItem item_;
    std::int64_t unseen_;
    Timestamp now_;
    ThumbnailCache* thumbnails_;
    bool hovered_ = false;
};

} // namespace pelimo
