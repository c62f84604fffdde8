#include "app/model/AppModel.h"

#include "app/cards/ReplyController.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/KeyringAccess.h"
#include "app/model/ExternalIDEditorModel.h"
#include "app/model/FeatureHooks.h"
#include "core/inbox/RemovedChannels.h"
#include "app/shell/UpdateChecker.h"
#include "app/sync/InboxPoller.h"
#include "core/api/APIClient.h"
#include "core/calendar/Localized.h"
#include "core/codes/APIExternalIDBinding.h"
#include "core/device/DeviceReauth.h"
#include "core/device/DeviceStore.h"
#include "core/inbox/DetailNotice.h"
#include "core/launch/NotificationRoute.h"
#include "core/notify/UNNotifier.h"
#include "core/settings/DefaultsDictionary.h"
#include "core/sync/InboxRepository.h"
#include "core/store/DatabaseQueue.h"
#include "core/sync/SyncEngine.h"
#include "platform/secrets/KeyringWatch.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

Q_LOGGING_CATEGORY(lcModel, "com.pelimo.mac.app")

namespace {

constexpr std::string_view knownSubscriptionsKey = "knownSubscriptions";
constexpr std::string_view pendingRemovalsKey = "pendingRemovals";
constexpr const char* selectVariable = "PELIMO_SELECT";

std::optional<std::string> lookup(const std::map<std::string, std::string>& environment, const char* name)
{
    const auto it = environment.find(name);
    if (it == environment.end())
        return std::nullopt;
    return it->second;
}

} // namespace

void AppModel::applyTheme(ThemeMode mode)
{
    Theme::apply(mode);
}

QString AppModel::inMemoryStoreNotice()
{
    return QString::fromStdString(
        localized("받은 알림을 저장할 수 없어 이번 실행 동안만 보관합니다. 앱을 닫으면 받은 알림이 사라집니다. "
                  "저장 공간과 폴더 권한을 확인해 주십시오."));
}

AppModel::AppModel(Setup setup, QObject* parent)
    : AppModel(AppServices::build(std::move(setup)), parent)
{
}

