/*
 * Shows one message image in a window of its own and lets the user zoom, step through the feed's
 * images and save the loaded bytes. ImageCanvas paints image_ at the scale the window computes.
 * Every state change (zoom, step, load result, viewport resize) ends in refresh, which picks the
 * stacked page, resizes the canvas and enables the actions from image_, data_, loadFailed_ and
 * manualScale_. Loading starts at the first show or on a step: loadImage awaits the cached copy,
 * then the download, through ImageLoader. An empty manualScale_ means fit to window, recomputed
 * from the viewport on every refresh.
 */
#include "app/cards/ImageViewerWindow.h"

#include "app/common/QtText.h"
#include "app/common/WindowKeys.h"
#include "app/cards/CardClock.h"
#include "app/style/SymbolIcons.h"
#include "app/cards/CardStyle.h"
#include "app/cards/ImageLoader.h"
#include "core/calendar/Calendar.h"
#include "core/images/ImageFormat.h"
#include "core/images/ImageSaveName.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace pelimo {

// The image at the viewer's scale, centred in an area at least as large as the viewport.
class ImageCanvas : public QWidget {
public:
    // setWidget on the viewer's scroll area reparents the canvas under the viewer, so viewer_
    // lives at least as long as the canvas.
    explicit ImageCanvas(ImageViewerWindow* viewer)
        : viewer_(viewer)
    {
    }

    // Keeps a pointer to the viewer's image_, not a copy, and makes the canvas at least as large
    // as the viewport so a small image sits centred. For example, a 400×300 image at scale 0.5 in
    // an 800×600 viewport is drawn 200×150 on an 800×600 canvas, at (300, 225).
    void setImage(const QImage* image, double scale, QSize viewport)
    {
        image_ = image;
        const QSize drawn = image ? QSize(qRound(image->width() * scale), qRound(image->height() * scale)) : QSize();
        scaled_ = drawn;
        resize(drawn.expandedTo(viewport));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!image_ || image_->isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // When the scaled image is larger than the viewport the canvas equals its size, so both
        // offsets are 0 and the scroll bars take over.
        const QRect target(QPoint((width() - scaled_.width()) / 2, (height() - scaled_.height()) / 2), scaled_);
        painter.drawImage(target, *image_);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            viewer_->toggleActualSize();
    }

    // Begin resets the running total to 1.0 and each zoom step adds its change: steps of 0.05 and
    // then 0.1 pass 1.05 and then 1.15 to pinch. Steps under 0.01 still add to the total but do
    // not re-zoom. Native gestures are consumed here and never reach QWidget::event.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::NativeGesture) {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            if (gesture->gestureType() == Qt::BeginNativeGesture)
                magnification_ = 1.0;
            if (gesture->gestureType() == Qt::ZoomNativeGesture) {
                // Qt reports each step's change; the zoom rule takes the total since the start.
                magnification_ += gesture->value();
                if (std::abs(gesture->value()) >= 0.01)
                    viewer_->pinch(magnification_);
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    ImageViewerWindow* viewer_;
    const QImage* image_ = nullptr;
    QSize scaled_;
    double magnification_ = 1.0;
};

namespace {

// Also the window's minimum size, set in the constructor.
constexpr int minContentWidth = 480;
constexpr int minContentHeight = 300;

// Formats the request's date as a medium date with a short time, in CardClock's locale and time
// zone; the timestamp's count is passed to ICU unchanged as a UDate. Gives an empty string when
// ICU cannot make the formatter.
QString mediumDateShortTime(Timestamp date)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, CardClock::locale()));
    if (!format)
        return {};
    format->setTimeZone(CardClock::calendar().getTimeZone());
    icu::UnicodeString text;
    format->format(static_cast<UDate>(date.time_since_epoch().count()), text);
    std::string utf8;
    text.toUTF8String(utf8);
    return QString::fromStdString(utf8);
}

