#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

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
    resize(960, 640);
    // The desktop's standard keys: Ctrl+W closes the window (the application stays in the tray),
    // Ctrl+Q quits.
    auto* closeWindow = new QAction(QStringLiteral("창 닫기"), this);
    closeWindow->setObjectName(QStringLiteral("closeWindow"));
    closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
    auto* quit = new QAction(QStringLiteral("종료"), this);
    quit->setObjectName(QStringLiteral("quit"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
    addAction(quit);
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
    connect(close, &QToolButton::clicked, this, [this] {
        showNotice({});
        Q_EMIT noticeDismissed();
    });
    row->addWidget(noticeText_, 1);
    row->addWidget(close, 0, Qt::AlignTop);
    noticeBar_->hide();

    layout->addWidget(noticeBar_);
    layout->addWidget(content, 1);
    setCentralWidget(frame);
    if (content->minimumWidth() > 0)
        resize(std::max(width(), content->minimumWidth()), std::max(height(), content->minimumHeight()));
}

void MainWindow::showNotice(const QString& text)
{
    if (!noticeBar_)
        return;
    noticeText_->setText(text);
    noticeBar_->setVisible(!text.isEmpty());
}

QString MainWindow::notice() const
{
    return noticeBar_ && !noticeBar_->isHidden() ? noticeText_->text() : QString();
}

} // namespace pelimo
