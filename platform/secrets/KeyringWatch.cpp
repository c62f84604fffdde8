#include "platform/secrets/KeyringWatch.h"

#include "platform/secrets/SecretsLog.h"

#include <QDBusConnection>

namespace pelimo {

namespace {

constexpr const char* secretsName = "org.freedesktop.secrets";

struct WatchedSignal {
    const char* interface;
    const char* name;
};

// The service announces collections appearing, going and changing (gnome-keyring and KeePassXC
// send CollectionChanged when a collection's Locked property flips); collections announce their
// items changing, and both announce their properties.
constexpr WatchedSignal watchedSignals[] = {
    {"org.freedesktop.Secret.Service", "CollectionChanged"},
    {"org.freedesktop.Secret.Service", "CollectionCreated"},
    {"org.freedesktop.Secret.Service", "CollectionDeleted"},
    {"org.freedesktop.Secret.Collection", "ItemChanged"},
    {"org.freedesktop.DBus.Properties", "PropertiesChanged"},
};

} // namespace

KeyringWatch::KeyringWatch(QObject* parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    listening_ = true;
    for (const WatchedSignal& watched : watchedSignals) {
        // Any object path: collections have paths of their own.
        if (!bus.connect(QString::fromLatin1(secretsName), QString(), QString::fromLatin1(watched.interface),
                         QString::fromLatin1(watched.name), this, SLOT(onBusSignal()))) {
            listening_ = false;
            qCDebug(lcSecrets) << "cannot listen for" << watched.name << "from the Secret Service";
        }
    }
}

void KeyringWatch::onBusSignal()
{
    Q_EMIT changed();
}

} // namespace pelimo
