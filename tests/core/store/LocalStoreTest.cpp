/*
 * Exercises LocalStore through its public methods and checks the results with raw SQL through
 * queryValue and execute from the support header. The fixture opens a new in-memory store for
 * every test, so tests share no rows. The tests cover unread counts, marking a channel read,
 * deletion that blanks a row but keeps its identity, how an upsert merges service data with local
 * state, ordering and limits, deletion of unlisted rows, pruning, subscription replacement, sync
 * metadata, the outbox queue, id lists beyond SQLite's parameter limit, lock release after a
 * failed read, and use from several threads.
 */
#include "StoreTestSupport.h"

#include <algorithm>
#include <thread>

using namespace pelimo;
using namespace pelimo::storetest;
using namespace std::chrono;

namespace {

class LocalStoreTest : public ::testing::Test {
protected:
    std::shared_ptr<LocalStore> store = LocalStore::openInMemory(inlineDispatcher());

    // Names and ids come from the tests' own literals.
    std::string column(const std::string& messageId, const std::string& name)
    {
        return queryValue<std::string>(*store,
                                       "SELECT " + name + " FROM inbox_items WHERE message_id = '" + messageId + "'");
    }
    std::int64_t rowCount(const std::string& table)
    {
        return queryValue<std::int64_t>(*store, "SELECT COUNT(*) FROM " + table);
    }
};

// Channel A has a1, a2 and a3, and a3 is deleted, so A counts 2. Channel B has b1 unread and b2
// read, so B counts 1. The total is 3.
TEST_F(LocalStoreTest, UnreadCountsLeaveOutReadAndDeletedMessages)
{
    EXPECT_EQ(store->unreadSnapshot(), UnreadSnapshot{});

    InboxItem readInB = item("b2", "B", "2025-03-01T09:00:03Z");
    readInB.readAt = at("2025-03-01T10:00:00Z");
    store->upsertItems({item("a1", "A", "2025-03-01T09:00:00Z"), item("a2", "A", "2025-03-01T09:00:01Z"),
                        item("b1", "B", "2025-03-01T09:00:02Z"), readInB, item("a3", "A", "2025-03-01T09:00:04Z")});
    store->markMessagesDeleted({"a3"});

    EXPECT_EQ(store->unreadSnapshot(), (UnreadSnapshot{{{"A", 2}, {"B", 1}}, 3}));
}

// markAppRead returns the number of rows it changed. Here that is a1 and a2; a0 already has a read
// time and b1 belongs to another channel.
TEST_F(LocalStoreTest, MarkAppReadSetsTheTimeOnThatChannelsUnreadOnly)
{
    InboxItem alreadyRead = item("a0", "A", "2025-02-01T00:00:00Z");
    alreadyRead.readAt = at("2025-02-02T00:00:00Z");
    store->upsertItems({alreadyRead, item("a1", "A", "2025-03-01T00:00:00Z"), item("a2", "A", "2025-03-01T00:00:01Z"),
                        item("b1", "B", "2025-03-01T00:00:02Z")});

    EXPECT_EQ(store->markAppRead("A", at("2025-03-01T09:30:00Z")), 2);
    // The read time comes back with milliseconds, as ".000Z", which is the form the store writes.
    EXPECT_EQ(column("a1", "read_at"), "2025-03-01T09:30:00.000Z");
    EXPECT_EQ(column("a2", "read_at"), "2025-03-01T09:30:00.000Z");
    EXPECT_EQ(column("a0", "read_at"), "2025-02-02T00:00:00.000Z") << "an earlier read time stays";
    EXPECT_EQ(column("b1", "read_at"), "<null>");

    // A second call finds nothing unread and returns 0, and a channel with no rows also returns 0.
    EXPECT_EQ(store->markAppRead("A", at("2025-03-01T10:00:00Z")), 0);
    EXPECT_EQ(store->markAppRead("unknown", at("2025-03-01T10:00:00Z")), 0);
}

// Every optional field is filled first, so the checks below can tell blanked content apart from
// identity fields that must survive deletion.
TEST_F(LocalStoreTest, DeletingBlanksTheRowAndKeepsItsIdentity)
{
    InboxItem it = item("m1", "A", "2025-03-01T09:00:00Z");
    it.kind = MessageKind::ask;
    it.priority = Priority::high;
    it.url = "u";
    it.image = "i";
    it.icon = "c";
    it.choices = std::vector<std::string>{"x"};
    it.replyState = ReplyState::answered;
    it.expiresAt = at("2025-03-02T00:00:00Z");
    it.readAt = at("2025-03-01T09:10:00Z");
    it.myReply = "x";
    it.threadId = "t";
    it.replySeenAt = at("2025-03-01T09:20:00Z");
    store->upsertItems({it, item("m2", "A", "2025-03-01T09:00:01Z")});

    store->markMessagesDeleted({"m1"});

    // COALESCE yields 'blank' only if every listed content column, title included, is NULL; the
    // body must be the empty string and locally_deleted must be 1.
    EXPECT_EQ(queryValue<std::string>(*store,
                                      "SELECT COALESCE(title, url, image, icon, choices, reply_state, expires_at, "
                                      "read_at, my_reply, 'blank') || '|' || body || '|' || locally_deleted "
                                      "FROM inbox_items WHERE message_id = 'm1'"),
              "blank||1");
    // The columns are joined with no separator: "A", "channel A", "ask", "high", the creation
    // time, notified 0, thread "t" and the reply-seen time.
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT app_id || app_name || kind || priority || created_at || notified "
                                              "|| thread_id || reply_seen_at FROM inbox_items WHERE message_id = 'm1'"),
              "Achannel Aaskhigh2025-03-01T09:00:00.000Z0t2025-03-01T09:20:00.000Z");

    EXPECT_EQ(ids(store->items(std::nullopt, std::nullopt)), std::vector<std::string>{"m2"});
    EXPECT_EQ(store->liveMessageIds(), MessageIdSet{"m2"});
    // liveAmong keeps only known ids of rows that are not deleted, so m1 and the unknown m3 drop
    // out, and an empty request gives an empty set. existingIds also counts deleted rows.
    EXPECT_EQ(store->liveAmong({"m1", "m2", "m3"}), MessageIdSet{"m2"});
    EXPECT_EQ(store->liveAmong({}), MessageIdSet{});
    EXPECT_EQ(store->existingIds({"m1", "m2", "m3"}), (MessageIdSet{"m1", "m2"}));

    // The service still lists it: it stays deleted.
    store->upsertItems({it});
    EXPECT_EQ(ids(store->items(std::nullopt, std::nullopt)), std::vector<std::string>{"m2"});
    EXPECT_EQ(column("m1", "body"), "");
}

