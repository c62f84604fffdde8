#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace pelimo::test {

// A notification server of our own on the test's session bus, on its own connection, so the
// centre under test talks to it through the bus daemon exactly as to a real one.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notify {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        uint assignedId = 0;
        QString appIcon;
    };

    explicit FakeNotificationServer(QStringList capabilities, const QString& connectionName = "fake-server");
    ~FakeNotificationServer() override;

    // Takes the well-known name; false when the bus refuses.
    bool start();
    void stop();

    std::vector<Notify> notified;
    std::vector<uint> closed;

    // What a user does to a shown notification.
    void click(uint id) { Q_EMIT ActionInvoked(id, QStringLiteral("default")); }
    void dismiss(uint id) { Q_EMIT NotificationClosed(id, 2); }

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
        const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString& actionKey);

private:
    QStringList m_capabilities;
    QDBusConnection m_connection;
    uint m_nextId = 1;
};

} // namespace pelimo::test
