#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QRect>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace pelimo {

// The bell in the desktop's tray: the way back to the application after a quiet start, and one of
// the two places the badge number shows (the other is the launcher entry's count).
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop has a tray at all; without one a quiet start minimises instead.
    static bool available();

    void show();
    // The bell as the tray shows it (the application draws it from the inbox's state); until set,
    // the plain bell.
    void setBell(const QIcon& bell);
    // The number of unread messages the tooltip tells; the bell itself shows no number.
    void setBadgeCount(qint64 count);
    qint64 badgeCount() const { return count_; }
    const QIcon& bell() const { return bell_; }
    QString toolTip() const;

    // The small window a click on the bell shows and hides again (a popup-type window the tray
    // does not own). Without one, a click opens the main window.
    void setPopup(QWidget* popup);
    QWidget* popup() const { return popup_; }
    // Shows the popup next to the bell, or hides it when it is showing.
    void togglePopup();

    // Where a popup of this size goes: below (or above, at the bottom of the screen) the tray
    // icon's rectangle, else at the pointer; always wholly inside the screen's available area.
    static QPoint popupPosition(const QRect& trayGeometry, const QPoint& cursor, const QSize& popupSize,
                                const QRect& screenArea);

Q_SIGNALS:
    void openRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    QPointer<QWidget> popup_;
    // A click on the bell first closes an open popup (a click outside it), then reaches the bell:
    // that click must not open it again.
    QElapsedTimer popupHidden_;
    qint64 count_ = 0;
    QIcon bell_;
};

} // namespace pelimo
