// Observations that follow the rows a write changed instead of reading their tables again: the
// change lists themselves, lists and counts that must equal a fresh read after any write, and the
// rows a write makes them read.

#include "StoreTestSupport.h"

#include <sqlite3.h>

#include <random>

using namespace pelimo;
using namespace pelimo::storetest;

namespace {

// ---- The change lists ------------------------------------------------------------------------

struct Recorded {
    std::vector<TableChange> changes; // of table "t", one per delivery after the first
};

// Opens an in-memory queue with tables t and other and traces rows of t, with columns b then a. It
// then observes t, appending the TableChange for t from each non-null ChangeSet. The observation
// is kept in the caller's variable.
std::shared_ptr<DatabaseQueue> tracedQueue(Recorded& recorded, Observation& observation)
{
    auto queue = DatabaseQueue::openInMemory(inlineDispatcher());
    queue->write([](Connection& c) {
        c.executeScript("CREATE TABLE t (id TEXT PRIMARY KEY, a TEXT, b TEXT)");
        c.executeScript("CREATE TABLE other (id TEXT PRIMARY KEY)");
    });
    // The order in which traced columns are named sets the order of values in each RowChange.
    EXPECT_TRUE(queue->traceRows("t", {"b", "a"}));
    observation = queue->observeChanges<int>(
        {"t"},
        [&recorded](Connection&, const ChangeSet* changes) {
            if (changes)
                recorded.changes.push_back(changes->at("t"));
            return 0;
        },
        [](int) {}, {});
    return queue;
}

TEST(ChangedRows, ListEachRowWithItsTracedValuesBeforeAndAfter)
{
    Recorded recorded;
    Observation observation;
    auto queue = tracedQueue(recorded, observation);
    // write runs plain SQL marked as touching t; setting also names the columns its SET list
    // assigns.
    auto write = [&](const std::string& sql) { queue->write([&](Connection& c) { c.run(sql, "t"); }); };
    auto setting = [&](std::vector<std::string_view> columns, const std::string& sql) {
        queue->write([&](Connection& c) { c.runSetting(columns, sql, "t"); });
    };

    write("INSERT INTO t VALUES ('x', 'a1', 'b1')");
    setting({"a"}, "UPDATE t SET a = 'a2' WHERE id = 'x'");
    setting({"id"}, "UPDATE t SET id = 'y' WHERE id = 'x'");
    setting({"a"}, "UPDATE t SET a = a WHERE id = 'y'");
    write("UPDATE t SET a = a WHERE id = 'y'");
    write("DELETE FROM t");
    // Six writes give six changes, each listing exactly one row.
    ASSERT_EQ(recorded.changes.size(), 6u);
    for (const TableChange& change : recorded.changes) {
        EXPECT_TRUE(change.rowsKnown);
        ASSERT_EQ(change.rows.size(), 1u);
    }

    const RowChange& insert = recorded.changes[0].rows[0];
    EXPECT_FALSE(insert.rowidBefore);
    ASSERT_TRUE(insert.rowidAfter);
    EXPECT_TRUE(insert.before.empty());
    // An insert has no rowid before and no values before; the after values follow the traced order
    // b, a.
    EXPECT_EQ(insert.after, (RowChange::Values{"b1", "a1"})) << "in the order the columns were named";

    const RowChange& update = recorded.changes[1].rows[0];
    EXPECT_EQ(update.rowidBefore, insert.rowidAfter);
    EXPECT_EQ(update.rowidAfter, insert.rowidAfter);
    EXPECT_EQ(update.before, (RowChange::Values{"b1", "a1"}));
    EXPECT_EQ(update.after, (RowChange::Values{"b1", "a2"}));
    // changedColumns is a bitmask over the traced columns in traced order. Bit 0 is b and bit 1 is
    // a, so a change to a alone gives 0b10.
    EXPECT_EQ(update.changedColumns, 0b10u);
    EXPECT_FALSE(update.otherColumnsChanged);

    // Renaming the id changes no traced value, but the declared id column is not traced, so it is
    // flagged as another column.
    const RowChange& key = recorded.changes[2].rows[0];
    EXPECT_EQ(key.changedColumns, 0u);
    EXPECT_TRUE(key.otherColumnsChanged) << "the id is not traced";

    // a set to itself with a declared SET list: the values are equal and nothing is flagged.
    const RowChange& same = recorded.changes[3].rows[0];
    EXPECT_EQ(same.changedColumns, 0u);
    EXPECT_FALSE(same.otherColumnsChanged);

    // The same statement without its SET list is flagged.
    const RowChange& undeclared = recorded.changes[4].rows[0];
    EXPECT_EQ(undeclared.changedColumns, 0u);
    EXPECT_TRUE(undeclared.otherColumnsChanged) << "without its SET list, any other column may have changed";

    const RowChange& removal = recorded.changes[5].rows[0];
    EXPECT_TRUE(removal.rowidBefore);
    EXPECT_FALSE(removal.rowidAfter);
    // A delete keeps the last traced values as before and has no after values.
    EXPECT_EQ(removal.before, (RowChange::Values{"b1", "a2"}));
    EXPECT_TRUE(removal.after.empty());
}

TEST(ChangedRows, AreNotListedWhenTheyCannotBeTrusted)
{
    const struct {
        const char* name;
        void (*write)(Connection&);
    } cases[] = {
        {"more rows than are listed",
         [](Connection& c) {
             // One statement inserts maxListedRows + 1 rows through a recursive CTE, one more than
             // the list can hold.
             c.run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                   "INSERT INTO t SELECT 'r' || i, 'a', 'b' FROM n",
                   "t", std::int64_t(Connection::maxListedRows + 1));
         }},
        {"a statement that failed part-way while the transaction went on",
         [](Connection& c) {
             c.run("INSERT INTO t VALUES ('k', 'a', 'b')", "t");
             // The error is caught, so the transaction commits the first statement's row while a
             // statement that was partly undone still ran in it.
             try {
                 // The second row clashes with the first: the statement's own first row is undone.
                 c.run("INSERT INTO t VALUES ('n', 'a', 'b'), ('k', 'a', 'b')", "t");
             } catch (const SQLite::Exception&) {
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorded recorded;
        Observation observation;
        auto queue = tracedQueue(recorded, observation);
        queue->write(c.write);
        ASSERT_EQ(recorded.changes.size(), 1u);
        EXPECT_FALSE(recorded.changes[0].rowsKnown);
        EXPECT_TRUE(recorded.changes[0].rows.empty());
    }

    // A table that is not traced.
    auto queue = DatabaseQueue::openInMemory(inlineDispatcher());
    // Table u is never passed to traceRows, so its single write arrives with rowsKnown false.
    queue->write([](Connection& c) { c.executeScript("CREATE TABLE u (id TEXT PRIMARY KEY)"); });
    std::vector<bool> known;
    auto observation = queue->observeChanges<int>(
        {"u"},
        [&](Connection&, const ChangeSet* changes) {
            if (changes)
                known.push_back(changes->at("u").rowsKnown);
            return 0;
        },
        [](int) {}, {});
    queue->write([](Connection& c) { c.run("INSERT INTO u VALUES ('x')", "u"); });
    EXPECT_EQ(known, std::vector<bool>{false});
}

// ---- Observations worked out from the changed rows -------------------------------------------

// Times from a small pool, so that many messages share their creation time.
std::string someTime(std::mt19937& random)
{
    // The seconds range from 0 to 40 and are padded to two digits, giving 41 distinct times, so
    // many items tie on time.
    const int second = std::uniform_int_distribution<int>(0, 40)(random);
    return "2025-03-01T09:00:" + std::string(second < 10 ? "0" : "") + std::to_string(second) + "Z";
}

// One observed list: its channel filter, its limit, the items from its latest delivery, and the
// observation behind them.
struct Watched {
    std::optional<std::string> appId;
    std::optional<std::int64_t> limit;
    std::vector<InboxItem> last;
    Observation observation;
};

TEST(ChangedRows, ObservationsEqualAFreshReadAfterAnyWrite)
{
    // A fixed seed makes any failing step reproducible.
    std::mt19937 random(17);
    auto store = LocalStore::openInMemory(inlineDispatcher());
    const std::vector<std::string> channels = {"A", "B", "C"};
    std::vector<std::string> known; // every id ever stored
    int next = 0;
    // Makes an item with a fresh id, a random time and a one-in-three chance of being read, and
    // remembers its id. Ids stay in known after deletion, so later writes may target missing or
    // wiped rows.
    auto newItem = [&](const std::string& app) {
        auto it = item("m" + std::to_string(next++), app, someTime(random));
        if (random() % 3 == 0)
            it.readAt = at("2025-03-02T00:00:00Z");
        known.push_back(it.messageId);
        return it;
    };
    auto anyId = [&] { return known[random() % known.size()]; };
    auto anyChannel = [&] { return channels[random() % channels.size()]; };
    {
        std::vector<InboxItem> seed;
        for (int i = 0; i < 60; ++i)
            seed.push_back(newItem(anyChannel()));
        store->upsertItems(seed);
    }

    std::vector<std::unique_ptr<Watched>> watched;
    // The filters cover each channel, all channels, a limit of 1, a limit of 0, a negative limit,
    // no limit, and a limit larger than a channel is likely to fill.
    for (const auto& [appId, limit] : std::vector<std::pair<std::optional<std::string>, std::optional<std::int64_t>>>{
             {"A", 5}, {"B", 1}, {"C", std::nullopt}, {std::nullopt, 7}, {std::nullopt, std::nullopt},
             {"A", 0}, {std::nullopt, -1}, {"B", 30}}) {
        // Each Watched lives on the heap, so the raw pointer captured by its callback stays valid
        // while the vector grows.
        auto w = std::make_unique<Watched>();
        w->appId = appId;
        w->limit = limit;
        Watched* raw = w.get();
        w->observation = store->observeItems(appId, limit, [raw](std::vector<InboxItem> items) { raw->last = std::move(items); });
        watched.push_back(std::move(w));
    }
    UnreadSnapshot unread;
    auto unreadObservation = store->observeUnread([&](UnreadSnapshot s) { unread = std::move(s); });

    const std::vector<std::function<void()>> writes = {
        [&] { store->upsertItems({newItem(anyChannel()), newItem(anyChannel())}); },
        [&] {
            // Stored ones again, changed: text, time, read state or all three.
            std::vector<InboxItem> page;
            for (int i = 0; i < 3; ++i) {
                auto it = item(anyId(), anyChannel(), someTime(random));
                it.title = "changed " + std::to_string(random() % 4);
                page.push_back(it);
            }
            store->upsertItems(page);
        },
        [&] { store->markAppRead(anyChannel(), at("2025-03-03T00:00:00Z")); },
        [&] { store->markMessagesDeleted({anyId(), anyId()}); },
        [&] { store->markAnswered(anyId(), std::string("네")); },
        [&] { store->markExpired(anyId()); },
        [&] { store->deleteMissingSince({anyId(), anyId()}, at("2025-03-01T09:00:30Z")); },
        [&] { store->prune(std::int64_t(random() % 12), 90, at("2025-03-04T00:00:00Z")); },
        [&] {
            store->queue()->write([&](Connection& c) {
                // Unread again, moved to another channel, and changed twice in one transaction.
                c.run("UPDATE inbox_items SET read_at = NULL WHERE message_id = ?", "inbox_items", anyId());
                c.run("UPDATE inbox_items SET app_id = ? WHERE message_id = ?", "inbox_items", anyChannel(), anyId());
                const std::string twice = anyId();
                c.run("UPDATE inbox_items SET read_at = '2025-03-05T00:00:00.000Z' WHERE message_id = ?", "inbox_items", twice);
                c.run("UPDATE inbox_items SET title = 'again' WHERE message_id = ?", "inbox_items", twice);
            });
        },
        [&] { store->queue()->write([&](Connection& c) { c.run("DELETE FROM inbox_items WHERE message_id = ?", "inbox_items", anyId()); }); },
        [&] {
            // Wiping happens only one time in eight when this write is chosen, so the lists have
            // time to fill again.
            if (random() % 8 == 0)
                store->wipeAll();
        },
    };
    // Runs 600 random writes. After each one, every observed list must equal items() for the same
    // filter, first by ids for a readable failure and then in full. The unread snapshot must also
    // equal a fresh one.
    for (int step = 0; step < 600; ++step) {
        const size_t which = random() % writes.size();
        writes[which]();
        SCOPED_TRACE("step " + std::to_string(step) + ", write " + std::to_string(which));
        for (const auto& w : watched) {
            const auto fresh = store->items(w->appId, w->limit);
            ASSERT_EQ(ids(w->last), ids(fresh)) << (w->appId ? *w->appId : "all") << " " << (w->limit ? *w->limit : -99);
            ASSERT_TRUE(w->last == fresh) << "same ids, other contents";
        }
        ASSERT_EQ(unread, store->unreadSnapshot());
    }
}

std::string twoDigits(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Rows that statements on the store's connection return.
class RowCounter {
public:
    // Installs a row trace on the connection that a read is given. From then on, every result row
    // a statement steps out of on that connection, including rows read during writes, adds one to
    // m_rows.
    explicit RowCounter(LocalStore& store)
        : m_store(store)
    {
        m_store.queue()->read([this](Connection& c) {
            sqlite3_trace_v2(c.database().getHandle(), SQLITE_TRACE_ROW, &RowCounter::onTrace, this);
        });
    }
    // Removes the trace before the counter goes away, since the callback holds this.
    ~RowCounter()
    {
        m_store.queue()->read([](Connection& c) { sqlite3_trace_v2(c.database().getHandle(), 0, nullptr, nullptr); });
    }
    // Returns the rows counted since the last call and starts again from zero.
    std::size_t take() { return std::exchange(m_rows, 0); }

private:
    // The SQLITE_TRACE_ROW callback; it ignores its other arguments and returns 0.
    static int onTrace(unsigned, void* self, void*, void*)
    {
        ++static_cast<RowCounter*>(self)->m_rows;
        return 0;
    }
    LocalStore& m_store;
    std::size_t m_rows = 0;
};

TEST(ChangedRows, AWriteReadsOnlyTheRowsThatNowBelongInAList)
{
    auto store = LocalStore::openInMemory(inlineDispatcher());
    std::vector<InboxItem> seed;
    // 900 items spread over channels A, B and C in turn, one minute apart across fifteen hours,
    // with every other item read.
    for (int i = 0; i < 900; ++i) {
        auto it = item("m" + std::to_string(i), std::string(1, char('A' + i % 3)),
                       "2025-03-01T" + twoDigits(i / 60) + ":" + twoDigits(i % 60) + ":00Z");
        if (i % 2)
            it.readAt = at("2025-03-02T00:00:00Z");
        seed.push_back(it);
    }
    store->upsertItems(seed);

    // What the application follows: the unread counts, the 30 newest, one channel's 100 newest.
    UnreadSnapshot unread;
    std::vector<InboxItem> recent, feed;
    auto o1 = store->observeUnread([&](UnreadSnapshot s) { unread = std::move(s); });
    auto o2 = store->observeItems(std::nullopt, 30, [&](std::vector<InboxItem> v) { recent = std::move(v); });
    auto o3 = store->observeItems(std::string("A"), 100, [&](std::vector<InboxItem> v) { feed = std::move(v); });
    // The counter is created after the three observations, so their first reads are not counted.
    RowCounter rows(*store);

    // Expected counts. A new A message enters both the 30 newest and the feed: 2 rows. 100 new B
    // messages: only the 30 newest enter a list, so 30 rows. The old C message enters neither
    // list: 0 rows. Marking A read changes the unread counts without reading a row: 0 rows. m897
    // (897 mod 3 = 0) is in A's feed but no longer among the 30 newest: 1 row.
    const struct {
        const char* name;
        std::function<void()> write;
        std::size_t rowsRead;
    } cases[] = {
        // The new message's row, read once for each list it enters (the write's own lookup finds none).
        {"a new message of the channel on screen", [&] { store->upsertItems({item("n1", "A", "2025-03-02T09:00:00Z")}); }, 2},
        {"a page of 100 new messages of another channel",
         [&] {
             std::vector<InboxItem> page;
             for (int i = 0; i < 100; ++i)
                 page.push_back(item("p" + std::to_string(i), "B", "2025-03-02T10:" + twoDigits(i / 60) + ":" + twoDigits(i % 60) + "Z"));
             store->upsertItems(page);
         },
         30},
        {"an old message no list shows", [&] { store->upsertItems({item("old", "C", "2024-01-01T00:00:00Z")}); }, 0},
        {"the channel on screen marked read", [&] { store->markAppRead("A", at("2025-03-03T00:00:00Z")); }, 0},
        // In the feed; the 30 newest are the page's by now.
        {"an answer to a message on screen", [&] { store->markAnswered("m897", std::string("네")); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Discards rows counted so far, including those from the previous case's fresh comparison
        // reads, so only this write's rows are counted.
        rows.take();
        c.write();
        EXPECT_EQ(rows.take(), c.rowsRead);
        // The rows read here count toward the next take() and are discarded there.
        EXPECT_EQ(unread, store->unreadSnapshot());
        EXPECT_TRUE(recent == store->items(std::nullopt, 30));
        EXPECT_TRUE(feed == store->items(std::string("A"), 100));
    }
}

} // namespace
