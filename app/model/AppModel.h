#pragma once

#include "app/common/Observed.h"
#include "app/model/AppTypes.h"
#include "app/shell/NotificationRouter.h"
#include "core/cards/CardText.h"
#include "core/images/ImageCache.h"
#include "core/model/SubscriptionSummary.h"
#include "core/notify/NotifAuthStatus.h"
#include "core/notify/NotificationRequest.h"
#include "core/store/LocalStore.h"
#include "core/store/Observation.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;
class DeviceReauth;
class DeviceStore;
class HttpTransport;
class ImageCodec;
class ImagePrefetcher;
class InboxAccess;
class InboxFeedController;
class InboxOverview;
class InboxPoller;
class InboxRepository;
class KeyValueStore;
class NotificationCenter;
class Outbox;
class ReplyController;
class SyncEngine;
class TokenStore;
class UNNotifier;
class UpdateChecker;

// The one central model of the application. Its constructor creates every service once, in a
// fixed order, and wires them to each other; views receive the model and reach every service
// through it, never creating one themselves. Nothing talks to the network, the database or the
// desktop until bootstrap(), which the main window runs whenever it is shown, and a quiet start
// runs from the tray.
//
// The selection and the feed live in feed() (InboxFeedController), the subscriptions, unread
// counts and recent messages in overview() (InboxOverview); the model owns both and keeps them
// in step with the services. Its own observed fields notify only on a real change.
//
// Lives on the GUI thread. Blocking core calls run on pool() and are awaited; their answers are
// written back on the GUI thread, and an answer of a request that a newer one replaced is dropped.
class AppModel final : public NotificationTargets {
    Q_OBJECT
public:
    // Receives the identifier and user info of a notification the user clicked.
    using ClickHandler = std::function<void(const std::string& identifier, const UserInfo& userInfo)>;

    // What the model is built on. Everything left empty is made the way the running application
    // needs it; tests hand in their own pieces.
    struct Setup {
        Setup();

        // The process environment ("PELIMO_API", "PELIMO_SELECT", ...).
        std::map<std::string, std::string> environment;
        // $XDG_DATA_HOME/Pelimo; none when the data folder cannot be found (the inbox then lives
        // in memory and the images in the temporary folder).
        std::optional<std::filesystem::path> dataFolder;
        std::shared_ptr<HttpTransport> transport;  // none: libcurl
        std::shared_ptr<TokenStore> deviceTokens;  // none: the keyring item "device_token"
        std::optional<std::string> deviceName;     // the host's pretty name
        // none: the desktop's notification server over D-Bus, with its clicks and badges.
        NotificationCenter* notificationCenter = nullptr;
        // With a centre of one's own: how the model hears of clicks on its notifications.
        std::function<void(ClickHandler)> installClickHandler;
        KeyValueStore* defaults = nullptr;               // none: the user's settings (QSettings)
        std::shared_ptr<const ImageCodec> imageCodec;    // none: Qt's image readers
        QThreadPool* pool = nullptr;                     // none: a pool of the model's own
        // PELIMO_UPDATE_FEED when usable, else the download site's feed.
        std::string updateFeedUrl;
    };

    static constexpr std::int64_t messagesKeptPerChannel = 1000;
    static constexpr std::int64_t deletedRowsKeptDays = 90;
    static constexpr std::int64_t syncBackfillLimit = 2000;
    static constexpr int recentMessagesObserved = 30;
    static constexpr int revealDelayMs = 120;

    // Where the application keeps its files: $XDG_DATA_HOME/Pelimo (~/.local/share/Pelimo).
    static std::optional<std::filesystem::path> defaultDataFolder();
    // The inbox database "pelimo-inbox.sqlite" in the data folder, or, when it cannot be opened or
    // migrated (or there is no data folder), one in memory. Stops the process ("cannot create
    // local store") only when even the in-memory database fails.
    static OpenedLocalStore openLocalStore(const std::optional<std::filesystem::path>& dataFolder,
                                           Dispatcher dispatcher);
    // The message images' folder: "Attachments" in the data folder, else in the temporary folder.
    static ImageCache makeImageCache(const std::optional<std::filesystem::path>& dataFolder);
    // Runs each database observation delivery on the GUI thread, in commit order.
    static Dispatcher guiThreadDispatcher();
    // Sets the look of the whole application.
    static void applyTheme(ThemeMode mode);
    // What the user is told when the inbox could not be kept on disk.
    static QString inMemoryStoreNotice();

    explicit AppModel(Setup setup = Setup(), QObject* parent = nullptr);
    ~AppModel() override;

