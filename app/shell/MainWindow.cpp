/*
 * Builds the main window around a placeholder label; setContent then swaps in the given content
 * beneath a hidden notice strip and grows the window to the content's smallest size. showNotice
 * and notice only act once setContent has built the strip: before that they do nothing or return
 * an empty text. rememberGeometry restores a saved rectangle when ScreenFit accepts it for the
 * current screens. From then on it writes the window's place back whenever the program hides the
 * window or the application quits while the window shows.
 */
#include "app/shell/MainWindow.h"

#include "app/common/ScreenFit.h"
#include "app/common/WindowKeys.h"
#include "core/settings/KeyValueStore.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace pelimo {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pelimo"));
    setObjectName(QStringLiteral("inbox"));
    auto* placeholder = new QLabel(QStringLiteral("받은 알림이 여기에 표시됩니다."), this);
    placeholder->setAlignment(Qt::AlignCenter);
    placeholder->setTextFormat(Qt::PlainText);
    setCentralWidget(placeholder);
    // The first start's size, cut to smaller screens (ScreenFit, on show).
    resize(960, 640);
    // The actions returned by WindowKeys::install are kept so that closeAction and quitAction can
    // hand them to the menus.
    const WindowKeys keys = WindowKeys::install(this);
    closeWindow_ = keys.close;
    quit_ = keys.quit;
}

void MainWindow::setContent(QWidget* content)
{
    auto* frame = new QWidget(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    noticeBar_ = new QWidget(frame);
    noticeBar_->setObjectName(QStringLiteral("noticeBar"));
    noticeBar_->setAutoFillBackground(true);
    noticeBar_->setBackgroundRole(QPalette::ToolTipBase);
    auto* row = new QHBoxLayout(noticeBar_);
    row->setContentsMargins(12, 8, 8, 8);
    noticeText_ = new QLabel(noticeBar_);
    noticeText_->setTextFormat(Qt::PlainText);
    noticeText_->setWordWrap(true);
    noticeText_->setForegroundRole(QPalette::ToolTipText);
    auto* close = new QToolButton(noticeBar_);
    close->setText(QStringLiteral("닫기"));
    close->setAutoRaise(true);
    // Closing goes through showNotice with an empty text, so the strip hides the same way a caller
    // would hide it; only this user path emits noticeDismissed.
    connect(close, &QToolButton::clicked, this, [this] {
        showNotice({});
        Q_EMIT noticeDismissed();
    });
    row->addWidget(noticeText_, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    noticeBar_->hide();

    layout->addWidget(noticeBar_);
    layout->addWidget(content, 1);
    // QMainWindow deletes the previous central widget (the placeholder) when it is replaced here.
    setCentralWidget(frame);
    // At least the content's smallest size (ScreenFit cuts both to the screen on show).
    const QSize smallest = content->minimumSize().expandedTo(content->minimumSizeHint());
    // expandedTo only grows each side: a 960x640 window with content needing 1000x500 becomes
    // 1000x640.
    resize(size().expandedTo(smallest));
}

void MainWindow::showNotice(const QString& text)
{
    if (!noticeBar_)
        return;
    noticeText_->setText(text);
    // An empty text both clears the label and hides the strip, which notice() then reads back as
    // no notice.
    noticeBar_->setVisible(!text.isEmpty());
}

QString MainWindow::notice() const
{
    // isHidden rather than isVisible, so the notice is still reported while the window itself is
    // not shown.
    return noticeBar_ && !noticeBar_->isHidden() ? noticeText_->text() : QString();
}

void MainWindow::rememberGeometry(KeyValueStore* store)
{
    // Stored before the null check, so passing null also stops later saves.
    geometryStore_ = store;
    if (!store)
        return;
    // "x,y,width,height" of the window's inside, as it was last left.
    const QStringList parts = QString::fromStdString(store->string(geometryKey).value_or(std::string())).split(QLatin1Char(','));
    // Anything but exactly four comma-separated parts skips the restore; a missing key splits into
    // a single part.
    if (parts.size() == 4) {
        std::array<int, 4> numbers{};
        bool valid = true;
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            bool ok = false;
            numbers[i] = parts[qsizetype(i)].trimmed().toInt(&ok);
            // One unparsable number invalidates the whole rectangle, e.g. "10,20,abc,400" is not
            // restored.
            valid = valid && ok;
        }
        QList<QRect> screens;
        for (const QScreen* screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        const QRect saved(numbers[0], numbers[1], numbers[2], numbers[3]);
        // ScreenFit judges the saved rectangle against the available areas of all current screens;
        // nullopt keeps the constructor's size.
        if (const auto restored = valid ? ScreenFit::restorable(saved, screens) : std::nullopt)
            setGeometry(*restored);
    }
    // Covers a window still showing at exit, which no program-requested hide would have recorded.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (isVisible())
            saveGeometryTo();
    });
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // Spontaneous hides come from the window system; only hides the program asks for, such as
    // closing to the tray, are saved.
    if (!event->spontaneous())
        saveGeometryTo();
}

void MainWindow::saveGeometryTo() const
{
    // A maximised or minimised window is kept as its normal place, to come back to.
    const QRect place = isMaximized() || isMinimized() || isFullScreen() ? normalGeometry() : geometry();
    // A null store or an empty rectangle writes nothing, so a zero-sized place never overwrites a
    // stored one.
    if (!geometryStore_ || !place.isValid())
        return;
    geometryStore_->setString(geometryKey, QStringLiteral("%1,%2,%3,%4")
                                               .arg(place.x())
                                               .arg(place.y())
                                               .arg(place.width())
                                               .arg(place.height())
                                               .toStdString());
}

} // namespace pelimo
