/*
 * Runs the tray bell: a context menu with open and quit entries, clicks that toggle an optional
 * popup or ask for the main window, and an icon and tooltip that refresh rebuilds whenever the
 * bell or the unread count changes. togglePopup sizes the popup, places it with popupPosition near
 * the icon or the pointer on the screen under the pointer, and shows it. The event filter hides
 * the popup when it loses activation and records when it was hidden, so the click that closed it
 * does not reopen it. The menu has no parent and is deleted here.
 */
#include "app/shell/TrayIcon.h"

#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

#include <algorithm>

namespace pelimo {

namespace {

// Draws the bell symbol in the palette's text colour at four common tray sizes, so the desktop can
// pick the closest one.
QIcon plainBell()
{
    QIcon plain;
    const QColor colour = QApplication::palette().color(QPalette::WindowText);
    for (int size : {16, 22, 24, 32})
        plain.addPixmap(SymbolIcons::pixmap("bell.fill", size, colour));
    return plain;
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
    // With a popup, a single click toggles it while a double click still asks for the main window;
    // without a popup, either click asks for it.
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger && popup_)
            togglePopup();
        else if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Q_EMIT openRequested();
    });
    // Sets the plain bell and the tooltip at once, so the icon is ready before show.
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

void TrayIcon::setBell(const QIcon& bell)
{
    bell_ = bell;
    refresh();
}

void TrayIcon::setBadgeCount(qint64 count)
{
    // Negative counts become 0; an unchanged count skips redrawing.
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

void TrayIcon::setPopup(QWidget* popup)
{
    // The filter moves with the popup, so an old popup no longer reports hides or deactivation.
    if (popup_)
        popup_->removeEventFilter(this);
    popup_ = popup;
    if (popup_)
        popup_->installEventFilter(this);
}

void TrayIcon::togglePopup()
{
    if (!popup_)
        return;
    if (popup_->isVisible()) {
        popup_->hide();
        // Hidden by the bell itself, so the next click needs no reopen guard.
        popupHidden_.invalidate();
        return;
    }
    constexpr qint64 sameClickMs = 250;
    // A hide under 250 ms ago came from this same click deactivating the popup: hidden at t=0 and
    // handled at t=80 ms, the popup stays closed.
    if (popupHidden_.isValid() && popupHidden_.elapsed() < sameClickMs) {
        popupHidden_.invalidate();
        return;
    }
    popup_->adjustSize();
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // With no screen at all, the area is the popup's own size at the origin, so clamping puts the
    // popup at 0,0.
    const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), popup_->size());
    popup_->move(popupPosition(icon_->geometry(), cursor, popup_->size(), area));
    popup_->show();
    popup_->raise();
    popup_->activateWindow();
}

QPoint TrayIcon::popupPosition(const QRect& trayGeometry, const QPoint& cursor, const QSize& popupSize,
                               const QRect& screenArea)
{
    // Pixels between the icon or pointer and the popup's edge.
    constexpr int gap = 4;
    QPoint position;
    if (trayGeometry.isValid()) {
        // Centred under the icon; above it when the panel is at the bottom of the screen.
        position.setX(trayGeometry.center().x() - popupSize.width() / 2);
        // Below when the icon's centre lies in the upper half of the screen, so the popup opens
        // toward the middle.
        const bool below = trayGeometry.center().y() < screenArea.center().y();
        // E.g. an icon spanning y 100..123 with a 300-high popup gives y=128 below; an icon whose
        // top is 1000 gives 1000-4-300=696 above.
        position.setY(below ? trayGeometry.bottom() + 1 + gap : trayGeometry.top() - gap - popupSize.height());
    } else {
        // Many desktops do not tell where the icon is: the click was on it, so the pointer is.
        position.setX(cursor.x() - popupSize.width() / 2);
        const bool below = cursor.y() < screenArea.center().y();
        position.setY(below ? cursor.y() + gap : cursor.y() - gap - popupSize.height());
    }
    // Clamped so that the whole popup is on the screen (its top-left corner wins if it is larger).
    position.setX(std::max(screenArea.left(), std::min(position.x(), screenArea.right() + 1 - popupSize.width())));
    position.setY(std::max(screenArea.top(), std::min(position.y(), screenArea.bottom() + 1 - popupSize.height())));
    return position;
}

bool TrayIcon::eventFilter(QObject* watched, QEvent* event)
{
    // Every hide is timed, including the deactivation hide below; that is how togglePopup
    // recognises the closing click.
    if (watched == popup_ && event->type() == QEvent::Hide)
        popupHidden_.start();
    // Like a menu, the popup goes away when the user turns to another window.
    if (watched == popup_ && event->type() == QEvent::WindowDeactivate && popup_->isVisible())
        popup_->hide();
    return QObject::eventFilter(watched, event);
}

void TrayIcon::refresh()
{
    // A null bell falls back to the plain bell, drawn anew on each refresh with the current
    // palette.
    icon_->setIcon(bell_.isNull() ? plainBell() : bell_);
    icon_->setToolTip(toolTip());
}

} // namespace pelimo
