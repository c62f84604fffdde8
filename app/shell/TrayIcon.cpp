#include "app/shell/TrayIcon.h"

#include "app/shell/Palette.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace pelimo {

namespace {

QIcon bellIcon(qint64 count)
{
    constexpr int size = 64;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer bell(count > 0 ? QStringLiteral(":/shell/bell-fill.svg") : QStringLiteral(":/shell/bell.svg"));
        bell.render(&painter, QRectF(4, 8, 52, 52));
        // The symbols are drawn in "currentColor" (black): tint them.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), count > 0 ? Palette::accent() : QApplication::palette().color(QPalette::WindowText));
        if (count > 0) {
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QString label = count > 99 ? QStringLiteral("99+") : QString::number(count);
            const QRectF badge(size - 38, 0, 38, 30);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::accentDeep());
            painter.drawRoundedRect(badge, 15, 15);
            QFont font = QApplication::font();
            font.setBold(true);
            font.setPixelSize(label.size() > 2 ? 15 : 20);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, label);
        }
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent)
    , icon_(new QSystemTrayIcon(this))
    , menu_(new QMenu)
{
    menu_->addAction(QStringLiteral("Pelimo 열기"), this, &TrayIcon::openRequested);
    menu_->addSeparator();
    menu_->addAction(QStringLiteral("Pelimo 종료"), this, &TrayIcon::quitRequested);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openRequested();
    });
    refresh();
}

TrayIcon::~TrayIcon()
{
    delete menu_; // a context menu has no parent: the tray does not own it
}

bool TrayIcon::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show()
{
    icon_->show();
}

void TrayIcon::setBadgeCount(qint64 count)
{
    count = std::max<qint64>(count, 0);
    if (count == count_)
        return;
    count_ = count;
    refresh();
}

QString TrayIcon::toolTip() const
{
    if (count_ == 0)
        return QStringLiteral("Pelimo");
    return QStringLiteral("Pelimo · 읽지 않은 알림 %1개").arg(count_);
}

void TrayIcon::refresh()
{
    icon_->setIcon(bellIcon(count_));
    icon_->setToolTip(toolTip());
}

} // namespace pelimo