// The suffixes a saved file of this format may carry; the first is what a name gets.
QStringList suffixesOf(ImageFormat format)
{
    const QString ext = QString::fromUtf8(fileExtension(format).data(), qsizetype(fileExtension(format).size()));
    switch (format) {
    case ImageFormat::jpeg:
        return {ext, QStringLiteral("jpeg")};
    case ImageFormat::tiff:
        // Whichever TIFF spelling fileExtension gives comes first and the other one second: "tif"
        // gives tif and tiff, anything else gives that extension and tif.
        return {ext, ext == QLatin1String("tif") ? QStringLiteral("tiff") : QStringLiteral("tif")};
    case ImageFormat::heic:
        return {ext, QStringLiteral("heif")};
    default:
        return {ext};
    }
}

} // namespace

// The default asks through the standard save dialog; setChooseSavePath can replace it.
ImageViewerWindow::ImageViewerWindow(MessageImageRequest request, ImageLoader* loader, QWidget* parent)
    : QMainWindow(parent)
    , navigator_(std::move(request))
    , loader_(loader)
    , chooseSavePath_([](QWidget* parent, const QString& suggested, const QString& filter) {
        return QFileDialog::getSaveFileName(parent, QString(), suggested, filter);
    })
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("image-viewer"));
    setMinimumSize(minContentWidth, minContentHeight);

    // The page order matters: refresh picks the progress page by index 0, and the failure label
    // and scroll area by pointer.
    stack_ = new QStackedWidget(this);
    auto* progressPage = new QWidget(stack_);
    auto* progressLayout = new QVBoxLayout(progressPage);
    auto* progress = new QProgressBar(progressPage);
    // A range of 0 to 0 makes the bar show busy without a percentage.
    progress->setRange(0, 0);
    progress->setMaximumWidth(160);
    progressLayout->addWidget(progress, 0, Qt::AlignCenter);
    stack_->addWidget(progressPage);

    failure_ = new QLabel(QStringLiteral("이미지를 불러오지 못했습니다."), stack_);
    failure_->setTextFormat(Qt::PlainText);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setFont(CardStyle::font(12.5));
    QPalette pal = failure_->palette();
    pal.setColor(QPalette::WindowText, CardStyle::secondary(pal));
    failure_->setPalette(pal);
    stack_->addWidget(failure_);

    scroll_ = new QScrollArea(stack_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setAlignment(Qt::AlignCenter);
    canvas_ = new ImageCanvas(this);
    scroll_->setWidget(canvas_);
    // The filter catches viewport resizes so the fit scale and the notice's position follow the
    // window's size.
    scroll_->viewport()->installEventFilter(this);
    stack_->addWidget(scroll_);
    setCentralWidget(stack_);

    // A child of the scroll area, not of its viewport, so the notice floats over the image and
    // does not scroll with it; showNotice and eventFilter place it.
    notice_ = new QLabel(scroll_);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setFont(CardStyle::font(12));
    notice_->setStyleSheet(QStringLiteral("QLabel { background: palette(window); border-radius: 14px; padding: 7px 12px; }"));
    notice_->hide();

    auto* toolbar = addToolBar(QStringLiteral("보기"));
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    const QColor text = palette().color(QPalette::WindowText);
    previous_ = toolbar->addAction(SymbolIcons::icon("chevron.left", text), QString(), this, [this] { step(-1); });
    previous_->setToolTip(QStringLiteral("이전 이미지 (←)"));
    next_ = toolbar->addAction(SymbolIcons::icon("chevron.right", text), QString(), this, [this] { step(+1); });
    next_->setToolTip(QStringLiteral("다음 이미지 (→)"));
    stepSeparator_ = toolbar->addSeparator();
    zoomOut_ = toolbar->addAction(SymbolIcons::icon("minus.magnifyingglass", text), QString(), this, &ImageViewerWindow::zoomOut);
    zoomOut_->setToolTip(QStringLiteral("축소 (Ctrl+−)"));
    zoomOut_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    zoomIn_ = toolbar->addAction(SymbolIcons::icon("plus.magnifyingglass", text), QString(), this, &ImageViewerWindow::zoomIn);
    zoomIn_->setToolTip(QStringLiteral("확대 (Ctrl++)"));
    // Ctrl+= is the unshifted key; Ctrl++ is added further down as a hidden action, so either one
    // zooms in.
    zoomIn_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal));
    fit_ = toolbar->addAction(SymbolIcons::icon("arrow.down.forward.and.arrow.up.backward", text), QString(), this,
                              &ImageViewerWindow::fitToWindow);
    fit_->setToolTip(QStringLiteral("창에 맞춤 (Ctrl+9)"));
    fit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    actual_ = toolbar->addAction(SymbolIcons::icon("1.magnifyingglass", text), QString(), this, &ImageViewerWindow::actualSize);
    actual_->setToolTip(QStringLiteral("실제 크기 (Ctrl+0)"));
    actual_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    // Takes the free width of the toolbar, pushing the subtitle and the save action to its right
    // end.
    auto* spacer = new QWidget(toolbar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolbar->addWidget(spacer);
    subtitle_ = new QLabel(toolbar);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setFont(CardStyle::font(11.5));
    toolbar->addWidget(subtitle_);
    save_ = toolbar->addAction(SymbolIcons::icon("square.and.arrow.down", text), QString(), this, &ImageViewerWindow::saveImage);
    save_->setToolTip(QStringLiteral("파일로 저장 (Ctrl+S)"));
    save_->setShortcut(QKeySequence::Save);

    // Keys without a visible control: they work whether or not the step buttons are shown.
    auto addHidden = [this](const QKeySequence& keys, auto slot) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    addHidden(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomIn(); });
    addHidden(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    addHidden(QKeySequence(Qt::Key_Right), [this] { step(+1); });
    addHidden(QKeySequence(Qt::Key_Escape), [this] { close(); });
    WindowKeys::install(this);

    // Shows the progress page until showEvent starts the first load.
    refresh();
}

