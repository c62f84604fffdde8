#include "platform/notify/DBusNotificationCenter.h"

#include "platform/notify/NotificationMarkup.h"

#include "core/text/DisplayText.h"
#include "core/text/Utf8.h"
#include "platform/notify/NotifyLog.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace pelimo {
namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
const QString interfaceName = QStringLiteral("org.freedesktop.Notifications");
const QString defaultAction = QStringLiteral("default");

// The freedesktop sound theme's name for an incoming-message alert: the nearest thing to the
// platform's one default notification sound.
const QString defaultSoundName = QStringLiteral("message-new-instant");

constexpr uchar urgencyCritical = 2;
constexpr std::chrono::milliseconds longestSleep = std::chrono::minutes(1);
// The wall clock may jitter against the timer; only a real step back counts as a clock change.
constexpr std::chrono::milliseconds clockStepTolerance = std::chrono::seconds(2);

Timestamp systemNow()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

QString qs(const std::string& text)
{
    return QString::fromStdString(text);
}

bool contains(const std::vector<std::string>& list, const std::string& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

DBusNotificationCenter::DBusNotificationCenter(QDBusConnection bus, Options options, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_options(std::move(options))
{
    if (!m_options.clock)
        m_options.clock = systemNow;
    m_lastCheck = m_options.clock();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DBusNotificationCenter::checkReminders);

    if (!m_bus.isConnected()) {
        qCInfo(lcNotify) << "no session bus: notifications are off";
        return;
    }

    // Signals are taken only from the current owner of the service name: QtDBus matches the sender.
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(serviceName, objectPath, interfaceName, QStringLiteral("ActionInvoked"), this,
        SLOT(onActionInvoked(uint, QString)));

    m_watcher = new QDBusServiceWatcher(serviceName, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString&, const QString& oldOwner, const QString& newOwner) {
            if (!oldOwner.isEmpty())
                serverVanished();
            if (!newOwner.isEmpty())
                serverAppeared();
        });

    // Two quick questions to the bus daemon, once.
    QDBusConnectionInterface* daemon = m_bus.interface();
    m_serverActivatable = daemon->activatableServiceNames().value().contains(serviceName);
    m_serverRunning = daemon->isServiceRegistered(serviceName).value();
    if (serviceAvailable())
        queryCapabilities();
}

DBusNotificationCenter::~DBusNotificationCenter() = default;

bool DBusNotificationCenter::serviceAvailable() const
{
    return m_serverRunning || m_serverActivatable;
}

NotifAuthStatus DBusNotificationCenter::authorizationStatus() const
{
    return serviceAvailable() ? NotifAuthStatus::authorized : NotifAuthStatus::unsupported;
}

void DBusNotificationCenter::requestAuthorization()
{
    // Nothing to ask: a freedesktop notification server shows whatever reaches it.
}

void DBusNotificationCenter::setActivationHandler(ActivationHandler handler)
{
    m_activationHandler = std::move(handler);
}

void DBusNotificationCenter::setBadgeHandler(BadgeHandler handler)
{
    m_badgeHandler = std::move(handler);
}

void DBusNotificationCenter::add(const NotificationRequest& request)
{
    // A request takes the place of a pending one with its identifier, whatever its kind.
    m_schedule.remove({request.identifier});
    if (request.trigger) {
        if (!m_schedule.add(request, m_options.clock()))
            qCDebug(lcNotify) << "reminder" << qs(request.identifier) << "never fires; dropped";
        armTimer();
        return;
    }
    armTimer();
    deliver(request);
}

std::vector<NotificationRequest> DBusNotificationCenter::pendingRequests() const
{
    return m_schedule.pending();
}

std::vector<DeliveredNotification> DBusNotificationCenter::deliveredNotifications() const
{
    std::vector<DeliveredNotification> delivered;
    delivered.reserve(m_shown.size());
    for (const Shown& shown : m_shown)
        delivered.push_back(shown.notification);
    return delivered;
}

void DBusNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers)
{
    m_schedule.remove(identifiers);
    armTimer();
}

void DBusNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    if (m_shown.empty() || identifiers.empty())
        return;
    const std::unordered_set<std::string_view> withdrawn(identifiers.begin(), identifiers.end());
    std::erase_if(m_shown, [&](const Shown& shown) {
        if (!withdrawn.contains(shown.notification.request.identifier))
            return false;
        // Still unanswered: the reply handler closes it when its id arrives.
        if (shown.serverId != 0)
            closeOnServer(shown.serverId);
        return true;
    });
}

void DBusNotificationCenter::checkReminders()
{
    const Timestamp now = m_options.clock();
    if (now + clockStepTolerance < m_lastCheck) {
        qCInfo(lcNotify) << "the clock went back; reckoning reminders again";
        m_schedule.rearm(now);
    }
    m_lastCheck = now;
    for (const NotificationRequest& due : m_schedule.takeDue(now))
        deliver(due);
    armTimer();
}

void DBusNotificationCenter::armTimer()
{
    const std::optional<Timestamp> next = m_schedule.nextFiring();
    if (!next) {
        m_timer.stop();
        return;
    }
    // The timer runs on the monotonic clock, which stands still during a suspend and ignores a
    // changed wall clock: never sleep longer than a minute without looking at the wall clock.
    const auto untilNext = std::clamp(*next - m_options.clock(), std::chrono::milliseconds(0), longestSleep);
    m_timer.start(untilNext);
}

std::vector<DBusNotificationCenter::Shown>::iterator DBusNotificationCenter::findShown(const std::string& identifier)
{
    return std::find_if(m_shown.begin(), m_shown.end(),
        [&](const Shown& shown) { return shown.notification.request.identifier == identifier; });
}

