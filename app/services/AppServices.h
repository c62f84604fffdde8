#pragma once

#include "core/images/ImageCache.h"
#include "core/notify/NotificationRequest.h"
#include "core/store/LocalStore.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QObject;
class QThreadPool;

namespace pelimo {

class APIClient;
class DeviceReauth;
class DeviceStore;
class HttpTransport;
class ImageCodec;
class ImagePrefetcher;
class InboxAccess;
class InboxRepository;
class KeyringWatch;
class KeyValueStore;
class NotificationCenter;
class Outbox;
class SyncEngine;
class TokenStore;
class UNNotifier;

// The long-lived services of the application, made once at start and shared by the model and
// every feature module. Nothing here is state a screen observes: that lives in AppModel and in
// the feature modules' stores. Tests hand in their own pieces through Setup.
struct AppServices {
    // Receives the identifier and user info of a notification the user clicked.
    using ClickHandler = std::function<void(const std::string& identifier, const UserInfo& userInfo)>;

    // What the services are built on. Everything left empty is made the way the running
    // application needs it.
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
        QThreadPool* pool = nullptr;                     // none: a pool of the services' own
        // PELIMO_UPDATE_FEED when usable, else the download site's feed.
        std::string updateFeedUrl;
    };

    static constexpr std::int64_t syncBackfillLimit = 2000;

    // Builds every service from `setup`, in dependency order.
    static std::shared_ptr<AppServices> build(Setup setup);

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

    AppServices() = default;
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
    ~AppServices();

    std::map<std::string, std::string> environment;
    std::optional<std::filesystem::path> dataFolder;
    std::string updateFeedUrl;

    KeyValueStore* defaults = nullptr;
    QThreadPool* pool = nullptr;
    std::shared_ptr<HttpTransport> transport;
    NotificationCenter* center = nullptr;
    // How clicks on notifications reach the application; none when nothing can be clicked.
    std::function<void(ClickHandler)> installClickHandler;
    // Called when the desktop reports a changed badge of delivered reminders.
    std::function<void(std::function<void()>)> installBadgeHandler;

    std::shared_ptr<TokenStore> deviceTokens;
    // Reports changes of the desktop's keyring (a collection unlocked); none without a session bus.
    std::unique_ptr<KeyringWatch> keyringWatch;
    std::shared_ptr<APIClient> api;
    std::shared_ptr<DeviceStore> device;
    std::shared_ptr<DeviceReauth> reauth;
    std::unique_ptr<UNNotifier> notifier;
    std::shared_ptr<LocalStore> store;
    // Set when the inbox could not be kept on disk: why, for the log.
    std::optional<std::string> inMemoryReason;
    std::shared_ptr<Outbox> outbox;
    std::shared_ptr<SyncEngine> sync;
    std::optional<ImageCache> imageCache;
    std::shared_ptr<InboxRepository> repo;
    std::shared_ptr<ImagePrefetcher> prefetcher;
    std::shared_ptr<InboxAccess> access;

    // Whether the pool belongs to the services (then it is drained before they go).
    bool ownsPool() const { return ownPool_ != nullptr; }

    // Ends every request under way and refuses new ones (the application is quitting), so that
    // nothing waits for a service that does not answer. What a cancelled request was doing stays
    // as it was: an outbox action is sent at the next start. Called before the pools are waited
    // for; calling it again does nothing more.
    void stopNetwork() const;

private:
    std::unique_ptr<KeyValueStore> ownDefaults_;
    std::unique_ptr<QObject> ownCenter_;
    // Declared last: destroyed first, after waiting for the work that still uses the services.
    std::unique_ptr<QThreadPool> ownPool_;
};

} // namespace pelimo
