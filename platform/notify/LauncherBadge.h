#pragma once

#include <QDBusConnection>
#include <QString>

#include <cstdint>

namespace pelimo {

// The count on the application's launcher icon (docks and panels that follow Unity's
// LauncherEntry interface: Plank, Dash to Dock, KDE's task manager). It is a broadcast signal:
// nothing answers, so it is cheap to send on the GUI thread.
class LauncherBadge {
public:
    // `desktopFileId` is the application's .desktop file name, e.g. "pelimo.desktop".
    explicit LauncherBadge(QString desktopFileId, QDBusConnection bus = QDBusConnection::sessionBus());

    // Shows the count, or hides the badge when it is 0 or less.
    void setCount(std::int64_t count);

private:
    QString m_appUri;
    QDBusConnection m_bus;
};

} // namespace pelimo