// The local read time, the user's own reply and the notified flag must survive an upsert. The
// title, the reply state and the thread id take the service's new values.
TEST_F(LocalStoreTest, UpsertKeepsLocalReadTimeOwnReplyAndNotifiedFlag)
{
    InboxItem it = item("m1", "A", "2025-03-01T09:00:00Z");
    it.kind = MessageKind::ask;
    store->upsertItems({it});
    store->markAppRead("A", at("2025-03-01T09:30:00Z"));
    store->markAnswered("m1", std::string("예"));
    // The notified flag is set with raw SQL because no store method in this test sets it.
    execute(*store, "UPDATE inbox_items SET notified = 1");

    InboxItem resent = it;
    resent.title = "new title";
    resent.replyState = ReplyState::expired;
    resent.threadId = "t2";
    store->upsertItems({resent});

    const auto items = store->items(std::nullopt, std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].title, "new title");
    EXPECT_EQ(items[0].readAt, at("2025-03-01T09:30:00Z"));
    EXPECT_EQ(items[0].myReply, "예");
    EXPECT_EQ(items[0].replyState, ReplyState::expired) << "the service's reply state wins";
    EXPECT_EQ(items[0].threadId, "t2");
    EXPECT_EQ(column("m1", "notified"), "1");
}

// With no local read time or reply on m1, the upsert takes both from the service. A new row m2 is
// stored with the service's read time.
TEST_F(LocalStoreTest, UpsertTakesTheServicesReadTimeAndReplyWhenThereIsNoLocalOne)
{
    store->upsertItems({item("m1", "A", "2025-03-01T09:00:00Z")});
    InboxItem resent = item("m1", "A", "2025-03-01T09:00:00Z");
    resent.readAt = at("2025-03-01T12:00:00Z");
    resent.myReply = "from another device";
    InboxItem fresh = item("m2", "A", "2025-03-01T09:00:01Z");
    fresh.readAt = at("2025-03-01T12:00:00Z");
    store->upsertItems({resent, fresh});

    const auto items = store->items(std::nullopt, std::nullopt);
    ASSERT_EQ(items.size(), 2u);
    // The listing is newest first, so m2, created one second later, is items[0] and m1 is
    // items[1].
    EXPECT_EQ(items[1].readAt, at("2025-03-01T12:00:00Z"));
    EXPECT_EQ(items[1].myReply, "from another device");
    EXPECT_EQ(items[0].readAt, at("2025-03-01T12:00:00Z")) << "a new item read elsewhere is stored read";
    // Both rows arrive already read, so nothing counts as unread.
    EXPECT_EQ(store->unreadSnapshot().total, 0);
}