// Once the navigator has its siblings, later calls change nothing.
void ImageViewerWindow::setFeedCards(const std::vector<ThreadCard>& cards)
{
    if (navigator_.siblingsLoaded())
        return;
    navigator_.loadSiblings(cards);
    refresh();
}

// Without an image, ViewerZoom::fitScale gets nullopt in place of the image's size.
double ImageViewerWindow::fitScale() const
{
    std::optional<PointSize> image;
    if (!image_.isNull())
        image = PointSize{double(image_.width()), double(image_.height())};
    const QSize viewport = scroll_->viewport()->size();
    return ViewerZoom::fitScale(image, PointSize{double(viewport.width()), double(viewport.height())});
}

double ImageViewerWindow::currentScale() const
{
    // With no manual scale, the fit scale is computed again from the current viewport size each
    // time, so resizing the window refits the image.
    return manualScale_ ? *manualScale_ : fitScale();
}

QString ImageViewerWindow::subtitleText() const
{
    return mediumDateShortTime(navigator_.request().date)
        + QString::fromStdString(viewerSubtitleSuffix(navigator_.index(), navigator_.images().size(), currentScale()));
}

std::optional<QString> ImageViewerWindow::notice() const
{
    if (notice_->isHidden())
        return std::nullopt;
    return notice_->text();
}

// Every zoom action ends here: the new scale is stored, then refresh redraws the canvas and
// enables or disables the actions.
void ImageViewerWindow::setManualScale(std::optional<double> scale)
{
    manualScale_ = scale;
    refresh();
}

void ImageViewerWindow::zoomIn()
{
    setManualScale(ViewerZoom::zoomedIn(currentScale()));
}

void ImageViewerWindow::zoomOut()
{
    setManualScale(ViewerZoom::zoomedOut(currentScale()));
}

void ImageViewerWindow::fitToWindow()
{
    setManualScale(std::nullopt);
}

void ImageViewerWindow::actualSize()
{
    setManualScale(1.0);
}

