#include "app/services/AppServices.h"

#include "app/services/RepositoryInboxAccess.h"
#include "app/shell/AppIcon.h"
#include "app/shell/UpdateChecker.h"
#include "core/api/APIBase.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/device/DeviceReauth.h"
#include "core/device/DeviceStore.h"
#include "core/device/HostName.h"
#include "core/device/LogSink.h"
#include "core/files/OwnerOnly.h"
#include "core/images/ImagePrefetcher.h"
#include "core/notify/UNNotifier.h"
#include "core/sync/InboxRepository.h"
#include "core/sync/Outbox.h"
#include "core/sync/SyncEngine.h"
#include "platform/images/QtImageCodec.h"
#include "platform/notify/DBusNotificationCenter.h"
#include "platform/secrets/KeyringWatch.h"
#include "platform/secrets/SecretServiceTokenStore.h"
#include "platform/settings/QSettingsKeyValueStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace pelimo {

namespace {

// On the wire this client is always the desktop one the service knows.
constexpr const char* devicePlatform = "macos";

} // namespace

AppServices::Setup::Setup()
    : environment(APIBase::processEnvironment())
    , dataFolder(defaultDataFolder())
    , deviceName(hostDisplayName())
    , updateFeedUrl(UpdateChecker::feedUrlFromEnvironment())
{
}

std::optional<std::filesystem::path> AppServices::defaultDataFolder()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return std::nullopt;
    return std::filesystem::path(QDir(base).filePath(QStringLiteral("Pelimo")).toStdString());
}

