#pragma once

#include "core/device/LogSink.h"
#include "core/model/InboxItem.h"
#include "core/model/Timestamp.h"
#include "core/store/OutboxOp.h"
#include "core/sync/Outbox.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class APIClient;
class DeviceStore;
class LocalStore;

// The current time; tests hand in their own.
using NowFunction = std::function<Timestamp()>;
Timestamp systemNow();

// What storing one page of fetched items gave: the items stored for the first time, and whether
// the write succeeded. A page whose write failed yields no new items, so nothing is announced that
// is not in the database, and the sync does not move its cursor past it.
struct StoreOutcome {
    std::vector<InboxItem> newItems;
    bool stored = true;
};

// Keeps the local inbox database in step with the service for this device. One full sync binds the
// database to the device token, sends the outbox, pulls what the device has not seen (incrementally
// after the saved cursor, else a backfill of the newest items page by page) with the subscriptions,
// and at most once an hour reconciles the local inbox with the service's listing.
//
// Synchronous and thread-safe. One full sync runs at a time: a second caller waits for the running
// one and then runs its own (which finds only what arrived since). Feed refreshes and
// reconciliations take the same turn, so a reconciliation never deletes rows that a concurrent
// pull is storing. Outbox drains run beside syncs, one at a time: a drain asked for while another
// runs returns at once.
//
// No operation fails: errors of the service or the database are absorbed where they happen and
// the next sync tries again. The one thing logged is an outbox action dropped after too many
// failed attempts.
class SyncEngine {
public:
    static constexpr std::int64_t pageLimit = 100;
    static constexpr std::int64_t appBackfillLimit = 2000;
    // An outbox action that failed this often is dropped, so it cannot hold the queue forever.
    static constexpr std::int64_t maxOutboxAttempts = 20;
    static constexpr std::chrono::seconds reconcileInterval{3600};

    SyncEngine(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device, std::shared_ptr<LocalStore> store,
               std::shared_ptr<Outbox> outbox, std::int64_t backfillLimit = appBackfillLimit,
               NowFunction now = systemNow, LogSink log = stderrLogSink("com.pelimo.mac.sync"));

    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    // The full sync; returns the items stored for the first time, in the order they were stored.
    std::vector<InboxItem> syncAll();

    // Makes the database belong to the stored device token: a database bound to another token is
    // wiped first. Without a stored token nothing happens.
    void bindDevice();
    // Sends up to 100 queued actions, oldest first. Accepted ones and ones the service refuses
    // for good (400, 404) are removed; others count a failed attempt, and the 20th failure drops
    // the action with a log line.
    void flushOutbox();
    // Incremental catch-up after the saved cursor (or a backfill without one), then the
    // subscriptions. Returns the new items.
    std::vector<InboxItem> pullInbox();
    // The newest items, page by page towards older ones, up to the backfill limit.
    std::vector<InboxItem> backfillInbox();
    StoreOutcome storeItems(const std::vector<InboxItem>& items);
    // Keeps the cursor in the sync state, when there is a sync state row.
    void saveCursor(const std::string& cursor);
    // The first call of a run only starts the hour; a later call reconciles when more than an hour
    // passed since the hour was last started.
    void reconcileIfDue();
    // Lists the service's inbox back through its retention window and removes the local rows
    // within the window that the service no longer has. Deletes nothing unless the listing covered
    // the window.
    void reconcile();
    // Stores the newest `limit` items of one channel, for the feed; reports nothing as new.
    void refreshLatest(const std::string& channelId, std::int64_t limit);
    // Sends one queued action; throws the API client's error.
    void sendOutboxOp(OutboxType type, const OutboxPayload& payload);

    std::int64_t backfillLimit() const { return m_backfillLimit; }

private:
    void refreshSubscriptions();
    // Counts one failed send of `op`, or drops it when that was its last allowed attempt.
    void recordFailure(const OutboxOp& op, const std::string& error);
    void removeQuietly(const std::string& opId);

    const std::shared_ptr<APIClient> m_api;
    const std::shared_ptr<DeviceStore> m_device;
    const std::shared_ptr<LocalStore> m_store;
    const std::shared_ptr<Outbox> m_outbox;
    const std::int64_t m_backfillLimit;
    const NowFunction m_now;
    const LogSink m_log;

    // Held by every operation that writes inbox rows or the sync state; recursive because the
    // full sync calls the others.
    std::recursive_mutex m_syncMutex;
    std::optional<Timestamp> m_lastReconcile; // guarded by m_syncMutex
    std::atomic<bool> m_pushing{false};
};

} // namespace pelimo
