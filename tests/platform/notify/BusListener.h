#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <vector>

namespace pelimo::test {

// Receives launcher-entry updates and stray notification signals for the tests.
class BusListener : public QObject {
    Q_OBJECT

public:
    struct LauncherUpdate {
        QString appUri;
        QVariantMap properties;
    };
    std::vector<LauncherUpdate> launcherUpdates;

public Q_SLOTS:
    void onLauncherUpdate(const QString& appUri, const QVariantMap& properties)
    {
        launcherUpdates.push_back({appUri, properties});
    }
};

// A peer that is not the notification server but sends the server's signals.
class ImpostorServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit ImpostorServer(QDBusConnection connection) : m_connection(connection)
    {
        m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
            QDBusConnection::ExportAllSignals);
    }
    void click(uint id) { Q_EMIT ActionInvoked(id, QStringLiteral("default")); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QDBusConnection m_connection;
};

} // namespace pelimo::test