AppModel::AppModel(std::shared_ptr<AppServices> services, QObject* parent)
    : NotificationTargets(parent)
    , services_(std::move(services))
{
    AppServices& s = *services_;
    if (s.inMemoryReason) {
        qCWarning(lcModel) << "inbox kept in memory only:" << QString::fromStdString(*s.inMemoryReason);
        storageNotice_.set(inMemoryStoreNotice());
    }
    QPointer<AppModel> self(this);
    // A database file that stops taking writes (read-only, damaged, disk full) moves the inbox to
    // memory: the same notice as a file that could not be opened, and one log line.
    s.store->queue()->setFallbackHandler([self](const DatabaseError& cause) {
        const QString reason = QString::fromUtf8(cause.what());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, reason] {
            qCWarning(lcModel) << "inbox database cannot be written, kept in memory from now on:" << reason;
            if (self)
                self->storageNotice_.set(inMemoryStoreNotice());
        }, Qt::QueuedConnection);
    });
    if (s.installBadgeHandler) {
        s.installBadgeHandler([self] {
            if (self)
                self->refreshDockBadge();
        });
    }

    updates_ = new UpdateChecker({s.transport, s.defaults, s.updateFeedUrl, UpdateChecker::currentBuild(), s.pool},
                                 this);
    router_ = new NotificationRouter(this);

    poller_ = new InboxPoller(s.notifier.get(), s.pool, this);
    // Nothing is on screen until the main window is active: a quiet start announces everything.
    poller_->setWindowVisible(false);
    QThreadPool* pool = s.pool;
    poller_->setImagePrefetcher(s.prefetcher);
    // While the device token cannot be read (its keyring collection is locked), nothing is sent:
    // every request would go without the token and be refused. The tick says so to the window.
    keyring_ = new KeyringAccess(this);
    poller_->setSyncProvider([sync = s.sync, device = s.device, self] {
        const bool locked = device->loadToken().kind() == TokenLoad::Kind::unavailable;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, locked] {
            if (self)
                self->keyring_->setLocked(locked);
        }, Qt::QueuedConnection);
        if (locked)
            return std::vector<InboxItem>{};
        return sync->syncAll();
    });
    connect(keyring_, &KeyringAccess::unlockRequested, this, [this] { unlockKeyring(); });
    // The keyring says when a collection unlocks: receiving resumes at once, not a tick later.
    if (s.keyringWatch)
        connect(s.keyringWatch.get(), &KeyringWatch::changed, this, [this] { checkKeyring(); });
    // The poller calls this on the GUI thread; the write goes to the pool.
    poller_->setMarkViewedRead([repo = s.repo, pool](const std::string& appId) {
        pool->start([repo, appId] {
            try {
                repo->markAppRead(appId);
            } catch (...) {
            }
        });
    });

    // The list the start-up sync fetched is the start's subscription refresh (see runBootstrap).
    s.sync->setSubscriptionsHandler([self](const std::vector<SubscriptionSummary>& list) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, list] {
            if (self && self->applyNextSyncedSubscriptions_) {
                self->applyNextSyncedSubscriptions_ = false;
                ++self->subscriptionRefreshes_; // an older refresh still under way is dropped
                self->applySubscriptions(list);
                self->settleProvisionalSelection();
            }
        }, Qt::QueuedConnection);
    });

    // The screens' side of the inbox: selection and feed, sidebar and tray summaries, replies.
    overview_ = new InboxOverview(s.access, this);
    feed_ = new InboxFeedController(s.access, pool, this);
    replies_ = new ReplyController({ReplyController::sendThrough(s.api), ReplyController::recordIn(s.store),
                                    // replies_ goes before feed_ (see the destructor)
                                    [this] { return feed_->reloadFeed(); },
                                    pool},
                                   this);
    feed_->setUnsubscribeHook([this](const SubscriptionSummary& subscription) { return sendUnsubscribe(subscription); });
    connect(feed_, &InboxFeedController::openInboxRequested, this, &AppModel::openInboxRequested);
    connect(feed_, &InboxFeedController::viewingChannelChanged, poller_,
            [poller = poller_](std::optional<std::string> channelId) { poller->setViewingApp(std::move(channelId)); });
    // A channel chosen on screen is read as soon as its messages are on screen, locally: its badge
    // clears now, and the outbox tells the service whenever it answers. Not sooner: marking a
    // channel of a thousand unread messages holds the database for a while, and the feed's first
    // read comes first. (The feed marks it again after its refresh, which then changes nothing and
    // queues nothing.)
    connect(feed_, &InboxFeedController::viewingChannelChanged, this,
            [this](std::optional<std::string> channelId) { readOnceShown_ = std::move(channelId); });
    connect(feed_, &InboxFeedController::feedShown, this, [this, repo = s.repo, pool](const std::string& channelId) {
        if (readOnceShown_ != channelId)
            return;
        readOnceShown_.reset();
        pool->start([repo, channelId] {
            try {
                repo->markAppRead(channelId);
            } catch (...) {
            }
        });
    });
    connect(overview_, &InboxOverview::unreadTotalChanged, this, &AppModel::refreshDockBadge);
    connect(overview_, &InboxOverview::operatorUnseenTotalChanged, this, &AppModel::refreshDockBadge);

    // Clicks on notifications reach the model through the router, which holds it weakly.
    router_->setModel(this);
    if (s.installClickHandler) {
        s.installClickHandler([router = QPointer<NotificationRouter>(router_)](const std::string&,
                                                                               const UserInfo& userInfo) {
            if (router)
                router->didReceive(userInfo);
        });
    }

    // Quitting (the menu, the tray, the session ending) stops the network at once: the window's
    // teardown and the pools' last work then wait for no request.
    if (s.ownsPool()) {
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { services_->stopNetwork(); });
    }

    dayTimer_ = new QTimer(this);
    dayTimer_->setSingleShot(true);
    connect(dayTimer_, &QTimer::timeout, this, [this] {
        armDayTimer();
        for (FeatureHooks* feature : features_)
            feature->dayChanged();
        Q_EMIT dayChanged();
    });
    armDayTimer();
}