TEST_F(LocalStoreTest, AnswersAndExpiry)
{
    store->upsertItems({item("m1", "A", "2025-03-01T09:00:00Z"), item("m2", "A", "2025-03-01T09:00:01Z")});
    // A second answer with nullopt text leaves the state answered and keeps "first".
    store->markAnswered("m1", std::string("first"));
    store->markAnswered("m1", std::nullopt);
    EXPECT_EQ(column("m1", "reply_state"), "answered");
    EXPECT_EQ(column("m1", "my_reply"), "first") << "an answer without text keeps the earlier reply";

    store->markExpired("m2");
    EXPECT_EQ(column("m2", "reply_state"), "expired");
    // Expiring an id that does not exist changes nothing and does not throw.
    EXPECT_NO_THROW(store->markExpired("unknown"));
}

TEST_F(LocalStoreTest, ItemsAreNewestFirstPerChannelAndLimited)
{
    std::vector<InboxItem> page;
    // 40 items are created one minute apart. Odd i goes to channel A and even i to B, so the
    // newest is m39 in A.
    for (int i = 0; i < 40; ++i) {
        const Timestamp created = at("2025-03-01T00:00:00Z") + minutes(i);
        page.push_back(item("m" + std::to_string(i), i % 2 ? "A" : "B", PelDate::string(created)));
    }
    store->upsertItems(page);
    // With m39 deleted, the newest live item is m38.
    store->markMessagesDeleted({"m39"});

    const auto all = store->items(std::nullopt, 30);
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all.front().messageId, "m38");
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(),
                               [](const InboxItem& a, const InboxItem& b) { return a.createdAt > b.createdAt; }));

    // A holds the 20 odd ids from m1 to m39, and 19 of them are live once m39 is deleted. The
    // first five newest are m37 down to m29.
    EXPECT_EQ(ids(store->items("A", 5)), (std::vector<std::string>{"m37", "m35", "m33", "m31", "m29"}));
    EXPECT_EQ(store->items("A", std::nullopt).size(), 19u);
    EXPECT_EQ(store->items("none", std::nullopt).size(), 0u);
}

