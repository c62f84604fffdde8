/*
 * Checks how store observations deliver values. Each observer gets the current value first and
 * then one value per committed change to inbox rows, always through the store's dispatcher.
 * QueuedDispatcher holds deliveries until the test drains them, while inlineDispatcher runs them
 * at once. The cases cover no-op and failing writes, cancellation while deliveries wait, a fetch
 * error ending an observation, a write made from inside a delivery, and delivery order across
 * writer threads.
 */
#include "StoreTestSupport.h"

#include <mutex>
#include <thread>

using namespace pelimo;
using namespace pelimo::storetest;

namespace {

// Keeps deliveries until the test runs them, as the GUI thread's event queue would.
class QueuedDispatcher {
public:
    Dispatcher dispatcher()
    {
        // Deliveries may be posted from writer threads, so the pending list is changed only under
        // the mutex.
        return [this](std::function<void()> delivery) {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(delivery));
        };
    }
    size_t pending()
    {
        std::lock_guard lock(m_mutex);
        return m_pending.size();
    }
    void runAll()
    {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(m_mutex);
            // Swaps the list out under the lock and runs it afterwards, so a delivery may post
            // more work without deadlocking or changing the list being iterated. Work posted
            // during the run waits for the next runAll.
            batch.swap(m_pending);
        }
        for (auto& delivery : batch)
            delivery();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_pending;
};

void seed(LocalStore& store)
{
    // Two unread items for app A and one for B, so the first unread snapshot is A=2, B=1, total 3.
    store.upsertItems({item("a1", "A", "2025-03-01T09:00:00Z"), item("a2", "A", "2025-03-01T09:00:01Z"),
                       item("b1", "B", "2025-03-01T09:00:02Z")});
}

void rawWrite(LocalStore& store, const std::string& sql)
{
    store.queue()->write([&](Connection& c) { c.run(sql, "inbox_items"); });
}

TEST(Observations, DeliverTheCurrentValueThroughTheDispatcher)
{
    QueuedDispatcher gui;
    auto store = LocalStore::openInMemory(gui.dispatcher());
    seed(*store);

    std::vector<UnreadSnapshot> snapshots;
    // Registering queues the first value, and nothing reaches the callback until runAll.
    auto observation = store->observeUnread([&](UnreadSnapshot s) { snapshots.push_back(std::move(s)); });
    EXPECT_TRUE(snapshots.empty()) << "nothing runs outside the dispatcher";
    gui.runAll();
    ASSERT_EQ(snapshots.size(), 1u);
    EXPECT_EQ(snapshots[0], (UnreadSnapshot{{{"A", 2}, {"B", 1}}, 3}));

    // Marking A read leaves only B's unread item, so the next snapshot has B=1 and total 1.
    store->markAppRead("A", at("2025-03-01T10:00:00Z"));
    gui.runAll();
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(snapshots[1], (UnreadSnapshot{{{"B", 1}}, 1}));
}