    // ---- Services (created once, never replaced) ------------------------------------------------
    const std::shared_ptr<APIClient>& api() const { return api_; }
    const std::shared_ptr<DeviceStore>& device() const { return device_; }
    const std::shared_ptr<DeviceReauth>& reauth() const { return reauth_; }
    const std::shared_ptr<LocalStore>& store() const { return store_; }
    const std::shared_ptr<Outbox>& outbox() const { return outbox_; }
    const std::shared_ptr<SyncEngine>& sync() const { return sync_; }
    const std::shared_ptr<InboxRepository>& repo() const { return repo_; }
    const std::shared_ptr<InboxAccess>& inboxAccess() const { return access_; }
    const std::shared_ptr<ImagePrefetcher>& imagePrefetcher() const { return prefetcher_; }
    const ImageCache& imageCache() const { return *imageCache_; }
    const std::shared_ptr<HttpTransport>& transport() const { return transport_; }
    UNNotifier& notifier() const { return *notifier_; }
    NotificationCenter& notificationCenter() const { return *center_; }
    InboxPoller* poller() const { return poller_; }
    UpdateChecker* updates() const { return updates_; }
    NotificationRouter* router() const { return router_; }
    InboxFeedController* feed() const { return feed_; }
    InboxOverview* overview() const { return overview_; }
    ReplyController* replies() const { return replies_; }
    KeyValueStore& defaults() const { return *defaults_; }
    QThreadPool* pool() const { return pool_; }
    const std::map<std::string, std::string>& environment() const { return environment_; }

    // ---- Observed fields ------------------------------------------------------------------------
    // A bootstrap is running.
    bool bootstrapping() const { return bootstrapping_.get(); }
    // The main window is the active window.
    bool windowActive() const { return windowActive_.get(); }
    NotifAuthStatus notifStatus() const { return notifStatus_.get(); }
    // Unread messages + unseen member replies + shown D-Day reminders; the tray and the launcher
    // entry show it.
    std::int64_t badgeCount() const { return badgeCount_.get(); }
    // The inbox lives in memory only this run; the main window shows this once.
    const std::optional<QString>& storageNotice() const { return storageNotice_.get(); }
    void dismissStorageNotice() { storageNotice_.set(std::nullopt); }
    const std::optional<BackupRoute>& backupRoute() const { return backupRoute_.get(); }
    void setBackupRoute(std::optional<BackupRoute> route) { backupRoute_.set(std::move(route)); }
    // A D-Day or to-do that its screen is to reveal once (then clears).
    const std::optional<std::string>& pendingDDayItemId() const { return pendingDDayItemId_.get(); }
    void setPendingDDayItemId(std::optional<std::string> id) { pendingDDayItemId_.set(std::move(id)); }
    const std::optional<std::string>& pendingTodoItemId() const { return pendingTodoItemId_.get(); }
    void setPendingTodoItemId(std::optional<std::string> id) { pendingTodoItemId_.set(std::move(id)); }
    // A D-Day or to-do a message card asked to make; its screen picks it up as the draft to edit.
    const std::optional<MessageDraft>& pendingDDayDraft() const { return pendingDDayDraft_.get(); }
    void setPendingDDayDraft(std::optional<MessageDraft> draft) { pendingDDayDraft_.set(std::move(draft)); }
    const std::optional<MessageDraft>& pendingTodoDraft() const { return pendingTodoDraft_.get(); }
    void setPendingTodoDraft(std::optional<MessageDraft> draft) { pendingTodoDraft_.set(std::move(draft)); }
    bool addOpen() const { return addOpen_.get(); }
    void setAddOpen(bool open) { addOpen_.set(open); }
    bool deviceManageOpen() const { return deviceManageOpen_.get(); }
    void setDeviceManageOpen(bool open) { deviceManageOpen_.set(open); }
    bool deviceIssueOpenOnAppear() const { return deviceIssueOpenOnAppear_.get(); }
    void setDeviceIssueOpenOnAppear(bool open) { deviceIssueOpenOnAppear_.set(open); }

    // The base of the badge number that reminder notifications carry: the unread total.
    std::int64_t badgeBase() const;

    // ---- Start-up and lifecycle -----------------------------------------------------------------
    // Runs the start-up sequence: the refused-token handler, registration and name, one full sync,
    // pruning, the live observations, the subscriptions, the initial selection (once the main
    // window has been shown), the inbox poller and the update checker. Ignored while one runs;
    // runs the whole sequence again after it has ended.
    void bootstrap();
    // The main window was shown: bootstrap, and make the initial selection a quiet start left out.
    void windowAppeared();
    // The main window became active (true) or stopped being active or closed (false).
    void setWindowActive(bool active);
    // Restarts the live observations of unread counts and recent messages.
    void startObservations();
    // Fetches the subscriptions; tracks channels that disappeared and raises their notice. A
    // failure changes nothing. Never fails.
    QCoro::Task<> refreshSubscriptions();
    void refreshDockBadge();
    QCoro::Task<> refreshNotificationStatus();