TEST_F(LocalStoreTest, NewestOfAllChannelsMatchesTheFullOrder)
{
    // Channels of very different sizes and ages, some newest messages deleted, one channel with
    // nothing but deleted messages.
    std::vector<InboxItem> page;
    std::vector<std::string> deleted;
    int n = 0;
    // Channel c gets 3 + 7c items, from 3 up to 80, for 498 in all. All of channel ch5 is deleted,
    // and so is every id whose running n is a multiple of 5.
    for (int c = 0; c < 12; ++c) {
        for (int i = 0; i < 3 + c * 7; ++i, ++n) {
            // Multiplying n and reducing the result modulo a fixed number scatters creation times,
            // so time order does not follow channel order.
            const Timestamp created = at("2025-03-01T00:00:00Z") + seconds((n * 7919) % 10007);
            page.push_back(item("m" + std::to_string(n), "ch" + std::to_string(c), PelDate::string(created)));
            if (c == 5 || n % 5 == 0)
                deleted.push_back(page.back().messageId);
        }
    }
    store->upsertItems(page);
    store->markMessagesDeleted(deleted);

    const auto full = ids(store->items(std::nullopt, std::nullopt));
    // Each limited listing must equal the first `limit` ids of the unlimited one. Limit 0 gives an
    // empty list, and 1000 is larger than the 498 rows, so it gives the whole list.
    for (const std::int64_t limit : {0, 1, 7, 30, 1000}) {
        const auto expected = std::vector<std::string>(full.begin(), full.begin() + std::min<size_t>(full.size(), limit));
        EXPECT_EQ(ids(store->items(std::nullopt, limit)), expected) << "limit " << limit;
    }
    EXPECT_EQ(ids(store->items(std::nullopt, -1)), full) << "a negative limit is no limit";
}

// deleteMissingSince removes live rows created at or after the date whose ids are not in the keep
// set. Rows that are already deleted are left alone.
TEST_F(LocalStoreTest, DeleteMissingSinceRemovesUnlistedLiveRowsFromTheDateOn)
{
    const auto fill = [&] {
        // wipeAll resets the store before every case, because each case removes rows.
        store->wipeAll();
        store->upsertItems({item("old", "A", "2025-02-01T00:00:00Z"), item("edge", "A", "2025-03-01T00:00:00Z"),
                            item("new1", "A", "2025-03-02T00:00:00Z"), item("new2", "B", "2025-03-03T00:00:00Z"),
                            item("gone", "B", "2025-03-04T00:00:00Z")});
        store->markMessagesDeleted({"gone"});
    };
    const struct {
        const char* name;
        MessageIdSet keep;
        const char* since;
        MessageIdSet remaining;
    } cases[] = {
        {"date after every row", {}, "2025-04-01T00:00:00Z", {"old", "edge", "new1", "new2", "gone"}},
        {"inclusive boundary", {"new1", "new2"}, "2025-03-01T00:00:00Z", {"old", "new1", "new2", "gone"}},
        {"empty set removes all live rows since", {}, "2025-03-01T00:00:00Z", {"old", "gone"}},
        {"everything listed", {"old", "edge", "new1", "new2"}, "2025-01-01T00:00:00Z",
         {"old", "edge", "new1", "new2", "gone"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        store->deleteMissingSince(c.keep, at(c.since));
        EXPECT_EQ(store->existingIds({"old", "edge", "new1", "new2", "gone"}), c.remaining);
    }
}

// replaceSubscriptions drops rows that are missing from the new list (s3) and adds new ones (s4)
// without a mark. Listed rows keep their locally_removed mark, as s2 does.
TEST_F(LocalStoreTest, ReplaceSubscriptionsKeepsTheRemovedMarkOfListedOnes)
{
    store->replaceSubscriptions({subscription("s1", "A", "2025-01-01T00:00:00Z"),
                                 subscription("s2", "B", "2025-01-02T00:00:00Z"),
                                 subscription("s3", "C", "2025-01-03T00:00:00Z")});
    execute(*store, "UPDATE subscriptions SET locally_removed = 1 WHERE subscription_id IN ('s2', 's3')");

    auto renamed = subscription("s1", "A", "2025-01-01T00:00:00Z");
    renamed.applicationName = "renamed";
    store->replaceSubscriptions({renamed, subscription("s2", "B", "2025-01-02T00:00:00Z"),
                                 subscription("s4", "D", "2025-01-04T00:00:00Z")});

    // loadSubscriptions leaves out marked rows, so it returns s4 (2025-01-04) and then s1
    // (2025-01-01), newest first.
    const auto loaded = store->loadSubscriptions();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].subscriptionId, "s4") << "newest first";
    EXPECT_EQ(loaded[1], renamed);
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT group_concat(subscription_id || ':' || locally_removed) FROM "
                                              "(SELECT * FROM subscriptions ORDER BY subscription_id)"),
              "s1:0,s2:1,s4:0")
        << "s2 keeps its mark, s3 is gone";

    // A duplicate id fails the whole replacement and leaves the table as it was.
    EXPECT_THROW(store->replaceSubscriptions({subscription("s9", "A", "2025-01-01T00:00:00Z"),
                                              subscription("s9", "A", "2025-01-01T00:00:00Z")}),
                 DatabaseError);
    EXPECT_EQ(rowCount("subscriptions"), 3);

    store->replaceSubscriptions({});
    EXPECT_EQ(rowCount("subscriptions"), 0);
}