TEST(Observations, OneDeliveryPerCommittedChangeAndNoneForNoOpWrites)
{
    const struct {
        const char* name;
        void (*write)(LocalStore&);
        size_t deliveries;
    } cases[] = {
        {"new item", [](LocalStore& s) { s.upsertItems({item("c1", "C", "2025-03-01T09:00:03Z")}); }, 1},
        {"page of new items is one transaction",
         [](LocalStore& s) {
             s.upsertItems({item("c1", "C", "2025-03-01T09:00:03Z"), item("c2", "C", "2025-03-01T09:00:04Z")});
         },
         1},
        {"same items again", [](LocalStore& s) { seed(s); }, 0},
        {"changed item", [](LocalStore& s) {
             auto it = item("a1", "A", "2025-03-01T09:00:00Z");
             it.title = "edited";
             s.upsertItems({it});
         }, 1},
        {"empty page", [](LocalStore& s) { s.upsertItems({}); }, 0},
        {"mark read", [](LocalStore& s) { s.markAppRead("A", at("2025-03-01T10:00:00Z")); }, 1},
        {"mark read with nothing unread", [](LocalStore& s) { s.markAppRead("Z", at("2025-03-01T10:00:00Z")); }, 0},
        {"delete", [](LocalStore& s) { s.markMessagesDeleted({"a1", "b1"}); }, 1},
        {"delete nothing", [](LocalStore& s) { s.markMessagesDeleted({}); }, 0},
        {"delete unknown", [](LocalStore& s) { s.markMessagesDeleted({"zz"}); }, 0},
        {"answer", [](LocalStore& s) { s.markAnswered("a1", std::string("ok")); }, 1},
        {"answer unknown", [](LocalStore& s) { s.markAnswered("zz", std::string("ok")); }, 0},
        {"expire", [](LocalStore& s) { s.markExpired("a1"); }, 1},
        {"wipe", [](LocalStore& s) { s.wipeAll(); }, 1},
        {"bare DELETE", [](LocalStore& s) { rawWrite(s, "DELETE FROM inbox_items"); }, 1},
        {"prune that removes rows", [](LocalStore& s) { s.prune(1, 90, at("2025-03-02T00:00:00Z")); }, 1},
        {"prune that removes nothing", [](LocalStore& s) { s.prune(1000, 90, at("2025-03-02T00:00:00Z")); }, 0},
        {"reconcile removal", [](LocalStore& s) { s.deleteMissingSince({"a1"}, at("2025-01-01T00:00:00Z")); }, 1},
        {"reconcile with all listed",
         [](LocalStore& s) { s.deleteMissingSince({"a1", "a2", "b1"}, at("2025-01-01T00:00:00Z")); }, 0},
        {"subscriptions only",
         [](LocalStore& s) { s.replaceSubscriptions({subscription("s1", "A", "2025-01-01T00:00:00Z")}); }, 0},
        {"sync state only", [](LocalStore& s) { s.writeSyncMeta(SyncMeta::make(1, "t", std::nullopt, std::nullopt)); },
         0},
        {"outbox only",
         [](LocalStore& s) {
             s.insertOutboxOp(OutboxOp::make("o", OutboxType::markAppRead, "{}", at("2025-03-01T00:00:00Z")));
         },
         0},
        {"write that fails and rolls back",
         [](LocalStore& s) {
             // The UPDATE succeeds, but the insert without device_token breaks NOT NULL, so the
             // whole write rolls back and no observer may see the title change.
             EXPECT_THROW(s.queue()->write([](Connection& c) {
                 c.run("UPDATE inbox_items SET title = 'x'", "inbox_items");
                 c.run("INSERT INTO sync_meta (id) VALUES (1)", "sync_meta"); // device_token is required
             }),
                          DatabaseError);
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store per case, so every delivery count starts from the same seeded state.
        auto store = LocalStore::openInMemory(inlineDispatcher());
        seed(*store);
        size_t items = 0;
        size_t unread = 0;
        auto itemsObservation = store->observeItems(std::nullopt, 30, [&](std::vector<InboxItem>) { ++items; });
        auto unreadObservation = store->observeUnread([&](UnreadSnapshot) { ++unread; });
        // With the inline dispatcher both first values arrive inside the observe calls, hence the
        // count of 1.
        ASSERT_EQ(items, 1u);
        ASSERT_EQ(unread, 1u);

        c.write(*store);
        // Subtracts the first delivery. Writes that touch only subscriptions, sync_meta or outbox
        // must cause none.
        EXPECT_EQ(items - 1, c.deliveries);
        EXPECT_EQ(unread - 1, c.deliveries);
    }
}

TEST(Observations, DeliverTheNewResultOfTheirQuery)
{
    auto store = LocalStore::openInMemory(inlineDispatcher());
    seed(*store);
    std::vector<std::vector<std::string>> lists;
    // Given "A" and 1, the first list holds only a2, A's newest item.
    auto observation = store->observeItems(std::string("A"), 1, [&](std::vector<InboxItem> v) { lists.push_back(ids(v)); });

    store->upsertItems({item("a3", "A", "2025-03-01T09:00:05Z")});
    store->markMessagesDeleted({"a3"});
    store->upsertItems({item("b2", "B", "2025-03-01T09:00:06Z")}); // other channel: same list again

    // a2 first, then a3 once it is newer, a2 after a3 is deleted, and a2 again for B's insert,
    // because a change to another app still refetches and delivers.
    EXPECT_EQ(lists, (std::vector<std::vector<std::string>>{{"a2"}, {"a3"}, {"a2"}, {"a2"}}));
}

TEST(Observations, StopWhenCancelledEvenWithDeliveriesWaiting)
{
    QueuedDispatcher gui;
    auto store = LocalStore::openInMemory(gui.dispatcher());
    size_t deliveries = 0;
    auto observation = store->observeUnread([&](UnreadSnapshot) { ++deliveries; });
    gui.runAll();
    ASSERT_EQ(deliveries, 1u);

    seed(*store);
    // seed's commit has queued one delivery that has not run yet.
    EXPECT_EQ(gui.pending(), 1u);
    observation.cancel();
    gui.runAll();
    EXPECT_EQ(deliveries, 1u) << "a delivery queued before the cancel is dropped";

    store->upsertItems({item("c1", "C", "2025-03-01T09:00:03Z")});
    EXPECT_EQ(gui.pending(), 0u) << "a cancelled observation no longer fetches";

    {
        // The handle is destroyed at the brace, before its first value is delivered.
        auto scoped = store->observeUnread([&](UnreadSnapshot) { ++deliveries; });
    }
    gui.runAll();
    EXPECT_EQ(deliveries, 1u) << "destroying the handle cancels too";
}

TEST(Observations, AFailingFetchEndsTheObservationWithTheError)
{
    auto store = LocalStore::openInMemory(inlineDispatcher());
    seed(*store);
    size_t lists = 0;
    std::vector<std::string> errors;
    auto observation = store->observeItems(std::nullopt, std::nullopt, [&](std::vector<InboxItem>) { ++lists; },
                                           [&](const DatabaseError& e) { errors.push_back(e.what()); });
    ASSERT_EQ(lists, 1u);

    // A row whose message_id is NULL cannot be read as an item.
    rawWrite(*store, "INSERT INTO inbox_items (message_id, app_id, app_name, kind, body, priority, created_at) "
                     "VALUES (NULL, 'A', 'A', 'notify', '', 'normal', '2025-03-01T10:00:00.000Z')");
    // The refetch after this commit fails, so the error callback gets one message naming
    // message_id and the observation stops.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("message_id"), std::string::npos) << errors[0];
    EXPECT_FALSE(observation.isActive());

    // Once ended, the observation ignores later changes, even one that would let the fetch succeed
    // again.
    rawWrite(*store, "DELETE FROM inbox_items WHERE message_id IS NULL");
    EXPECT_EQ(lists, 1u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST(Observations, ADeliveryRunAtOnceMayUseTheStore)
{
    auto store = LocalStore::openInMemory(inlineDispatcher());
    seed(*store);
    std::vector<std::int64_t> totalsSeenInside;
    bool markedOnce = false;
    // The inline dispatcher runs this callback inside observeItems and inside the write that
    // triggered it, so the store must accept reads and writes from within a delivery.
    auto observation = store->observeItems(std::string("A"), std::nullopt, [&](std::vector<InboxItem>) {
        totalsSeenInside.push_back(store->unreadSnapshot().total);
        if (!markedOnce) {
            markedOnce = true;
            store->markAppRead("A", at("2025-03-01T10:00:00Z")); // a write from inside a delivery
        }
    });
    // 3 from the first value; markAppRead then causes one more delivery that sees 1, and
    // markedOnce stops further writes.
    EXPECT_EQ(totalsSeenInside, (std::vector<std::int64_t>{3, 1}));
}

TEST(Observations, ValuesFromSeveralWritingThreadsArriveInCommitOrder)
{
    QueuedDispatcher gui;
    auto store = LocalStore::openInMemory(gui.dispatcher());
    std::vector<std::int64_t> totals;
    auto observation = store->observeUnread([&](UnreadSnapshot s) { totals.push_back(s.total); });

    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Four threads each commit 25 single-item upserts, 100 commits in all, and each commit
        // adds one unread item.
        writers.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i)
                store->upsertItems({item(std::to_string(t) + "-" + std::to_string(i), "A", "2025-03-01T09:00:00Z")});
        });
    }
    for (auto& writer : writers)
        writer.join();
    gui.runAll();

    // Each commit adds one unread item, so index i must hold i: deliveries from different threads
    // must keep commit order, and none may be merged or lost.
    ASSERT_EQ(totals.size(), 101u) << "the first value and one per commit";
    for (size_t i = 0; i < totals.size(); ++i)
        EXPECT_EQ(totals[i], std::int64_t(i));
}

} // namespace
