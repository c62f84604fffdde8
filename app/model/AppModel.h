#pragma once

#include "app/common/Observed.h"
#include "app/model/AppTypes.h"
#include "app/services/AppServices.h"
#include "app/shell/NotificationRouter.h"
#include "core/cards/CardText.h"
#include "core/inbox/SidebarItem.h"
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
class QTimer;

namespace pelimo {

class APIClient;
class DeviceReauth;
class FeatureHooks;
class DeviceStore;
class ExternalIDEditorModel;
class HttpTransport;
class ImageCodec;
class ImagePrefetcher;
class InboxAccess;
class InboxFeedController;
class InboxOverview;
class InboxPoller;
class KeyringAccess;
class InboxRepository;
class KeyValueStore;
class NotificationCenter;
class Outbox;
class ReplyController;
class SyncEngine;
class TokenStore;
class UNNotifier;
class UpdateChecker;

// The central state of the application: the fields the start-up, the navigation and the badge
// share. It receives the long-lived services (AppServices) and makes the inbox's controllers on
// them; every other capability is a feature module whose hooks the model runs at the points of
// the start-up and activation sequences. Nothing talks to the network, the database or the
// desktop until bootstrap(), which the main window's first appearance runs, or a quiet start
// from the tray; it runs once per process.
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
    using ClickHandler = AppServices::ClickHandler;

    // What the services are built on (see AppServices::Setup).
    using Setup = AppServices::Setup;

    static constexpr std::int64_t messagesKeptPerChannel = 1000;
    static constexpr std::int64_t deletedRowsKeptDays = 90;
    static constexpr int recentMessagesObserved = 30;
    static constexpr int revealDelayMs = 120;

    // Sets the look of the whole application.
    static void applyTheme(ThemeMode mode);
    // What the user is told when the inbox could not be kept on disk.
    static QString inMemoryStoreNotice();

    // The model on services built from `setup`.
    explicit AppModel(Setup setup = Setup(), QObject* parent = nullptr);
    explicit AppModel(std::shared_ptr<AppServices> services, QObject* parent = nullptr);
    ~AppModel() override;

    // The feature modules whose hooks run at start-up, on window activation, at a day change and
    // in the badge; owned by whoever put the application together, and outliving the model.
    void setFeatures(std::vector<FeatureHooks*> features) { features_ = std::move(features); }

    // ---- Services (created once, never replaced) ------------------------------------------------
    AppServices& services() const { return *services_; }
    const std::shared_ptr<APIClient>& api() const;
    const std::shared_ptr<DeviceStore>& device() const;
    const std::shared_ptr<LocalStore>& store() const;
    const std::shared_ptr<HttpTransport>& transport() const;
    const ImageCache& imageCache() const;
    UNNotifier& notifier() const;
    NotificationCenter& notificationCenter() const;
    KeyValueStore& defaults() const;
    QThreadPool* pool() const;
    const std::map<std::string, std::string>& environment() const;

    // ---- Controllers of the inbox ---------------------------------------------------------------
    InboxPoller* poller() const { return poller_; }
    UpdateChecker* updates() const { return updates_; }
    NotificationRouter* router() const { return router_; }
    InboxFeedController* feed() const { return feed_; }
    InboxOverview* overview() const { return overview_; }
    // Whether the device token can be read, and the user's request to unlock its keyring.
    KeyringAccess* keyring() const { return keyring_; }
    ReplyController* replies() const { return replies_; }
    // The one external-identifier editor of the process, shared by the add-code dialog and the
    // settings window; made on first use with the API client as its binder.
    ExternalIDEditorModel& idEditor();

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
    // window has been shown), the inbox poller and the update checker. Once per process: later
    // calls are ignored.
    void bootstrap();
    // The main window was shown: the first time, bootstrap; later, only the initial selection a
    // quiet start left out.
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
    // While the device token cannot be read: reads it again, and when it can be read now, ends
    // the keyring notice and syncs at once. Called when the keyring reports a change and on
    // window activation.
    QCoro::Task<> checkKeyring();

    // ---- Navigation (notification clicks, the tray window) --------------------------------------
    void openDDay(const QString& ddayId) override;
    void openTodo(const QString& todoId) override;
    QCoro::Task<> openOperatorResponse(const QString& channelId, const QString& messageId) override;
    void openMessage(const QString& channelId, const QString& messageId) override;
    void openChannel(const QString& channelId) override;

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
    // The operator asked for the responses to one sent message of an operated channel (an alert,
    // the sidebar or the tray); the console completes it once that channel is on screen.
    void operatorResponseOpened(const QString& channelId, const QString& messageId);
    // A bootstrap sequence has ended.
    void bootstrapFinished();
    // The local calendar day changed (midnight, or a wake from sleep across it): day labels and
    // reminder plans follow.
    void dayChanged();

private:
    QCoro::Task<> runBootstrap();
    // Asks the keyring to unlock (its prompt: the user pressed "잠금 해제"), then checkKeyring().
    QCoro::Task<> unlockKeyring();
    QCoro::Task<> makeInitialSelection();
    // Selects the first channel when the start chose D-Day only for want of a cached list.
    void settleProvisionalSelection();
    // Pruning of the database and the image cache, on the pool.
    void startHousekeeping();
    void applySubscriptions(std::vector<SubscriptionSummary> list);
    void updateRemovalNotice();
    void clearShownRemovals();
    QCoro::Task<bool> sendUnsubscribe(SubscriptionSummary subscription);
    void reveal(bool dday, std::string id);
    void armDayTimer();

    std::shared_ptr<AppServices> services_;
    std::vector<FeatureHooks*> features_;
    QTimer* dayTimer_ = nullptr;

    UpdateChecker* updates_ = nullptr;
    NotificationRouter* router_ = nullptr;
    InboxPoller* poller_ = nullptr;
    InboxOverview* overview_ = nullptr;
    InboxFeedController* feed_ = nullptr;
    KeyringAccess* keyring_ = nullptr;
    bool checkingKeyring_ = false;
    ReplyController* replies_ = nullptr;
    ExternalIDEditorModel* idEditor_ = nullptr;

    bool bootstrapStarted_ = false;    // the start-up sequence ran (or runs) in this process
    bool windowShown_ = false;         // the main window has appeared at least once
    bool selectionDeferred_ = false;   // a bootstrap ran without a shown window
    quint64 subscriptionRefreshes_ = 0; // the newest refresh; older answers are dropped
    bool applyNextSyncedSubscriptions_ = false; // the start-up sync's list is this start's refresh
    bool provisionalSelection_ = false;         // D-Day chosen only because no list was cached
    std::optional<SidebarItem> startSelection_; // the channel the start chose from the cache, until its refresh
    std::optional<std::string> readOnceShown_;  // the channel chosen on screen, read once its feed shows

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