// The first write inserts the single sync_meta row, and later writes update it, so the row count
// stays at 1.
TEST_F(LocalStoreTest, SyncMetaIsUpdatedOrInserted)
{
    EXPECT_EQ(store->readSyncMeta(), std::nullopt);
    store->writeSyncMeta(SyncMeta::make(1, "token-a", std::nullopt, std::nullopt));
    auto meta = store->readSyncMeta();
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->belongsTo("token-a"));
    EXPECT_EQ(meta->last_cursor, std::nullopt);
    EXPECT_EQ(meta->updated_at, std::nullopt);

    meta->last_cursor = "cursor-1";
    store->writeSyncMeta(*meta);
    EXPECT_EQ(store->readSyncMeta()->last_cursor, "cursor-1");
    EXPECT_TRUE(store->readSyncMeta()->belongsTo("token-a"));
    EXPECT_EQ(rowCount("sync_meta"), 1);
    // belongsTo still matches "token-a" although no column holds that text.
    EXPECT_EQ(queryValue<std::int64_t>(*store, "SELECT COUNT(*) FROM sync_meta WHERE device_token LIKE '%token-a%'"), 0)
        << "the token itself is never stored";
}

// prune(keep, 90, now) keeps the newest `keep` live rows of each channel and drops deleted rows
// older than 90 days, whatever the count.
TEST_F(LocalStoreTest, PruneKeepsTheNewestPerChannelAndDropsOldDeletedRows)
{
    const Timestamp now = at("2025-06-01T00:00:00Z");
    const auto fill = [&] {
        store->wipeAll();
        std::vector<InboxItem> page;
        for (int i = 0; i < 1200; ++i)
            page.push_back(item("a" + std::to_string(i), "A", PelDate::string(now - days(80) + seconds(i))));
        for (int i = 0; i < 10; ++i)
            page.push_back(item("b" + std::to_string(i), "B", PelDate::string(now - days(10) + seconds(i))));
        // The two deleted rows straddle the 90-day age. Only del91 goes, even with a keep of 0 or
        // a negative keep.
        page.push_back(item("del91", "B", PelDate::string(now - days(91))));
        page.push_back(item("del89", "B", PelDate::string(now - days(89))));
        store->upsertItems(page);
        store->markMessagesDeleted({"del91", "del89"});
    };
    const struct {
        const char* name;
        std::int64_t keep;
        size_t liveA;
        size_t liveB;
    } cases[] = {
        {"keep 1000", 1000, 1000, 10},
        {"keep 0", 0, 0, 0},
        {"negative keeps all", -1, 1200, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fill();
        store->prune(c.keep, 90, now);
        EXPECT_EQ(store->items("A", std::nullopt).size(), c.liveA);
        EXPECT_EQ(store->items("B", std::nullopt).size(), c.liveB);
        EXPECT_EQ(store->existingIds({"del91", "del89"}), MessageIdSet{"del89"})
            << "deleted rows go by age only, not by the count";
        if (c.keep == 1000) {
            EXPECT_EQ(store->existingIds({"a199", "a200", "a1199"}), (MessageIdSet{"a200", "a1199"}));
        }
    }
}

TEST_F(LocalStoreTest, WipeAllEmptiesEveryTableAndKeepsTheSchema)
{
    // Wiping an empty store must not throw.
    EXPECT_NO_THROW(store->wipeAll());
    store->upsertItems({item("m1", "A", "2025-03-01T09:00:00Z")});
    store->replaceSubscriptions({subscription("s1", "A", "2025-01-01T00:00:00Z")});
    store->insertOutboxOp(OutboxOp::make("o1", OutboxType::markAppRead, "{}", at("2025-03-01T00:00:00Z")));
    store->writeSyncMeta(SyncMeta::make(1, "t", std::nullopt, std::nullopt));

    store->wipeAll();
    for (const char* table : {"inbox_items", "subscriptions", "outbox", "sync_meta"})
        EXPECT_EQ(rowCount(table), 0) << table;
    // The tables still exist after the wipe, so a plain upsert works.
    store->upsertItems({item("m1", "A", "2025-03-01T09:00:00Z")});
    EXPECT_EQ(rowCount("inbox_items"), 1);
}

TEST_F(LocalStoreTest, IdListsLongerThanOneStatementCanCarry)
{
    std::vector<InboxItem> page;
    std::vector<std::string> all;
    // There are 1203 live rows. Adding 300,000 unknown ids makes a list of 301,203, and only the
    // 1203 known ids come back.
    for (int i = 0; i < 1203; ++i) {
        page.push_back(item("m" + std::to_string(i), "A", "2025-03-01T00:00:00Z"));
        all.push_back("m" + std::to_string(i));
    }
    store->upsertItems(page);

    std::vector<std::string> asked = all;
    for (int i = 0; i < 300'000; ++i) // beyond SQLite's own limit on bound parameters
        asked.push_back("unknown" + std::to_string(i));
    EXPECT_EQ(store->existingIds(asked).size(), 1203u);

    // After deleting all ids no row is live, but all 1203 still exist.
    store->markMessagesDeleted(all);
    EXPECT_EQ(store->liveMessageIds().size(), 0u);
    EXPECT_EQ(store->existingIds(all).size(), 1203u);

    // The rows are removed with raw SQL and inserted again, so they come back live. An upsert
    // alone would leave them deleted, and deleteMissingSince skips deleted rows.
    execute(*store, "DELETE FROM inbox_items");
    store->upsertItems(page);
    store->deleteMissingSince({}, at("2025-01-01T00:00:00Z"));
    // The count of 0 shows that deleteMissingSince removes the rows outright rather than marking
    // them deleted.
    EXPECT_EQ(rowCount("inbox_items"), 0);
}

TEST_F(LocalStoreTest, OutboxRowsComeBackOldestFirst)
{
    const Timestamp t0 = at("2025-03-01T00:00:00Z");
    // i / 2 gives each second to two ops in a row, so ops with the same time must still come back
    // in insertion order.
    for (int i = 0; i < 150; ++i)
        store->insertOutboxOp(OutboxOp::make("op" + std::to_string(i), OutboxType::markAppRead,
                                             "{\"application_id\":\"A\"}", t0 + seconds(i / 2)));
    auto pending = store->pendingOutboxOps();
    // pendingOutboxOps returns at most 100 of the 150 ops, oldest first.
    ASSERT_EQ(pending.size(), 100u);
    for (size_t i = 0; i < pending.size(); ++i)
        EXPECT_EQ(pending[i].id, "op" + std::to_string(i)) << "same-instant ops keep queuing order";

    // removeOutboxOp returns true for each existing id and false for an unknown one. Removing 100
    // leaves 50.
    for (const auto& op : pending)
        EXPECT_TRUE(store->removeOutboxOp(op.id));
    EXPECT_EQ(store->pendingOutboxOps().size(), 50u);
    EXPECT_FALSE(store->removeOutboxOp("unknown"));
}

TEST_F(LocalStoreTest, OutboxFailuresCountAndDuplicatesAreIgnored)
{
    store->insertOutboxOp(OutboxOp::make("op1", OutboxType::deleteMessages, "{\"message_ids\":\"[]\"}",
                                         at("2025-03-01T00:00:00Z")));
    // A second insert with the same id is ignored, so the first row, of type deleteMessages,
    // stays.
    store->insertOutboxOp(OutboxOp::make("op1", OutboxType::markAppRead, "other", at("2025-03-02T00:00:00Z")));

    // Each failure adds one to attempts and replaces last_error. A failure on an unknown id
    // changes nothing.
    store->markOutboxOpFailed("op1", std::string("first"));
    store->markOutboxOpFailed("op1", std::string("second"));
    store->markOutboxOpFailed("op1", std::string("third"));
    store->markOutboxOpFailed("unknown", std::string("x"));
    auto pending = store->pendingOutboxOps();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].type, "deleteMessages") << "the first row with that id stays";
    EXPECT_EQ(pending[0].attempts, 3);
    EXPECT_EQ(pending[0].last_error, "third");

    // A failure with nullopt clears the error and still counts, so attempts goes from 3 to 4.
    store->markOutboxOpFailed("op1", std::nullopt);
    EXPECT_EQ(store->pendingOutboxOps()[0].last_error, std::nullopt);
    EXPECT_EQ(store->pendingOutboxOps()[0].attempts, 4);
}

