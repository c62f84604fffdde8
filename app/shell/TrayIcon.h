#pragma once

#include <QObject>

class QMenu;
class QSystemTrayIcon;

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
    // 0 shows the plain bell; more adds the number (the tooltip always has the full number).
    void setBadgeCount(qint64 count);
    qint64 badgeCount() const { return count_; }
    QString toolTip() const;

Q_SIGNALS:
    void openRequested();
    void quitRequested();

private:
    void refresh();

    QSystemTrayIcon* icon_ = nullptr;
    QMenu* menu_ = nullptr;
    qint64 count_ = 0;
};

} // namespace pelimo