OpenedLocalStore AppServices::openLocalStore(const std::optional<std::filesystem::path>& dataFolder,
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

ImageCache AppServices::makeImageCache(const std::optional<std::filesystem::path>& dataFolder)
{
    std::filesystem::path base;
    if (dataFolder)
        base = *dataFolder;
    else
        base = std::filesystem::path(QDir::tempPath().toStdString()) / "Pelimo";
    return ImageCache(base / "Attachments");
}

Dispatcher AppServices::guiThreadDispatcher()
{
    // Queued calls to one receiver run in the order they were posted, so deliveries keep the
    // order of their commits. The application object lives as long as any observation can fire.
    return [](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    };
}

AppServices::~AppServices()
{
    if (ownPool_) {
        stopNetwork();
        ownPool_->waitForDone();
    }
}

void AppServices::stopNetwork() const
{
    if (transport)
        transport->cancelAll();
}

std::shared_ptr<AppServices> AppServices::build(Setup setup)
{
    auto services = std::make_shared<AppServices>();
    AppServices& s = *services;
    s.environment = std::move(setup.environment);
    s.dataFolder = std::move(setup.dataFolder);
    s.updateFeedUrl = std::move(setup.updateFeedUrl);

    // An address that does not parse is said once and leaves the application without a service:
    // quietly asking another one (the production service for a local test) would be worse.
    const APIBase::Resolution service = APIBase::resolve(s.environment, false);
    if (!service.url)
        stderrLogSink("pelimo")(service.refusal);

    // What every service below shares: the settings, the pool for blocking work, the HTTP
    // transport and the desktop's notification centre.
    if (setup.defaults) {
        s.defaults = setup.defaults;
    } else {
        auto settings = std::make_unique<QSettingsKeyValueStore>();
        // Narrowed before the first write: the settings file is replaced keeping its permissions.
        OwnerOnly::restrict(std::filesystem::path(QFileInfo(settings->fileName()).absolutePath().toStdString()));
        s.ownDefaults_ = std::move(settings);
        s.defaults = s.ownDefaults_.get();
    }
    if (setup.pool) {
        s.pool = setup.pool;
    } else {
        s.ownPool_ = std::make_unique<QThreadPool>();
        // Most of its work waits on the network or the keyring: a few requests to a stalled
        // service must not leave local work (a read mark, the feed's first read) queued behind
        // them until they time out.
        s.ownPool_->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 2));
        s.pool = s.ownPool_.get();
    }
    // What an earlier version left readable by others in the data and cache folders; the files
    // made from now on are owner-only already (the process's mask).
    std::vector<std::filesystem::path> privateFolders;
    if (s.dataFolder)
        privateFolders.push_back(*s.dataFolder);
    if (const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation); !cache.isEmpty())
        privateFolders.push_back(std::filesystem::path(QDir(cache).filePath(QStringLiteral("Pelimo")).toStdString()));
    s.pool->start([privateFolders] {
        for (const auto& folder : privateFolders)
            OwnerOnly::restrict(folder);
    });

    if (setup.transport) {
        s.transport = std::move(setup.transport);
    } else {
        // Image links may name the service itself over plain http only when it runs on this
        // computer (the stand-in); every other link needs https to a public host.
        CurlTransport::Options options;
        if (service.url && isLoopbackHost(service.url->host()))
            options.trustedLoopbackOrigin = service.url->origin();
        s.transport = std::make_shared<CurlTransport>(std::move(options));
    }
    if (setup.notificationCenter) {
        s.center = setup.notificationCenter;
        s.installClickHandler = std::move(setup.installClickHandler);
    } else {
        DesktopNotificationOptions options;
        options.desktopEntry = QStringLiteral("com.pelimo.mac");
        options.appIcon = [folder = s.dataFolder] { return AppIcon::forNotifications(folder); };
        auto desktop = std::make_unique<DBusNotificationCenter>(QDBusConnection::sessionBus(), options);
        DBusNotificationCenter* center = desktop.get();
        s.center = center;
        s.installClickHandler = [center](ClickHandler handler) { center->setActivationHandler(std::move(handler)); };
        // A reminder shown with a badge changes what the badge counts.
        s.installBadgeHandler = [center](std::function<void()> changed) {
            center->setBadgeHandler([changed = std::move(changed)](std::int64_t) { changed(); });
        };
        s.ownCenter_ = std::move(desktop);
    }

    // The inbox database first: whether it already belongs to a device decides how the token
    // store reads a keyring that does not answer.
    OpenedLocalStore opened = openLocalStore(s.dataFolder, guiThreadDispatcher());
    s.store = std::move(opened.store);
    if (opened.inMemory)
        s.inMemoryReason = opened.fileError;

    if (setup.deviceTokens) {
        s.deviceTokens = std::move(setup.deviceTokens);
    } else {
        std::weak_ptr<LocalStore> inbox = s.store;
        auto identityRecorded = [inbox] {
            const auto store = inbox.lock();
            if (!store)
                return true;
            const std::optional<SyncMeta> meta = store->readSyncMeta(); // a failed read throws: counts as yes
            return meta && !meta->device_token.empty();
        };
        s.deviceTokens = std::make_shared<SecretServiceTokenStore>(
            "device_token", s.dataFolder.value_or(std::filesystem::temp_directory_path()), std::move(identityRecorded));
    }
    // The device store is the one source of the bearer token: it also holds a registered token
    // that the token store could not keep, which a request must carry rather than go without
    // one and have its 401 register the device again. Asked for every request, on the thread
    // that sends it.
    // A token store that cannot be read (a locked keyring) sends nothing: the provider throws
    // before the request goes out, instead of the request going without the token and its 401
    // costing the device a re-registration attempt.
    auto device = std::make_shared<std::weak_ptr<DeviceStore>>();
    const std::shared_ptr<HttpTransport> serviceTransport =
        service.url ? s.transport : std::make_shared<NoServiceTransport>();
    s.api = std::make_shared<APIClient>(service.url.value_or(APIBase::none()), serviceTransport,
                                        [device]() -> std::optional<std::string> {
        const auto store = device->lock();
        if (!store)
            return std::nullopt;
        TokenLoad loaded = store->loadToken();
        if (loaded.kind() == TokenLoad::Kind::unavailable)
            throw DeviceStoreError(DeviceStoreError::Kind::tokenUnavailable);
        if (!loaded.isFound())
            return std::nullopt;
        return loaded.token();
    });
    s.keyringWatch = std::make_unique<KeyringWatch>();
    s.device = std::make_shared<DeviceStore>(s.api, s.deviceTokens, devicePlatform, std::move(setup.deviceName));
    *device = s.device;
    s.reauth = DeviceReauth::forDevice(s.device);
    s.notifier = std::make_unique<UNNotifier>(*s.center);

    s.outbox = std::make_shared<Outbox>(s.store);
    s.sync = std::make_shared<SyncEngine>(s.api, s.device, s.store, s.outbox, syncBackfillLimit);

    s.imageCache.emplace(makeImageCache(s.dataFolder));
    QThreadPool* pool = s.pool;
    s.repo = std::make_shared<InboxRepository>(s.store, s.outbox, s.sync, *s.imageCache,
                                               [pool](std::function<void()> task) { pool->start(std::move(task)); });
    // Any successful answer shows the service is back: queued actions go out now instead of
    // sitting out a back-off of up to a quarter of an hour.
    s.api->setOnSuccess([sync = std::weak_ptr<SyncEngine>(s.sync), repo = std::weak_ptr<InboxRepository>(s.repo)] {
        const auto engine = sync.lock();
        if (!engine || !engine->serviceAnswered())
            return;
        if (const auto repository = repo.lock())
            repository->startDrain();
    });
    const auto codec = setup.imageCodec ? std::move(setup.imageCodec) : std::make_shared<const QtImageCodec>();
    s.prefetcher = std::make_shared<ImagePrefetcher>(*s.imageCache, codec, ImagePrefetcher::defaultMaxPixel,
                                                     ImagePrefetcher::defaultTimeout,
                                                     ImagePrefetcher::defaultFetch(s.transport));
    s.access = std::make_shared<RepositoryInboxAccess>(s.repo, s.sync);
    return services;
}

} // namespace pelimo
