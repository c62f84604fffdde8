#pragma once

#include "core/images/ViewerGeometry.h"
#include "core/images/ViewerImageList.h"

#include <QCoroTask>
#include <QImage>
#include <QMainWindow>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace pelimo {

class ImageLoader;
class ImageCanvas;
struct LoadedImage;

// A message image in a window of its own: the cached copy at once, then the full image when its
// download completes; zoom (fit, actual size, 0.1 to 8 times), stepping through the feed's images
// with the arrow keys, and saving the loaded bytes to a file. The window sizes itself once, to the
// first image that arrives, and lives until the user closes it (close button or Escape).
//
// A load notes the navigator's generation and writes only while it is still current, so the late
// answer of an image the user stepped away from never replaces the one on screen.
class ImageViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    // Asks where to save: (parent, suggested path, name filter) -> chosen path, empty to cancel.
    using ChooseSavePath = std::function<QString(QWidget*, const QString&, const QString&)>;

    ImageViewerWindow(MessageImageRequest request, ImageLoader* loader, QWidget* parent = nullptr);

    // Offers the feed's cards as the images to step through; taken once, and only when the
    // request's image is among them (otherwise the image stands alone and a later call may try
    // again with the feed's next state).
    void setFeedCards(const std::vector<ThreadCard>& cards);
    void setChooseSavePath(ChooseSavePath choose) { chooseSavePath_ = std::move(choose); }

    const ImageViewerNavigator& navigator() const { return navigator_; }
    bool hasImage() const { return !image_.isNull(); }
    const QImage& image() const { return image_; }
    bool loadFailed() const { return loadFailed_; }
    const std::optional<std::string>& data() const { return data_; }
    std::optional<double> manualScale() const { return manualScale_; }
    double currentScale() const;
    double fitScale() const;
    QString subtitleText() const;
    std::optional<QString> notice() const;

    void zoomIn();
    void zoomOut();
    void fitToWindow();
    void actualSize();
    void toggleActualSize();
    void pinch(double cumulativeMagnification);
    bool canStep(long delta) const { return navigator_.canStep(delta); }
    bool step(long delta);
    void saveImage();
    void showNotice(const QString& text);

Q_SIGNALS:
    // The load of the current image ended (an image, or the failure text).
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> loadImage();
    void startLoad();
    void applyImage(LoadedImage loaded);
    void sizeWindowOnce();
    void refresh();
    void setManualScale(std::optional<double> scale);

    ImageViewerNavigator navigator_;
    ImageLoader* loader_;
    ChooseSavePath chooseSavePath_;

    std::optional<std::string> data_;
    QImage image_;
    bool loadFailed_ = false;
    std::optional<double> manualScale_;
    bool sizedWindow_ = false;
    bool loadStarted_ = false;

    QStackedWidget* stack_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    ImageCanvas* canvas_ = nullptr;
    QLabel* failure_ = nullptr;
    QLabel* notice_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QAction* previous_ = nullptr;
    QAction* next_ = nullptr;
    QAction* stepSeparator_ = nullptr;
    QAction* zoomOut_ = nullptr;
    QAction* zoomIn_ = nullptr;
    QAction* fit_ = nullptr;
    QAction* actual_ = nullptr;
    QAction* save_ = nullptr;
};

} // namespace pelimo