AppModel::~AppModel()
{
    // The modules go with the model; none of their hooks runs from here on.
    features_.clear();
    // The objects that hold raw pointers to services go first; then the pool finishes what runs.
    delete replies_;
    delete idEditor_;
    delete feed_;
    delete overview_;
    delete poller_;
    delete updates_;
    if (services_->ownsPool()) {
        // Requests to a service that does not answer would hold the wait for their whole time
        // limit: they end now, and what they were doing stays for the next start.
        services_->stopNetwork();
        services_->pool->waitForDone();
    }
}

const std::shared_ptr<APIClient>& AppModel::api() const { return services_->api; }

ExternalIDEditorModel& AppModel::idEditor()
{
    if (!idEditor_)
        idEditor_ = new ExternalIDEditorModel(std::make_shared<APIExternalIDBinding>(services_->api), services_->pool, this);
    return *idEditor_;
}
const std::shared_ptr<DeviceStore>& AppModel::device() const { return services_->device; }
const std::shared_ptr<LocalStore>& AppModel::store() const { return services_->store; }
const std::shared_ptr<HttpTransport>& AppModel::transport() const { return services_->transport; }
const ImageCache& AppModel::imageCache() const { return *services_->imageCache; }
UNNotifier& AppModel::notifier() const { return *services_->notifier; }
NotificationCenter& AppModel::notificationCenter() const { return *services_->center; }
KeyValueStore& AppModel::defaults() const { return *services_->defaults; }
QThreadPool* AppModel::pool() const { return services_->pool; }
const std::map<std::string, std::string>& AppModel::environment() const { return services_->environment; }

void AppModel::armDayTimer()
{
    // A single shot at the next local midnight; re-armed at each firing, so a clock or zone change
    // moves the next one. A sleep across midnight fires late, on wake, which is when it matters.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight = now.date().addDays(1).startOfDay();
    const qint64 ms = std::max<qint64>(1000, now.msecsTo(midnight) + 50);
    dayTimer_->start(static_cast<int>(std::min<qint64>(ms, 24LL * 3600 * 1000)));
}

std::int64_t AppModel::badgeBase() const
{
    return overview_->unreadTotal();
}

// ---- Start-up ------------------------------------------------------------------------------------

void AppModel::bootstrap()
{
    // Once per process: the window coming back (un-minimised, reopened from the tray) finds the
    // sync, the pollers and the update check already running.
    if (bootstrapStarted_)
        return;
    bootstrapStarted_ = true;
    bootstrapping_.set(true);
    runBootstrap();
}

void AppModel::windowAppeared()
{
    windowShown_ = true;
    if (!bootstrapStarted_) {
        bootstrap();
    } else if (selectionDeferred_) {
        // The bootstrap (of a quiet start) passed the selection while nothing was on screen.
        selectionDeferred_ = false;
        makeInitialSelection();
    }
}

