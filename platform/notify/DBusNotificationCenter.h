#pragma once

#include "core/notify/NotificationCenter.h"
#include "core/notify/ReminderSchedule.h"

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDBusServiceWatcher;

namespace pelimo {

// How the application presents itself to the notification server.
struct DesktopNotificationOptions {
    // Shown by the server as the sender.
    QString appName = QStringLiteral("Pelimo");
    // The .desktop file name without extension, for servers that look up the icon there.
    QString desktopEntry = QStringLiteral("pelimo");
    // The sender's icon (a theme name or a file), asked for once, when the first notification is
    // shown: finding it reads the icon themes, which the start need not wait for.
    std::function<QString()> appIcon;
    // How many shown notifications the record keeps. Servers that keep notifications in a
    // history may never report them closed; beyond this the oldest are forgotten (not closed).
    std::size_t deliveredLimit = 1000;
    // Wall-clock time; the system clock when empty. Tests set it.
    std::function<Timestamp()> clock;
};

// Desktop notifications through org.freedesktop.Notifications on the session bus.
//
// The server knows only its own numeric ids, so this centre keeps the record the application asks
// about: which request identifier each shown notification has, its user info, and which calendar
// requests are waiting. Reminders fire from its own scheduler while the application runs (the
// launcher starts it at login); after a suspend or a clock change they are reckoned again from
// the wall clock, within a minute.
//
// Lives on the GUI thread; every call returns at once (D-Bus calls are asynchronous; the service
// check at construction asks only the bus daemon).
//
// For the application shell:
// - Clicks: setActivationHandler() receives the identifier and user info of a notification the
//   user clicked (the server's "default" action), once per click, on the GUI thread. The user
//   info keys tell what to open: "ddayId", "todoId", "opChannelId" + "opMessageId",
//   "messageId" + "appId".
// - Badge: setBadgeHandler() receives the badge number of each notification that carries one,
//   when it is shown (reminders planned with the unread total as their base). Forward it to the
//   LauncherBadge and the tray icon.
// - On resume from suspend (logind's PrepareForSleep(false)) the shell may call checkReminders()
//   so reminders due during the sleep show at once rather than within the minute.
class DBusNotificationCenter final : public QObject, public NotificationCenter {
    Q_OBJECT

public:
    using Clock = std::function<Timestamp()>;
    using ActivationHandler = std::function<void(const std::string& identifier, const UserInfo& userInfo)>;
    using BadgeHandler = std::function<void(std::int64_t badge)>;

    using Options = DesktopNotificationOptions;

    explicit DBusNotificationCenter(QDBusConnection bus = QDBusConnection::sessionBus(), Options options = {},
        QObject* parent = nullptr);
    ~DBusNotificationCenter() override;

    // A notification server is on the bus or can be started by it.
    bool serviceAvailable() const override;
    // authorized with a server, unsupported without: the freedesktop interface has no permission.
    NotifAuthStatus authorizationStatus() const override;
    void requestAuthorization() override;

    void add(const NotificationRequest& request) override;
    std::vector<NotificationRequest> pendingRequests() const override;
    std::vector<DeliveredNotification> deliveredNotifications() const override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;

    void setActivationHandler(ActivationHandler handler);
    void setBadgeHandler(BadgeHandler handler);

public Q_SLOTS:
    // Shows every reminder due by the wall clock now and sets the timer for the next one.
    void checkReminders();

private Q_SLOTS:
    void onNotificationClosed(uint id, uint reason);
    void onActionInvoked(uint id, const QString& actionKey);

private:
    struct Shown {
        DeliveredNotification notification;
        uint serverId = 0;       // 0 until the server has answered
        std::uint64_t post = 0;  // which of our Notify calls shows it
    };

    void deliver(const NotificationRequest& request);
    void sendNotify(const std::string& identifier);
    void closeOnServer(uint serverId);
    void queryCapabilities();
    void serverAppeared();
    void serverVanished();
    void armTimer();
    std::vector<Shown>::iterator findShown(const std::string& identifier);

    QDBusConnection m_bus;
    Options m_options;
    std::optional<QString> m_appIcon;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_serverRunning = false;
    bool m_serverActivatable = false;
    // Whether the server reads bodies as markup; Notify calls wait until it has said.
    bool m_capabilitiesKnown = false;
    bool m_bodyMarkup = false;
    bool m_capabilityQueryPending = false;
    std::uint64_t m_capabilityQueries = 0;
    std::vector<std::string> m_waitingForCapabilities;

    std::vector<Shown> m_shown; // oldest first
    std::uint64_t m_posts = 0;
    ReminderSchedule m_schedule;
    QTimer m_timer;
    Timestamp m_lastCheck{};

    ActivationHandler m_activationHandler;
    BadgeHandler m_badgeHandler;
};

} // namespace pelimo