void DBusNotificationCenter::deliver(const NotificationRequest& request)
{
    if (!serviceAvailable()) {
        qCDebug(lcNotify) << "no notification server; not shown:" << qs(request.identifier);
        return;
    }
    Shown shown;
    shown.notification = {request, m_options.clock()};
    shown.post = ++m_posts;
    auto existing = findShown(request.identifier);
    if (existing != m_shown.end()) {
        // The server replaces its notification in place when given its id.
        shown.serverId = existing->serverId;
        m_shown.erase(existing);
    }
    m_shown.push_back(std::move(shown));
    if (m_shown.size() > std::max<std::size_t>(m_options.deliveredLimit, 1))
        m_shown.erase(m_shown.begin());

    if (request.content.badge && m_badgeHandler)
        m_badgeHandler(*request.content.badge);

    if (m_capabilitiesKnown) {
        sendNotify(request.identifier);
        return;
    }
    if (!contains(m_waitingForCapabilities, request.identifier))
        m_waitingForCapabilities.push_back(request.identifier);
    // After the server left, the question also starts an activatable one again.
    if (!m_capabilityQueryPending)
        queryCapabilities();
}

void DBusNotificationCenter::sendNotify(const std::string& identifier)
{
    auto shown = findShown(identifier);
    if (shown == m_shown.end())
        return; // withdrawn while waiting
    const NotificationContent& content = shown->notification.request.content;

    QVariantMap hints;
    if (!m_options.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_options.desktopEntry);
    if (content.interruptionLevel == InterruptionLevel::timeSensitive)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(urgencyCritical));
    if (content.playsDefaultSound)
        hints.insert(QStringLiteral("sound-name"), defaultSoundName);

    // Titles and bodies come from channels and users. The body is markup only where the server
    // says so, and such servers (dunst among them) may read the summary as markup as well: both are
    // escaped there. Direction overrides and control characters are taken out of both (displayText),
    // so a right-to-left override cannot turn "gnp.exe" into "exe.png" and a NUL cannot cut the
    // summary.
    const QString title = qs(displayText(content.title));
    const QString plainBody = qs(displayText(content.body));
    const QString summary = m_bodyMarkup ? escapeNotificationMarkup(title) : title;
    const QString body = m_bodyMarkup ? escapeNotificationMarkup(plainBody) : plainBody;

    if (!m_appIcon)
        m_appIcon = m_options.appIcon ? m_options.appIcon() : QString();
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("Notify"));
    call << m_options.appName << shown->serverId << *m_appIcon << summary << body
         << QStringList{defaultAction, QStringLiteral("열기")} << hints << qint32(-1);

    const std::uint64_t post = shown->post;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier, post](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        auto shown = std::find_if(m_shown.begin(), m_shown.end(), [&](const Shown& s) { return s.post == post; });
        if (reply.isError()) {
            qCWarning(lcNotify) << "the notification server refused" << qs(identifier) << ":" << reply.error().message();
            if (shown != m_shown.end())
                m_shown.erase(shown);
            return;
        }
        const uint serverId = reply.value();
        if (shown != m_shown.end()) {
            shown->serverId = serverId;
            return;
        }
        // Withdrawn or replaced while the server was answering: take it down again, unless the
        // server reused the id for the replacement.
        const bool reused = std::any_of(m_shown.begin(), m_shown.end(),
            [&](const Shown& s) { return s.serverId == serverId; });
        if (!reused)
            closeOnServer(serverId);
    });
}

void DBusNotificationCenter::closeOnServer(uint serverId)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("CloseNotification"));
    call << serverId;
    m_bus.asyncCall(call);
}

void DBusNotificationCenter::queryCapabilities()
{
    // A newer question (after the server changed hands) makes the answer to an older one moot.
    const std::uint64_t query = ++m_capabilityQueries;
    m_capabilityQueryPending = true;
    QDBusMessage call =
        QDBusMessage::createMethodCall(serviceName, objectPath, interfaceName, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, query](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (query != m_capabilityQueries)
            return;
        m_capabilityQueryPending = false;
        const QDBusPendingReply<QStringList> reply = *w;
        // Without an answer, assume plain text: an unescaped "<" is safe there.
        m_bodyMarkup = !reply.isError() && reply.value().contains(QStringLiteral("body-markup"));
        m_capabilitiesKnown = true;
        const std::vector<std::string> waiting = std::exchange(m_waitingForCapabilities, {});
        for (const std::string& identifier : waiting)
            sendNotify(identifier);
    });
}

void DBusNotificationCenter::serverAppeared()
{
    m_serverRunning = true;
    m_capabilitiesKnown = false;
    queryCapabilities();
}

void DBusNotificationCenter::serverVanished()
{
    m_serverRunning = false;
    // Its notifications went with it, and a new server's ids mean nothing to us.
    m_shown.clear();
    m_waitingForCapabilities.clear();
    m_capabilitiesKnown = false;
    m_capabilityQueryPending = false;
    ++m_capabilityQueries;
}

void DBusNotificationCenter::onNotificationClosed(uint id, uint /*reason*/)
{
    std::erase_if(m_shown, [&](const Shown& shown) { return shown.serverId == id; });
}

void DBusNotificationCenter::onActionInvoked(uint id, const QString& actionKey)
{
    if (actionKey != defaultAction || !m_activationHandler)
        return;
    auto shown = std::find_if(m_shown.begin(), m_shown.end(), [&](const Shown& s) { return s.serverId == id; });
    if (shown == m_shown.end())
        return;
    // Copies: the handler may well withdraw this very notification.
    const std::string identifier = shown->notification.request.identifier;
    const UserInfo userInfo = shown->notification.request.content.userInfo;
    m_activationHandler(identifier, userInfo);
}

} // namespace pelimo