TEST_F(LocalStoreTest, RowsThatCannotBeReadFailTheRead)
{
    // The bad row goes in through raw SQL, which bypasses the store's own insert.
    execute(*store, "INSERT INTO outbox (id, type, payload, created_at) VALUES (NULL, 'markAppRead', '{}', 'x')");
    EXPECT_THROW(store->pendingOutboxOps(), DatabaseError) << "a NULL id cannot become an OutboxOp";
}

TEST(LocalStoreFile, AFailedReadHoldsNoLockOnTheFile)
{
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    auto store = LocalStore::openFile(path, inlineDispatcher());
    for (int i = 0; i < 3; ++i)
        store->insertOutboxOp(OutboxOp::make("op" + std::to_string(i), OutboxType::markAppRead, "{}",
                                             at("2025-03-01T00:00:00Z")));
    // Its later created_at puts it after the three good rows in oldest-first order, so the read
    // fails part way through.
    execute(*store, "INSERT INTO outbox (id, type, payload, created_at) VALUES (NULL, 'x', '{}', '2025-03-02')");
    EXPECT_THROW(store->pendingOutboxOps(), DatabaseError);

    // Another connection to the same file can still commit, which a half-read statement's
    // shared lock would prevent.
    auto other = DatabaseQueue::openFile(path, inlineDispatcher());
    EXPECT_NO_THROW(other->write([](Connection& c) { c.run("DELETE FROM outbox WHERE id IS NULL", "outbox"); }));
    // Once the other connection has removed the bad row, the first store reads the three good ops
    // again.
    EXPECT_EQ(store->pendingOutboxOps().size(), 3u);
}

TEST_F(LocalStoreTest, ConcurrentWritersAndReadersShareTheConnection)
{
    std::vector<std::thread> threads;
    // Four threads each upsert 50 rows into their own channel and read the unread snapshot after
    // every upsert.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            const std::string app = "A" + std::to_string(t);
            for (int i = 0; i < 50; ++i) {
                store->upsertItems({item(app + "-" + std::to_string(i), app, "2025-03-01T00:00:00Z")});
                store->unreadSnapshot();
                // The last markAppRead runs at i = 49, after the thread's final upsert, so every
                // row ends read. That makes 200 rows in all and an unread total of 0.
                if (i % 10 == 9)
                    store->markAppRead(app, at("2025-03-01T01:00:00Z"));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(rowCount("inbox_items"), 200);
    EXPECT_EQ(store->unreadSnapshot().total, 0);
}

} // namespace