void ImageViewerWindow::toggleActualSize()
{
    // From any manual zoom, a double-click goes back to fit; from fit, it goes to actual size.
    setManualScale(manualScale_ ? std::nullopt : std::optional<double>(1.0));
}

void ImageViewerWindow::pinch(double cumulativeMagnification)
{
    // ViewerZoom::pinched gets the scale now shown and the gesture's running total.
    setManualScale(ViewerZoom::pinched(currentScale(), cumulativeMagnification));
}

// At either end the navigator refuses and nothing changes. Otherwise the shown image, bytes,
// failure mark and manual zoom are cleared, so refresh shows the progress page at fit scale before
// the next load starts.
bool ImageViewerWindow::step(long delta)
{
    if (!navigator_.step(delta))
        return false;
    manualScale_.reset();
    image_ = QImage();
    data_.reset();
    loadFailed_ = false;
    refresh();
    startLoad();
    return true;
}

void ImageViewerWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // loadStarted_ keeps later show events, such as after minimising, from starting the load
    // again.
    if (!loadStarted_)
        startLoad();
}

void ImageViewerWindow::startLoad()
{
    loadStarted_ = true;
    // The returned task is not awaited; the coroutine carries on by itself and checks self after
    // each suspension.
    loadImage();
}

QCoro::Task<> ImageViewerWindow::loadImage()
{
    // The generation and the request are copied before the first suspension, because a step may
    // change the navigator while the loads are awaited.
    const std::uint64_t generation = navigator_.loadGeneration();
    const MessageImageRequest request = navigator_.request();
    QPointer<ImageViewerWindow> self(this);
    ImageLoader* loader = loader_;
    // Without a loader, the failure page shows at once and loadFinished is still emitted.
    if (!loader) {
        loadFailed_ = true;
        refresh();
        Q_EMIT loadFinished();
        co_return;
    }

    // The cached copy (a reduced JPEG) shows at once; a file that cannot be read is skipped.
    auto readingCache = loader->loadCached(request.messageId, 0);
    std::optional<LoadedImage> cached = co_await readingCache;
    // Stops without touching members when the window was deleted (the QPointer is null) or the
    // user stepped to another image meanwhile.
    if (!self || !navigator_.isCurrent(generation))
        co_return;
    // A cached copy that cannot be read is not a failure; the download can still give an image.
    if (cached)
        applyImage(std::move(*cached));

    // Then the full image, replacing the cached copy; its failure leaves what is shown.
    if (request.url) {
        auto downloading = loader->loadAddress(*request.url, 0);
        std::optional<LoadedImage> full = co_await downloading;
        if (!self || !navigator_.isCurrent(generation))
            co_return;
        if (full)
            applyImage(std::move(*full));
    }
    // Failure is marked only when neither source gave an image; a failed download after a cached
    // copy keeps that copy on screen.
    if (image_.isNull())
        loadFailed_ = true;
    refresh();
    Q_EMIT loadFinished();
}

void ImageViewerWindow::applyImage(LoadedImage loaded)
{
    // data_ keeps the exact bytes that produced image_, so saving writes them unchanged, without
    // encoding them again.
    data_ = std::move(loaded.bytes);
    image_ = std::move(loaded.image);
    refresh();
    sizeWindowOnce();
}