    // ---- Navigation (notification clicks, the tray window) --------------------------------------
    void openDDay(const QString& ddayId) override;
    void openTodo(const QString& todoId) override;
    QCoro::Task<> openOperatorResponse(const QString& channelId, const QString& messageId) override;
    void openMessage(const QString& channelId, const QString& messageId) override;

Q_SIGNALS:
    void bootstrappingChanged();
    void windowActiveChanged();
    void notifStatusChanged();
    void badgeCountChanged();
    void storageNoticeChanged();
    void backupRouteChanged();
    void pendingDDayItemIdChanged();
    void pendingTodoItemIdChanged();
    void pendingDDayDraftChanged();
    void pendingTodoDraftChanged();
    void addOpenChanged();
    void deviceManageOpenChanged();
    void deviceIssueOpenOnAppearChanged();

    // The main window should come forward (shown, restored, active).
    void openInboxRequested();
    // A bootstrap sequence has ended.
    void bootstrapFinished();

private:
    QCoro::Task<> runBootstrap();
    QCoro::Task<> makeInitialSelection();
    void applySubscriptions(std::vector<SubscriptionSummary> list);
    void updateRemovalNotice();
    void clearShownRemovals();
    QCoro::Task<bool> sendUnsubscribe(SubscriptionSummary subscription);
    void reveal(bool dday, std::string id);

    std::map<std::string, std::string> environment_;
    std::optional<std::filesystem::path> dataFolder_;
    std::unique_ptr<KeyValueStore> ownDefaults_;
    KeyValueStore* defaults_ = nullptr;
    QThreadPool* pool_ = nullptr;
    std::shared_ptr<HttpTransport> transport_;
    NotificationCenter* center_ = nullptr;

    UpdateChecker* updates_ = nullptr;
    NotificationRouter* router_ = nullptr;
    std::shared_ptr<TokenStore> deviceTokens_;
    std::shared_ptr<APIClient> api_;
    std::shared_ptr<DeviceStore> device_;
    std::shared_ptr<DeviceReauth> reauth_;
    std::unique_ptr<UNNotifier> notifier_;
    std::shared_ptr<LocalStore> store_;
    std::shared_ptr<Outbox> outbox_;
    std::shared_ptr<SyncEngine> sync_;
    InboxPoller* poller_ = nullptr;
    std::optional<ImageCache> imageCache_;
    std::shared_ptr<InboxRepository> repo_;
    std::shared_ptr<ImagePrefetcher> prefetcher_;
    std::shared_ptr<InboxAccess> access_;
    InboxOverview* overview_ = nullptr;
    InboxFeedController* feed_ = nullptr;
    ReplyController* replies_ = nullptr;

    bool windowShown_ = false;         // the main window has appeared at least once
    bool selectionDeferred_ = false;   // a bootstrap ran without a shown window
    quint64 subscriptionRefreshes_ = 0; // the newest refresh; older answers are dropped

    Observed<bool> bootstrapping_{this, &AppModel::bootstrappingChanged};
    Observed<bool> windowActive_{this, &AppModel::windowActiveChanged};
    Observed<NotifAuthStatus> notifStatus_{this, &AppModel::notifStatusChanged, NotifAuthStatus::notDetermined};
    Observed<std::int64_t> badgeCount_{this, &AppModel::badgeCountChanged};
    Observed<std::optional<QString>> storageNotice_{this, &AppModel::storageNoticeChanged};
    Observed<std::optional<BackupRoute>> backupRoute_{this, &AppModel::backupRouteChanged};
    Observed<std::optional<std::string>> pendingDDayItemId_{this, &AppModel::pendingDDayItemIdChanged};
    Observed<std::optional<std::string>> pendingTodoItemId_{this, &AppModel::pendingTodoItemIdChanged};
    Observed<std::optional<MessageDraft>> pendingDDayDraft_{this, &AppModel::pendingDDayDraftChanged};
    Observed<std::optional<MessageDraft>> pendingTodoDraft_{this, &AppModel::pendingTodoDraftChanged};
    Observed<bool> addOpen_{this, &AppModel::addOpenChanged};
    Observed<bool> deviceManageOpen_{this, &AppModel::deviceManageOpenChanged};
    Observed<bool> deviceIssueOpenOnAppear_{this, &AppModel::deviceIssueOpenOnAppearChanged};
};

} // namespace pelimo
