#pragma once

#include "core/images/ImageCache.h"
#include "core/model/InboxItem.h"
#include "core/store/DatabaseError.h"
#include "core/store/Observation.h"
#include "core/store/UnreadSnapshot.h"
#include "core/sync/SyncEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class LocalStore;
class Outbox;

// What the screens use to read and change the local inbox. Reading is live (observations of the
// local store); acting is local-first: the change is written to the database at once, the same
// action is queued in the outbox, and an outbox drain is started in the background, so the caller
// never waits for the service.
//
// Thread-safe; the actions are synchronous database writes on the caller's thread.
class InboxRepository {
public:
    // Runs a task off the caller's thread; the application hands in its thread pool.
    using BackgroundRunner = std::function<void(std::function<void()>)>;

    InboxRepository(std::shared_ptr<LocalStore> store, std::shared_ptr<Outbox> outbox,
                    std::shared_ptr<SyncEngine> sync, std::optional<ImageCache> imageCache,
                    BackgroundRunner runInBackground, NowFunction now = systemNow);

    // A runner that starts one detached thread per task (for programs without a thread pool).
    static BackgroundRunner detachedThreadRunner();

    // The messages not deleted on this device, newest first (of one channel, at most `limit`
    // when given): now, and again after every change. See LocalStore::observeItems.
    Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                             std::function<void(std::vector<InboxItem>)> onItems,
                             std::function<void(const DatabaseError&)> onError = {}) const;
    Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                              std::function<void(const DatabaseError&)> onError = {}) const;

    // Marks the channel's unread messages read here, then queues "markAppRead" and starts a
    // drain. A channel with nothing unread costs nothing, not even a queued action. Throws
    // DatabaseError; a failure to queue leaves the local change in place.
    void markAppRead(const std::string& appId);

    // Deletes the messages here (and their cached images), then queues one "deleteMessages"
    // action, also for a single id, and starts a drain. An empty list does nothing. Throws
    // DatabaseError; a failure to queue leaves the local deletion in place.
    void deleteMessages(const std::vector<std::string>& messageIds);

    // Sends the queued actions in the background, as each action above does after queuing.
    void startDrain();

private:

    const std::shared_ptr<LocalStore> m_store;
    const std::shared_ptr<Outbox> m_outbox;
    const std::shared_ptr<SyncEngine> m_sync;
    const std::optional<ImageCache> m_imageCache;
    const BackgroundRunner m_runInBackground;
    const NowFunction m_now;
};

} // namespace pelimo
