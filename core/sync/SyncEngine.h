#pragma once

#include "core/api/APIClient.h"
#include "core/device/LogSink.h"
#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/model/Timestamp.h"
#include "core/store/LocalStore.h"
#include "core/store/OutboxOp.h"
#include "core/sync/Outbox.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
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
// one and then runs its own (which finds only what arrived since); every request it waits behind
// is bounded by the API client's total time. Feed refreshes take no such turn: they run beside a
// full sync, and a reconciliation keeps what a refresh stored while it was listing. Outbox drains
// run beside syncs, one at a time: a drain asked for while another runs returns at once.
//
// No operation fails: errors of the service or the database are absorbed where they happen and
// the next sync tries again. What cannot fix itself is logged once: an inbox item that could not
// be read, a cursor the service refused, a paging loop cut short, an outbox action dropped.
//
// A hostile or broken service cannot stop receiving for good: an unreadable item is skipped, a
// refused cursor is dropped for a backfill, paging stops on an empty page, a repeated cursor or a
// budget of items asked for, and a backfill cut short by a failure resumes on the next sync from
// where it stopped. Until a backfill is complete its newest sync cursor stays in memory and is
// saved only at its end, so a restart in between backfills again rather than leave older items
// unfetched.
//
// A page too large to take (inline images may make one item megabytes) is asked for again with
// half the limit, down to one item; later pages grow back. A single item too large to take is
// passed over and counted (skippedItems): the service names no position past an item it did not
// deliver, so a catch-up stuck behind one goes over to the newest items and takes everything newer
// down to it, and a backfill ends at it. When the newest item itself cannot be taken there is no
// position to go on from until a newer one arrives: the inbox is asked again only after a wait
// that doubles up to a quarter of an hour, one item at a time.
class SyncEngine {
public:
    static constexpr std::int64_t pageLimit = 100;
    static constexpr std::int64_t appBackfillLimit = 2000;
    static constexpr std::chrono::seconds reconcileInterval{3600};
    // Waits before the inbox is asked again while its newest item cannot be taken: the first,
    // doubling up to the last.
    static constexpr std::chrono::seconds heldInboxFirstDelay{60};
    static constexpr std::chrono::seconds heldInboxLongestDelay{15 * 60};
    // Waits between sends of an action that failed for a passing reason (5xx, 408, 429, 401, no
    // answer): the first after one failure, doubling with each further one up to the last. A
    // successful answer to any request ends every wait (serviceAnswered).
    static constexpr std::chrono::seconds outboxFirstRetryDelay{15};
    static constexpr std::chrono::seconds outboxLongestRetryDelay{15 * 60};

    SyncEngine(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device, std::shared_ptr<LocalStore> store,
               std::shared_ptr<Outbox> outbox, std::int64_t backfillLimit = appBackfillLimit,
               NowFunction now = systemNow, LogSink log = stderrLogSink("com.pelimo.mac.sync"));

    SyncEngine(const SyncEngine&) = delete;
    SyncEngine& operator=(const SyncEngine&) = delete;

    // Receives each subscription list a sync fetched, on the sync's thread.
    using SubscriptionsHandler = std::function<void(const std::vector<SubscriptionSummary>&)>;

    // The full sync; returns the items stored for the first time, in the order they were stored.
    // After a re-registration the database is wiped and filled again: what the device had stored
    // before the wipe is not new and is not returned.
    std::vector<InboxItem> syncAll();

    // Makes the database belong to the stored device token: a database bound to another token is
    // wiped first. Without a stored token nothing happens. Returns the ids the database held
    // before a wipe (none when nothing was wiped).
    MessageIdSet bindDevice();
    // Sends up to 100 queued actions, oldest first. Accepted ones are removed, and so are ones the
    // service refuses for good (a 4xx answer other than 401, 408 and 429), with a log line. Any
    // other failure counts an attempt and keeps the action, without limit; it is sent again once
    // its back-off has passed. A cancelled request (the application quitting) ends the drain and
    // counts nothing: the action waits as it was.
    void flushOutbox();
    // Incremental catch-up after the saved cursor (or a backfill without one), then the rest of an
    // unfinished backfill, then the subscriptions. Returns the new items.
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
    // The service answered a request with success: it is back, so queued actions wait no longer.
    // Ends the back-off of every action; returns whether any was waiting (the caller then starts a
    // drain). A full sync drains them itself before it ends. Cheap, thread-safe, sends nothing.
    bool serviceAnswered();

    std::int64_t backfillLimit() const { return m_backfillLimit; }
    // The most items one paging pass (backfill, catch-up, reconciliation) asks for, over all its
    // pages: twice the item budget, so full pages make 40 requests at most.
    std::int64_t askBudget() const;
    // Inbox items passed over because they were too large to take, since the engine was made.
    std::int64_t skippedItems() const { return m_skippedItems; }
    // Whether an outbox action refused with this status is dropped.
    static bool isPermanentRefusal(std::int64_t status);

