#include "app/model/AppModel.h"

#include "app/cards/ReplyController.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/RemovedChannels.h"
#include "app/model/RepositoryInboxAccess.h"
#include "app/shell/UpdateChecker.h"
#include "app/sync/InboxPoller.h"
#include "core/api/APIBase.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/calendar/Localized.h"
#include "core/device/DeviceReauth.h"
#include "core/device/DeviceStore.h"
#include "core/device/HostName.h"
#include "core/images/ImagePrefetcher.h"
#include "core/inbox/DetailNotice.h"
#include "core/launch/NotificationRoute.h"
#include "core/notify/UNNotifier.h"
#include "core/settings/DefaultsDictionary.h"
#include "core/sync/InboxRepository.h"
#include "core/sync/Outbox.h"
#include "core/sync/SyncEngine.h"
#include "platform/images/QtImageCodec.h"
#include "platform/notify/DBusNotificationCenter.h"
#include "platform/secrets/SecretServiceTokenStore.h"
#include "platform/settings/QSettingsKeyValueStore.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

Q_LOGGING_CATEGORY(lcModel, "com.pelimo.mac.app")

namespace {

constexpr std::string_view knownSubscriptionsKey = "knownSubscriptions";
constexpr std::string_view pendingRemovalsKey = "pendingRemovals";
constexpr const char* selectVariable = "PELIMO_SELECT";
// On the wire this client is always the desktop one the service knows.
constexpr const char* devicePlatform = "macos";

std::optional<std::string> lookup(const std::map<std::string, std::string>& environment, const char* name)
{
    const auto it = environment.find(name);
    if (it == environment.end())
        return std::nullopt;
    return it->second;
}

} // namespace

AppModel::Setup::Setup()
    : environment(APIBase::processEnvironment())
    , dataFolder(defaultDataFolder())
    , deviceName(hostDisplayName())
    , updateFeedUrl(UpdateChecker::feedUrlFromEnvironment())
{
}

std::optional<std::filesystem::path> AppModel::defaultDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return std::filesystem::path(QDir(base).filePath(QStringLiteral("Pelimo")).toStdString());
}

OpenedLocalStore AppModel::openLocalStore(const std::optional<std::filesystem::path>& dataFolder,
                                          Dispatcher dispatcher)
{
    try {
        if (dataFolder)
            return openLocalStoreWithFallback(*dataFolder / "pelimo-inbox.sqlite", std::move(dispatcher));
        return OpenedLocalStore{LocalStore::openInMemory(std::move(dispatcher)), true, "no data folder"};
    } catch (const std::exception& error) {
        qFatal("cannot create local store: %s", error.what());
    }
}

ImageCache AppModel::makeImageCache(const std::optional<std::filesystem::path>& dataFolder)
{
    std::filesystem::path base;
    if (dataFolder)
        base = *dataFolder;
    else
        base = std::filesystem::path(QDir::tempPath().toStdString()) / "Pelimo";
    return ImageCache(base / "Attachments");
}