QCoro::Task<> AppModel::runBootstrap()
{
    QPointer<AppModel> self(this);
    selectionDeferred_ = false;

    services_->api->setOnUnauthorized([reauth = services_->reauth](const std::optional<std::string>& refused) {
        return reauth->handleUnauthorized(refused);
    });

    // What is kept on this machine comes first, before any network call: the features' lists, the
    // cached subscriptions, the selection and the observations of the inbox. A service that is
    // slow, stalled or away changes nothing of what the window shows first.
    for (FeatureHooks* feature : std::vector<FeatureHooks*>(features_)) {
        auto loading = feature->loadLocal();
        co_await loading;
        if (!self)
            co_return;
    }

    if (overview_->subscriptions().empty()) {
        auto loading = QtConcurrent::run(services_->pool, [store = services_->store] {
            try {
                return store->loadSubscriptions();
            } catch (...) {
                return std::vector<SubscriptionSummary>{};
            }
        });
        auto cached = co_await loading;
        if (!self)
            co_return;
        if (overview_->subscriptions().empty())
            overview_->setSubscriptions(std::move(cached));
    }

    if (windowShown_) {
        auto selecting = makeInitialSelection();
        co_await selecting;
        if (!self)
            co_return;
    } else {
        // A quiet start shows nothing, so nothing is selected (and marked read) until it is.
        selectionDeferred_ = true;
    }
    // The unread counts and the newest messages of all channels after the selection: the
    // selected channel's first read goes to the database before theirs.
    startObservations();

    // Then the network, one bounded step after the other; none of them holds up local work.
    // Registration (when the device has no token yet) and the name.
    auto preparing = QtConcurrent::run(services_->pool, [device = services_->device] {
        try {
            device->token();
        } catch (...) {
        }
        device->reportNameIfNeeded();
    });
    co_await preparing;
    if (!self)
        co_return;

    // The start-up sync is the poller's first tick, which announces nothing; the subscription list
    // it fetches is the one this start applies (one request for both).
    applyNextSyncedSubscriptions_ = true;
    auto syncing = poller_->pollNow();
    co_await syncing;
    if (!self)
        co_return;
    if (applyNextSyncedSubscriptions_) {
        // The sync could not fetch the list; the cached one stays until a later refresh.
        applyNextSyncedSubscriptions_ = false;
    }
    // From here on a channel on screen is one the user has been reading: a later refresh never
    // takes it away for a notice.
    startSelection_.reset();
    startHousekeeping();

    poller_->start(InboxPoller::FirstTick::afterPause);
    for (FeatureHooks* feature : std::vector<FeatureHooks*>(features_)) {
        auto starting = feature->bootstrap();
        co_await starting;
        if (!self)
            co_return;
    }
    updates_->start();
    refreshDockBadge();

    bootstrapping_.set(false);
    Q_EMIT bootstrapFinished();
}

void AppModel::settleProvisionalSelection()
{
    if (!provisionalSelection_)
        return;
    provisionalSelection_ = false;
    const auto& subscriptions = overview_->subscriptions();
    // Only while the start's own choice stands: a selection the user made is kept.
    if (subscriptions.empty() || feed_->selection() != SidebarItem::dday())
        return;
    feed_->setSelection(SidebarItem::app(subscriptions.front().applicationId));
    poller_->setViewingApp(subscriptions.front().applicationId);
}

void AppModel::startHousekeeping()
{
    // Pruning and the image sweep run once the inbox is on screen, on the pool: the database
    // serves the window's first reads before it serves them.
    services_->pool->start([store = services_->store, cache = *services_->imageCache] {
        try {
            store->prune(messagesKeptPerChannel, deletedRowsKeptDays, systemNow());
        } catch (...) {
        }
        // Only the messages that have image files are looked up, not the whole inbox.
        cache.removeOrphanedFiles([&store](const std::optional<std::vector<std::string>>& named) {
            return named ? store->liveAmong(*named) : store->liveMessageIds();
        });
        cache.pruneToSize(ImageCache::startupSizeLimit);
    });
}

QCoro::Task<> AppModel::makeInitialSelection()
{
    const auto before = feed_->selection();
    const auto chosen = lookup(services_->environment, selectVariable);
    if (chosen == "todo")
        feed_->setSelection(SidebarItem::todo());
    else if (chosen == "dday")
        feed_->setSelection(SidebarItem::dday());
    if (!feed_->selection() && !feed_->detailNotice()) {
        const auto& subscriptions = overview_->subscriptions();
        feed_->setSelection(subscriptions.empty() ? SidebarItem::dday()
                                                  : SidebarItem::app(subscriptions.front().applicationId));
        // With nothing cached yet (a first start), the list the start-up sync brings decides.
        provisionalSelection_ = subscriptions.empty();
        // Chosen from the cache, before the service was asked: it gives way to a removal notice
        // that the start's own refresh raises.
        if (!subscriptions.empty())
            startSelection_ = feed_->selection();
    }
    if (const auto channel = feed_->selectedChannelId())
        poller_->setViewingApp(*channel);
    // A changed selection is loaded by the window, which reacts to the change; an unchanged one
    // is loaded again here. Neither waits for the service's newest page.
    if (feed_->selection() == before)
        feed_->reloadFeed();
    co_return;
}