    void setSubscriptionsHandler(SubscriptionsHandler handler);

private:
    // Where a backfill that stopped early goes on: the listing cursor of its next page (none: the
    // newest page), what it has fetched so far and the newest sync cursor it saw.
    struct Backfill {
        std::optional<std::string> nextCursor;
        std::int64_t fetched = 0;
        std::int64_t asked = 0;  // items asked for over all its pages
        std::int64_t limit = pageLimit; // the next page's size (smaller after a page too large)
        std::optional<std::string> syncCursor;
        std::vector<std::string> cursorsSeen;
        // Whether its sync cursor is the inbox's position (there was no saved cursor when it
        // started); it is saved only when the backfill is complete.
        bool holdsPosition = true;
        // Taken over from a catch-up stuck behind an item too large to take, which this walk ends
        // at: that item is counted already.
        bool endsAtCountedItem = false;
    };

    // A page taken, and how many items were asked for it.
    struct TakenPage {
        InboxPage page;
        std::int64_t askedFor = 0;
    };

    void refreshSubscriptions();
    // Counts one failed send of `op` and schedules its next try.
    void recordFailure(const OutboxOp& op, const std::string& error);
    void removeQuietly(const std::string& opId);
    std::vector<InboxItem> backfillInbox(bool endsAtCountedItem);
    // Runs the unfinished backfill until it is complete or a request or a write fails.
    std::vector<InboxItem> continueBackfill();
    // One page of the inbox; logs the items it had to leave out.
    InboxPage fetchPage(const InboxQuery& query);
    // One page of at most `limit` items (query.limit is not read). While the answer is too large
    // to take, asks again for half as many, down to one; `limit` is left at the size for the next
    // page (doubled back towards pageLimit after a page taken at once). None when a single item is
    // too large; any other failure is thrown.
    std::optional<TakenPage> fetchTakeablePage(InboxQuery query, std::int64_t& limit);
    // Counts an item passed over, with a log line.
    void countSkipped(const std::string& where);
    // Whether the inbox waits out a hold (its newest item could not be taken); ends the hold when
    // its time is up.
    bool inboxHeld();
    void holdInbox();
    // The saved cursor, or the one an unfinished backfill keeps in memory.
    std::optional<std::string> currentSyncCursor();
    // Moves the incremental position on: saved, or kept in memory while a backfill is unfinished.
    void advanceCursor(const std::string& cursor);
    void clearCursor();
    void log(const std::string& line) const;

    const std::shared_ptr<APIClient> m_api;
    const std::shared_ptr<DeviceStore> m_device;
    const std::shared_ptr<LocalStore> m_store;
    const std::shared_ptr<Outbox> m_outbox;
    const std::int64_t m_backfillLimit;
    const NowFunction m_now;
    const LogSink m_log;

    // The turn of full syncs, pulls, backfills and reconciliations; recursive because the full
    // sync calls the others. Feed refreshes and drains do not take it.
    std::recursive_mutex m_syncMutex;
    std::optional<Timestamp> m_lastReconcile;   // guarded by m_syncMutex
    std::optional<Backfill> m_unfinishedBackfill; // guarded by m_syncMutex
    // What the database held before a re-registration wiped it, until the refill is complete.
    MessageIdSet m_storedBeforeRebind; // guarded by m_syncMutex

    // Feed refreshes against a running reconciliation: ids a refresh stored while the listing ran
    // count as seen, so the reconciliation does not delete what just arrived.
    std::mutex m_refreshMutex;
    bool m_reconciling = false;          // guarded by m_refreshMutex
    MessageIdSet m_refreshedWhileListing; // guarded by m_refreshMutex

    // The newest item could not be taken: the inbox is not asked before this time.
    std::optional<Timestamp> m_inboxHeldUntil; // guarded by m_syncMutex
    std::chrono::seconds m_inboxHoldDelay = heldInboxFirstDelay; // guarded by m_syncMutex
    // The saved cursor a catch-up could not get past (the item after it is too large to take).
    std::optional<std::string> m_stuckAfter; // guarded by m_syncMutex
    std::atomic<std::int64_t> m_skippedItems{0};

    std::atomic<bool> m_pushing{false};
    // When each failed action may go out again, by id and its attempt count then; memory only.
    std::mutex m_retryMutex;
    std::map<std::pair<std::string, std::int64_t>, Timestamp> m_retryAfter; // guarded by m_retryMutex
    // A back-off was ended during a full sync: the sync drains once more before it ends.
    std::atomic<bool> m_drainAfterSync{false};
    std::mutex m_handlerMutex;
    SubscriptionsHandler m_subscriptionsHandler; // guarded by m_handlerMutex
};

} // namespace pelimo