Dispatcher AppModel::guiThreadDispatcher()
{
    // Queued calls to one receiver run in the order they were posted, so deliveries keep the
    // order of their commits. The application object lives as long as any observation can fire.
    return [](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    };
}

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
    : NotificationTargets(parent)
    , environment_(std::move(setup.environment))
    , dataFolder_(std::move(setup.dataFolder))
{
    // What every service below shares: the settings, the pool for blocking work, the HTTP
    // transport and the desktop's notification centre.
    if (setup.defaults) {
        defaults_ = setup.defaults;
    } else {
        ownDefaults_ = std::make_unique<QSettingsKeyValueStore>();
        defaults_ = ownDefaults_.get();
    }
    pool_ = setup.pool ? setup.pool : new QThreadPool(this);
    transport_ = setup.transport ? std::move(setup.transport) : std::make_shared<CurlTransport>();
    if (setup.notificationCenter) {
        center_ = setup.notificationCenter;
    } else {
        DesktopNotificationOptions options;
        options.desktopEntry = QStringLiteral("com.pelimo.mac");
        auto* desktop = new DBusNotificationCenter(QDBusConnection::sessionBus(), options, this);
        center_ = desktop;
        setup.installClickHandler = [desktop](ClickHandler handler) {
            desktop->setActivationHandler(std::move(handler));
        };
        // A reminder shown with a badge changes what the badge counts.
        QPointer<AppModel> self(this);
        desktop->setBadgeHandler([self](std::int64_t) {
            if (self)
                self->refreshDockBadge();
        });
    }

    // Here go the D-Day and to-do stores on the settings (they read "PELIMO_DEMO" themselves)
    // once they exist; they come first because the badge base below is handed to them.

    updates_ = new UpdateChecker({transport_, defaults_, std::move(setup.updateFeedUrl),
                                  UpdateChecker::currentBuild(), pool_},
                                 this);
    router_ = new NotificationRouter(this);

    const BaseUrl baseUrl = APIBase::resolve(environment_, false);
    deviceTokens_ = setup.deviceTokens
        ? std::move(setup.deviceTokens)
        : std::make_shared<SecretServiceTokenStore>("device_token",
                                                    dataFolder_.value_or(std::filesystem::temp_directory_path()));
    // Asked for every request, on the thread that sends it; an unreadable keyring counts as no token.
    api_ = std::make_shared<APIClient>(baseUrl, transport_, [tokens = deviceTokens_] { return tokens->token(); });

    // Here go the console account store (it reads "PELIMO_CONSOLE_SESSION") and the operated
    // channel's console store, both on api_.

    device_ = std::make_shared<DeviceStore>(api_, deviceTokens_, devicePlatform, std::move(setup.deviceName));

    // Here goes the device-pairing store on api_.

    reauth_ = DeviceReauth::forDevice(device_);
    notifier_ = std::make_unique<UNNotifier>(*center_);

    OpenedLocalStore opened = openLocalStore(dataFolder_, guiThreadDispatcher());
    store_ = std::move(opened.store);
    if (opened.inMemory) {
        qCWarning(lcModel) << "inbox kept in memory only:" << QString::fromStdString(opened.fileError);
        storageNotice_.set(inMemoryStoreNotice());
    }
    outbox_ = std::make_shared<Outbox>(store_);
    sync_ = std::make_shared<SyncEngine>(api_, device_, store_, outbox_, syncBackfillLimit);
    poller_ = new InboxPoller(api_, device_, notifier_.get(), pool_, this);
    // Nothing is on screen until the main window is active: a quiet start announces everything.
    poller_->setWindowVisible(false);

    // Here goes the operator poller on api_, with the console session of the account store.

    imageCache_.emplace(makeImageCache(dataFolder_));
    QThreadPool* pool = pool_;
    repo_ = std::make_shared<InboxRepository>(store_, outbox_, sync_, *imageCache_,
                                              [pool](std::function<void()> task) { pool->start(std::move(task)); });
    const auto codec = setup.imageCodec ? std::move(setup.imageCodec) : std::make_shared<const QtImageCodec>();
    prefetcher_ = std::make_shared<ImagePrefetcher>(*imageCache_, codec, ImagePrefetcher::defaultMaxPixel,
                                                    ImagePrefetcher::defaultTimeout,
                                                    ImagePrefetcher::defaultFetch(transport_));
    poller_->setImagePrefetcher(prefetcher_);
    poller_->setSyncProvider([sync = sync_] { return sync->syncAll(); });
    poller_->setUnreadProvider([store = store_] {
        try {
            return store->unreadSnapshot();
        } catch (...) {
            return UnreadSnapshot{};
        }
    });
    // The poller calls this on the GUI thread; the write goes to the pool.
    poller_->setMarkViewedRead([repo = repo_, pool](const std::string& appId) {
        pool->start([repo, appId] {
            try {
                repo->markAppRead(appId);
            } catch (...) {
            }
        });
    });

    // The screens' side of the inbox: selection and feed, sidebar and tray summaries, replies.
    access_ = std::make_shared<RepositoryInboxAccess>(repo_, sync_);
    overview_ = new InboxOverview(access_, this);
    feed_ = new InboxFeedController(access_, pool_, this);
    replies_ = new ReplyController({ReplyController::sendThrough(api_), ReplyController::recordIn(store_),
                                    // replies_ goes before feed_ (see the destructor)
                                    [this] { return feed_->reloadFeed(); },
                                    pool_},
                                   this);
    feed_->setUnsubscribeHook([this](const SubscriptionSummary& subscription) { return sendUnsubscribe(subscription); });
    connect(feed_, &InboxFeedController::openInboxRequested, this, &AppModel::openInboxRequested);
    connect(feed_, &InboxFeedController::viewingChannelChanged, poller_,
            [poller = poller_](std::optional<std::string> channelId) { poller->setViewingApp(std::move(channelId)); });
    connect(overview_, &InboxOverview::unreadTotalChanged, this, &AppModel::refreshDockBadge);
    connect(overview_, &InboxOverview::operatorUnseenTotalChanged, this, &AppModel::refreshDockBadge);

    // Clicks on notifications reach the model through the router, which holds it weakly.
    router_->setModel(this);
    if (setup.installClickHandler) {
        setup.installClickHandler([router = QPointer<NotificationRouter>(router_)](const std::string&,
                                                                                   const UserInfo& userInfo) {
            if (router)
                router->didReceive(userInfo);
        });
    }

    // Here go the badge-base providers of the D-Day and to-do stores (badgeBase()), and the
    // operator poller's and account store's hooks back into the model.
}