void AppModel::startObservations()
{
    overview_->start();
}

QCoro::Task<> AppModel::refreshSubscriptions()
{
    QPointer<AppModel> self(this);
    const quint64 request = ++subscriptionRefreshes_;
    auto fetching = QtConcurrent::run(services_->pool, [api = services_->api]() -> std::optional<std::vector<SubscriptionSummary>> {
        try {
            return api->listSubscriptions();
        } catch (...) {
            return std::nullopt;
        }
    });
    auto list = co_await fetching;
    if (!self || request != subscriptionRefreshes_ || !list)
        co_return;
    applySubscriptions(std::move(*list));
}

void AppModel::applySubscriptions(std::vector<SubscriptionSummary> list)
{
    std::vector<std::pair<std::string, std::string>> current;
    current.reserve(list.size());
    for (const SubscriptionSummary& subscription : list)
        current.emplace_back(subscription.applicationId, subscription.applicationName);
    overview_->setSubscriptions(std::move(list));

    const auto tracked = RemovedChannels::track(loadDefaultsDictionary(*services_->defaults, knownSubscriptionsKey), current,
                                                loadDefaultsDictionary(*services_->defaults, pendingRemovalsKey));
    saveDefaultsDictionary(*services_->defaults, tracked.known, knownSubscriptionsKey);
    saveDefaultsDictionary(*services_->defaults, tracked.pending, pendingRemovalsKey);

    if (const auto channel = feed_->selectedChannelId(); channel && !overview_->subscriptionFor(*channel))
        feed_->setSelection(std::nullopt);
    updateRemovalNotice();
}

void AppModel::updateRemovalNotice()
{
    std::vector<std::string> names;
    for (const auto& [id, name] : loadDefaultsDictionary(*services_->defaults, pendingRemovalsKey))
        names.push_back(name);
    // The start shows the first cached channel before it asks the service (local first); a
    // removal its refresh finds is still told, in the channel's place, unless the user has moved.
    if (!names.empty() && startSelection_ && feed_->selection() == startSelection_)
        feed_->setSelection(std::nullopt);
    startSelection_.reset();
    if (auto notice = DetailNoticePolicy::makeRemovedNotice(!feed_->selection(), std::move(names)))
        feed_->setDetailNotice(std::move(notice));
    clearShownRemovals();
}

void AppModel::clearShownRemovals()
{
    const auto& notice = feed_->detailNotice();
    const bool removalShown = notice && notice->kind == DetailNoticeKind::Kind::removedFromChannel;
    if (DetailNoticePolicy::shouldClearPendingRemovals(windowActive(), removalShown))
        saveDefaultsDictionary(*services_->defaults, {}, pendingRemovalsKey);
}

QCoro::Task<> AppModel::checkKeyring()
{
    if (!keyring_->locked() || checkingKeyring_)
        co_return;
    checkingKeyring_ = true;
    QPointer<AppModel> self(this);
    auto reading = QtConcurrent::run(services_->pool, [device = services_->device] {
        return device->loadToken().kind() == TokenLoad::Kind::unavailable;
    });
    const bool locked = co_await reading;
    if (!self)
        co_return;
    checkingKeyring_ = false;
    if (locked || !keyring_->locked())
        co_return;
    keyring_->setLocked(false);
    qCInfo(lcModel) << "the keyring holding the device token is unlocked; receiving again";
    // Whatever arrived while it was locked comes in now, not at the next tick.
    auto polling = poller_->pollNow();
    co_await polling;
}

QCoro::Task<> AppModel::unlockKeyring()
{
    if (keyring_->unlocking())
        co_return;
    keyring_->setUnlocking(true);
    QPointer<AppModel> self(this);
    // Blocks its thread until the user answers the keyring's prompt.
    auto unlocking = QtConcurrent::run(services_->pool, [tokens = services_->deviceTokens] {
        try {
            return tokens->unlock();
        } catch (...) {
            return false;
        }
    });
    co_await unlocking;
    if (!self)
        co_return;
    keyring_->setUnlocking(false);
    auto checking = checkKeyring();
    co_await checking;
}

