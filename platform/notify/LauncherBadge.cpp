#include "platform/notify/LauncherBadge.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace pelimo {

LauncherBadge::LauncherBadge(QString desktopFileId, QDBusConnection bus)
    : m_appUri(QStringLiteral("application://") + desktopFileId)
    , m_bus(std::move(bus))
{
}

void LauncherBadge::setCount(std::int64_t count)
{
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/pelimo/mac/LauncherEntry"),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // For example, -3 sends count 0 with count-visible false, and 5 sends 5 with true.
    const QVariantMap properties{
        {QStringLiteral("count"), QVariant::fromValue<qint64>(count > 0 ? count : 0)},
        {QStringLiteral("count-visible"), count > 0},
    };
    update << m_appUri << properties;
    m_bus.send(update);
}

} // namespace pelimo