AppModel::~AppModel()
{
    // The objects that hold raw pointers to services go first; then the pool finishes what runs.
    delete replies_;
    delete feed_;
    delete overview_;
    delete poller_;
    delete updates_;
    if (pool_->parent() == this)
        pool_->waitForDone();
}

std::int64_t AppModel::badgeBase() const
{
    return overview_->unreadTotal();
}

// ---- Start-up ------------------------------------------------------------------------------------

void AppModel::bootstrap()
{
    if (bootstrapping())
        return;
    bootstrapping_.set(true);
    runBootstrap();
}

void AppModel::windowAppeared()
{
    windowShown_ = true;
    if (!bootstrapping()) {
        bootstrap();
    } else if (selectionDeferred_) {
        // The running bootstrap (of a quiet start) already passed the selection.
        selectionDeferred_ = false;
        makeInitialSelection();
    }
}

QCoro::Task<> AppModel::runBootstrap()
{
    QPointer<AppModel> self(this);
    selectionDeferred_ = false;

    // Here go the console store's hooks (channel updated, channel gone).

    api_->setOnUnauthorized([reauth = reauth_](const std::optional<std::string>& refused) {
        return reauth->handleUnauthorized(refused);
    });

    // Here goes the console account's refresh, with the "mychannel" start selection.

    // Registration, name, the first sync and the pruning: blocking, one after the other, and
    // each failure is absorbed where it happens (the poller tries the sync again).
    auto preparing = QtConcurrent::run(pool_, [device = device_, sync = sync_, store = store_, cache = *imageCache_] {
        try {
            device->token();
        } catch (...) {
        }
        device->reportNameIfNeeded();
        sync->syncAll();
        try {
            store->prune(messagesKeptPerChannel, deletedRowsKeptDays, systemNow());
        } catch (...) {
        }
        try {
            cache.removeOrphans(store->liveMessageIds());
        } catch (...) {
        }
        cache.pruneToSize(ImageCache::startupSizeLimit);
    });
    co_await preparing;
    if (!self)
        co_return;

    startObservations();

    if (overview_->subscriptions().empty()) {
        auto loading = QtConcurrent::run(pool_, [store = store_] {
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

    auto refreshing = refreshSubscriptions();
    co_await refreshing;
    if (!self)
        co_return;

    if (windowShown_) {
        auto selecting = makeInitialSelection();
        co_await selecting;
        if (!self)
            co_return;
    } else {
        // A quiet start shows nothing, so nothing is selected (and marked read) until it is.
        selectionDeferred_ = true;
    }

    poller_->start();
    // Here go the operator poller's start and its context.
    updates_->start();
    refreshDockBadge();

    bootstrapping_.set(false);
    Q_EMIT bootstrapFinished();
}

QCoro::Task<> AppModel::makeInitialSelection()
{
    const auto chosen = lookup(environment_, selectVariable);
    if (chosen == "todo")
        feed_->setSelection(SidebarItem::todo());
    else if (chosen == "dday")
        feed_->setSelection(SidebarItem::dday());
    if (!feed_->selection() && !feed_->detailNotice()) {
        const auto& subscriptions = overview_->subscriptions();
        feed_->setSelection(subscriptions.empty() ? SidebarItem::dday()
                                                  : SidebarItem::app(subscriptions.front().applicationId));
    }
    if (const auto channel = feed_->selectedChannelId())
        poller_->setViewingApp(*channel);
    auto reloading = feed_->reloadFeed();
    co_await reloading;
}

void AppModel::startObservations()
{
    overview_->start();
}

QCoro::Task<> AppModel::refreshSubscriptions()
{
    QPointer<AppModel> self(this);
    const quint64 request = ++subscriptionRefreshes_;
    auto fetching = QtConcurrent::run(pool_, [api = api_]() -> std::optional<std::vector<SubscriptionSummary>> {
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

    const auto tracked = RemovedChannels::track(loadDefaultsDictionary(*defaults_, knownSubscriptionsKey), current,
                                                loadDefaultsDictionary(*defaults_, pendingRemovalsKey));
    saveDefaultsDictionary(*defaults_, tracked.known, knownSubscriptionsKey);
    saveDefaultsDictionary(*defaults_, tracked.pending, pendingRemovalsKey);

    if (const auto channel = feed_->selectedChannelId(); channel && !overview_->subscriptionFor(*channel))
        feed_->setSelection(std::nullopt);
    updateRemovalNotice();
}

void AppModel::updateRemovalNotice()
{
    std::vector<std::string> names;
    for (const auto& [id, name] : loadDefaultsDictionary(*defaults_, pendingRemovalsKey))
        names.push_back(name);
    if (auto notice = DetailNoticePolicy::makeRemovedNotice(!feed_->selection(), std::move(names)))
        feed_->setDetailNotice(std::move(notice));
    clearShownRemovals();
}

void AppModel::clearShownRemovals()
{
    const auto& notice = feed_->detailNotice();
    const bool removalShown = notice && notice->kind == DetailNoticeKind::Kind::removedFromChannel;
    if (DetailNoticePolicy::shouldClearPendingRemovals(windowActive(), removalShown))
        saveDefaultsDictionary(*defaults_, {}, pendingRemovalsKey);
}

void AppModel::setWindowActive(bool active)
{
    windowActive_.set(active);
    poller_->setWindowVisible(active);
    // Here goes the console store's window state and the operator poller's visibility.
    if (!active)
        return;
    // Here go the D-Day and to-do stores' refreshes.
    if (const auto channel = feed_->selectedChannelId()) {
        pool_->start([repo = repo_, channelId = *channel] {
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
    // Here goes one poll of the operator poller.
}

void AppModel::refreshDockBadge()
{
    std::vector<std::string> shown;
    for (const DeliveredNotification& delivered : center_->deliveredNotifications())
        shown.push_back(delivered.request.identifier);
    badgeCount_.set(BadgeMath::total(overview_->unreadTotal(), overview_->operatorUnseenTotal(), shown));
}

QCoro::Task<> AppModel::refreshNotificationStatus()
{
    // The desktop centre answers from its own records; no need to leave the GUI thread.
    notifStatus_.set(notifier_->authorizationStatus());
    co_return;
}

QCoro::Task<bool> AppModel::sendUnsubscribe(SubscriptionSummary subscription)
{
    QPointer<AppModel> self(this);
    auto sending = QtConcurrent::run(pool_, [api = api_, id = subscription.subscriptionId] {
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
    // The operator's response screen arrives with the console; until then the click brings the
    // window forward on the operated channel.
    Q_UNUSED(messageId);
    Q_EMIT openInboxRequested();
    feed_->setSelection(SidebarItem::myChannel(channelId.toStdString()));
    co_return;
}

void AppModel::openMessage(const QString& channelId, const QString& messageId)
{
    feed_->openMessage(channelId.toStdString(), messageId.toStdString());
}

} // namespace pelimo