void AppModel::setWindowActive(bool active)
{
    windowActive_.set(active);
    poller_->setWindowVisible(active);
    for (FeatureHooks* feature : features_)
        feature->windowActiveChanged(active);
    if (!active)
        return;
    // The keyring may have been unlocked elsewhere (a keyring manager, the screen unlock) without
    // a word on the bus.
    checkKeyring();
    if (const auto channel = feed_->selectedChannelId()) {
        services_->pool->start([repo = services_->repo, channelId = *channel] {
            try {
                repo->markAppRead(channelId);
            } catch (...) {
            }
        });
    }
    clearShownRemovals();
    refreshDockBadge();
    // A running bootstrap refreshes them itself once the device is registered. A refresh sent
    // before that goes without a token, and with a slow keyring its refusal registered the device
    // a second time.
    if (!bootstrapping())
        refreshSubscriptions();
}

void AppModel::refreshDockBadge()
{
    std::vector<std::string> shown;
    for (const DeliveredNotification& delivered : services_->center->deliveredNotifications())
        shown.push_back(delivered.request.identifier);
    std::int64_t featureShares = 0;
    for (const FeatureHooks* feature : features_)
        featureShares += feature->badgeShare();
    badgeCount_.set(BadgeMath::total(overview_->unreadTotal(), overview_->operatorUnseenTotal(), shown) +
                    featureShares);
}

QCoro::Task<> AppModel::refreshNotificationStatus()
{
    // The desktop centre answers from its own records; no need to leave the GUI thread.
    notifStatus_.set(services_->notifier->authorizationStatus());
    co_return;
}

QCoro::Task<bool> AppModel::sendUnsubscribe(SubscriptionSummary subscription)
{
    QPointer<AppModel> self(this);
    auto sending = QtConcurrent::run(services_->pool, [api = services_->api, id = subscription.subscriptionId] {
        try {
            api->unsubscribe(id);
            return true;
        } catch (...) {
            return false;
        }
    });
    const bool accepted = co_await sending;
    if (!self || !accepted)
        co_return accepted;
    // A channel the user left was not removed by its operator: it leaves the known channels now,
    // so the refresh does not record it as a removal to announce.
    auto known = loadDefaultsDictionary(*services_->defaults, knownSubscriptionsKey);
    if (known.erase(subscription.applicationId) > 0)
        saveDefaultsDictionary(*services_->defaults, known, knownSubscriptionsKey);
    auto refreshing = refreshSubscriptions();
    co_await refreshing;
    co_return true;
}

// ---- Navigation ----------------------------------------------------------------------------------

void AppModel::openDDay(const QString& ddayId)
{
    reveal(true, ddayId.toStdString());
}

void AppModel::openTodo(const QString& todoId)
{
    reveal(false, todoId.toStdString());
}

void AppModel::reveal(bool dday, std::string id)
{
    Q_EMIT openInboxRequested();
    feed_->setSelection(dday ? SidebarItem::dday() : SidebarItem::todo());
    // The screen needs a moment to come up before it can scroll to the item.
    QTimer::singleShot(revealDelayMs, this, [this, dday, id = std::move(id)] {
        if (dday)
            setPendingDDayItemId(id);
        else
            setPendingTodoItemId(id);
    });
}

QCoro::Task<> AppModel::openOperatorResponse(const QString& channelId, const QString& messageId)
{
    // The window comes forward on the operated channel; the console takes the request (and
    // removes the channel's alert) before the selection loads the channel.
    Q_EMIT openInboxRequested();
    Q_EMIT operatorResponseOpened(channelId, messageId);
    feed_->setSelection(SidebarItem::myChannel(channelId.toStdString()));
    co_return;
}

void AppModel::openMessage(const QString& channelId, const QString& messageId)
{
    feed_->openMessage(channelId.toStdString(), messageId.toStdString());
}

void AppModel::openChannel(const QString& channelId)
{
    feed_->openChannel(channelId.toStdString());
}

} // namespace pelimo
