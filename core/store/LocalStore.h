#pragma once

#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/model/Timestamp.h"
#include "core/store/DatabaseError.h"
#include "core/store/Observation.h"
#include "core/store/OutboxOp.h"
#include "core/store/SyncMeta.h"
#include "core/store/UnreadSnapshot.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pelimo {

class DatabaseQueue;

using MessageIdSet = std::unordered_set<std::string>;

// The receiver's inbox database: received messages, subscriptions, the outbox of pending actions
// and the sync state. Synchronous and safe to share between threads; every operation runs on the
// one connection of its DatabaseQueue, and a write is one transaction that either commits whole or
// leaves the database as it was. Errors are DatabaseError.
//
// A message deleted on this device keeps its row, blanked and marked locally_deleted: every read
// below except existingIds leaves it out, and upsertItems never brings it back.
class LocalStore {
public:
    // Brings the schema of `queue` up to date ("v1" to "v7"). Throws MigrationError when a
    // migration fails (those before it stay applied) or DatabaseError when the database cannot
    // be read at all.
    explicit LocalStore(std::shared_ptr<DatabaseQueue> queue);

    // Opens the database file (created when missing) and migrates it.
    static std::shared_ptr<LocalStore> openFile(const std::filesystem::path& path, Dispatcher dispatcher);
    // A database that lives in memory only, with the same schema.
    static std::shared_ptr<LocalStore> openInMemory(Dispatcher dispatcher);

    const std::shared_ptr<DatabaseQueue>& queue() const { return m_queue; }

    // ---- Reads -----------------------------------------------------------------------------

    UnreadSnapshot unreadSnapshot() const;
    // Messages not deleted here, newest first; of one channel when `appId` is given, at most
    // `limit` when given.
    std::vector<InboxItem> items(const std::optional<std::string>& appId, std::optional<std::int64_t> limit) const;
    // Subscriptions not marked removed, newest first.
    std::vector<SubscriptionSummary> loadSubscriptions() const;
    MessageIdSet liveMessageIds() const;
    // Which of `ids` are stored and not deleted here.
    MessageIdSet liveAmong(const std::vector<std::string>& ids) const;
    // Every stored message id, deleted here or not.
    MessageIdSet storedMessageIds() const;
    // Which of `ids` have a row, deleted here or not.
    MessageIdSet existingIds(const std::vector<std::string>& ids) const;
    std::optional<SyncMeta> readSyncMeta() const;

    // ---- Writes ----------------------------------------------------------------------------

    // Sets read_at = `now` on the channel's unread messages; returns how many changed.
    std::int64_t markAppRead(const std::string& appId, Timestamp now);
    // Blanks the messages and marks them deleted on this device. An empty list does nothing.
    void markMessagesDeleted(const std::vector<std::string>& messageIds);
    // Records an answer; without `answer` an earlier own reply stays.
    void markAnswered(const std::string& messageId, const std::optional<std::string>& answer);
    void markExpired(const std::string& messageId);
    // Stores the service's items: new ones as they come (unread unless the service says read, not
    // notified); stored ones take the service's content but keep their local read time, own reply
    // and notified flag; messages deleted here are left alone.
    void upsertItems(const std::vector<InboxItem>& items);
    // Removes (not blanks) the live messages created at or after `since` that are not in `keep`.
    void deleteMissingSince(const MessageIdSet& keep, Timestamp since);
    // Replaces the subscriptions with the service's list, keeping the removed mark of listed ones.
    void replaceSubscriptions(const std::vector<SubscriptionSummary>& subscriptions);
    // Updates the row with meta.id, or inserts it.
    void writeSyncMeta(const SyncMeta& meta);
    // Drops messages deleted here that were created more than `maxAgeDays` before `now`, then
    // keeps the `keepPerApp` newest live messages of each channel (a negative count keeps all).
    void prune(std::int64_t keepPerApp, std::int64_t maxAgeDays, Timestamp now);
    // Empties all four tables; the schema stays.
    void wipeAll();

    // ---- Outbox rows -----------------------------------------------------------------------

    // Inserts `op` unless a row with its id exists (that row stays unchanged).
    void insertOutboxOp(const OutboxOp& op);
    // The oldest `limit` operations, failed ones included.
    std::vector<OutboxOp> pendingOutboxOps(std::int64_t limit = 100) const;
    // Counts one failed attempt and keeps `error` as the last error (NULL without one).
    void markOutboxOpFailed(const std::string& id, const std::optional<std::string>& error);
    // Deletes the operation; false when there was none.
    bool removeOutboxOp(const std::string& id);

    // ---- Live observations -----------------------------------------------------------------
    // Each delivers its current value at once, then a fresh value after every committed change of
    // inbox_items, through the queue's dispatcher. A failing fetch delivers the error to `onError`
    // and ends the observation. Keep the returned handle for as long as values are wanted.
    // After a write they work from the rows it changed: a list reads only the changed rows that now
    // belong in it (none when it changed nothing the list shows), takes a new read time in place,
    // and reads itself again only when rows left a full window; the unread counts read nothing.

    Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                             std::function<void(std::vector<InboxItem>)> onItems,
                             std::function<void(const DatabaseError&)> onError = {}) const;
    Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                              std::function<void(const DatabaseError&)> onError = {}) const;

private:
    // The ids of `ids` that a SELECT of message_id ending in "IN (" finds, in chunks of bound ids.
    MessageIdSet idsFoundAmong(const std::vector<std::string>& ids, const char* selectPrefix) const;

    std::shared_ptr<DatabaseQueue> m_queue;
};

// The database a running app uses: the file at `path` (its folder created when missing) or, when
// that cannot be opened or migrated, an in-memory database that is lost at exit.
struct OpenedLocalStore {
    std::shared_ptr<LocalStore> store;
    bool inMemory = false;
    std::string fileError; // why the file was not used; empty when it was
};

// Throws DatabaseError only when the in-memory database fails too.
OpenedLocalStore openLocalStoreWithFallback(const std::filesystem::path& path, Dispatcher dispatcher);

} // namespace pelimo
