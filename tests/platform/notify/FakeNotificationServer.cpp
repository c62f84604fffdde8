#include "tests/platform/notify/FakeNotificationServer.h"

namespace pelimo::test {

// Each instance opens its own named session-bus connection; Qt returns the existing connection
// when one with that name is already open, so two live servers with the default name would share
// one connection.
FakeNotificationServer::FakeNotificationServer(QStringList capabilities, const QString& connectionName)
    : m_capabilities(std::move(capabilities))
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
{
}

FakeNotificationServer::~FakeNotificationServer()
{
    // Giving up the name and object first lets the centre under test see the server leave before
    // the connection closes.
    stop();
    QDBusConnection::disconnectFromBus(m_connection.name());
}

bool FakeNotificationServer::start()
{
    // The name is claimed only after the object is exported, because && skips registerService when
    // registerObject fails; a client that sees the name appear can already call the object.
    return m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
               QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
        && m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void FakeNotificationServer::stop()
{
    m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
    const QString& body, const QStringList& actions, const QVariantMap& hints, int)
{
    // A nonzero replacesId is reused as the assigned id, otherwise the counter gives the next one,
    // so 0 is never assigned: two fresh calls get 1 and 2, and a later call with replacesId 1 gets
    // 1 again.
    const uint id = replacesId != 0 ? replacesId : m_nextId++;
    notified.push_back({appName, replacesId, summary, body, actions, hints, id, appIcon});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id)
{
    closed.push_back(id);
    // Reason 3 is the notification spec's code for a close requested through CloseNotification,
    // unlike the 2 that dismiss sends.
    Q_EMIT NotificationClosed(id, 3);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return m_capabilities;
}

} // namespace pelimo::test