void ImageViewerWindow::sizeWindowOnce()
{
    // Runs only once per window: the full image after the cached one, or an image reached by
    // stepping, does not resize the window.
    if (sizedWindow_ || image_.isNull() || image_.width() <= 0)
        return;
    sizedWindow_ = true;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    std::optional<PointSize> area;
    if (screen)
        area = PointSize{double(screen->availableGeometry().width()), double(screen->availableGeometry().height())};
    const PointSize content = viewerWindowSize(PointSize{double(image_.width()), double(image_.height())}, area);
    // chrome is the toolbar's share of the window's height; for example, a 600-high window with a
    // 560-high central widget gives 40, so content of 800×500 makes the window 800×540. std::max
    // keeps a negative difference from shrinking it.
    const int chrome = height() - centralWidget()->height();
    resize(qRound(content.width), qRound(content.height) + std::max(0, chrome));
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void ImageViewerWindow::refresh()
{
    const MessageImageRequest& request = navigator_.request();
    setWindowTitle(shownText(request.channel));
    // A shown image wins over the failure mark, and the progress page shows only while neither is
    // set.
    if (!image_.isNull())
        stack_->setCurrentWidget(scroll_);
    else if (loadFailed_)
        stack_->setCurrentWidget(failure_);
    else
        stack_->setCurrentIndex(0);

    const double scale = currentScale();
    canvas_->setImage(image_.isNull() ? nullptr : &image_, scale, scroll_->viewport()->size());

    // The step buttons are hidden for a single image, but the arrow keys still call step, which
    // the navigator refuses.
    const bool stepping = navigator_.images().size() >= 2;
    previous_->setVisible(stepping);
    next_->setVisible(stepping);
    stepSeparator_->setVisible(stepping);
    previous_->setEnabled(navigator_.canStep(-1));
    next_->setEnabled(navigator_.canStep(+1));
    const bool hasImage = !image_.isNull();
    zoomOut_->setEnabled(hasImage && ViewerZoom::canZoomOut(scale));
    zoomIn_->setEnabled(hasImage && ViewerZoom::canZoomIn(scale));
    // Fit is the default, so its action is enabled only while a manual scale is in force.
    fit_->setEnabled(hasImage && manualScale_.has_value());
    actual_->setEnabled(hasImage && !ViewerZoom::isActualSize(scale));
    // Saving follows data_, not image_, since it writes the loaded bytes.
    save_->setEnabled(data_.has_value());
    subtitle_->setText(subtitleText());
}

bool ImageViewerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Returns the base class's result, so the resize still reaches the scroll area.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        refresh();
        notice_->move((scroll_->width() - notice_->width()) / 2, scroll_->height() - notice_->height() - 14);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ImageViewerWindow::saveImage()
{
    if (!data_)
        return;
    // The format comes from the bytes themselves; it picks the suggested name's extension and the
    // dialog's filter. For a format whose first suffix is s, the filter reads "S (*.s *.jpeg)" for
    // JPEG or "S (*.s)" for a format with one suffix.
    const std::string bytes = *data_;
    const ImageFormat format = detectImageFormat(bytes);
    const MessageImageRequest& request = navigator_.request();
    const QString name = QString::fromStdString(makeImageSaveName(request.channel, request.date, Calendar::system(), format));
    const QStringList suffixes = suffixesOf(format);
    const QString filter = QStringLiteral("%1 (%2)").arg(suffixes.first().toUpper(),
                                                         QStringLiteral("*.") + suffixes.join(QStringLiteral(" *.")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    QString path = chooseSavePath_ ? chooseSavePath_(this, QDir(folder).filePath(name), filter) : QString();
    if (path.isEmpty())
        return; // cancelled
    // The name must not claim another format than the bytes have.
    if (!suffixes.contains(QFileInfo(path).suffix().toLower()))
        path += QLatin1Char('.') + suffixes.first();

    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any existing file at that path as it was.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly)
        && file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.commit();
    showNotice(written ? QStringLiteral("저장했습니다.") : QStringLiteral("저장하지 못했습니다."));
}

void ImageViewerWindow::showNotice(const QString& text)
{
    notice_->setText(text);
    notice_->adjustSize();
    notice_->move((scroll_->width() - notice_->width()) / 2, scroll_->height() - notice_->height() - 14);
    // With no image on screen the text is set but the notice stays hidden.
    notice_->setVisible(!image_.isNull());
    notice_->raise();
    // Each notice has its own timer; an older one also removes a newer notice when it ends.
    QTimer::singleShot(2000, this, [this] { notice_->hide(); });
}

} // namespace pelimo
