#include "StoreTestSupport.h"

#include "core/store/InboxSchema.h"
#include "core/store/Migrator.h"

#include <fstream>

using namespace pelimo;
using namespace pelimo::storetest;

namespace {

// The ledger expected after a full migration, in applied order. Every test compares
// appliedIdentifiers against it, so a new migration means a new identifier here.
const std::vector<std::string> kAllMigrations = {"v1", "v2", "v3", "v4", "v5", "v6", "v7"};

// Brings a new file to the state after the first `count` migrations.
void migrateFirst(const std::filesystem::path& path, size_t count)
{
    // The queue lives only inside this helper, so the file is closed again before the test opens
    // it once more.
    auto queue = DatabaseQueue::openFile(path, inlineDispatcher());
    auto migrations = inboxMigrations();
    // Truncating keeps the first count migrations in their order. A count of 0 leaves an empty
    // list, so the file gets neither tables nor ledger rows, which the 'tables without a ledger'
    // case relies on.
    migrations.resize(count);
    // Runs only the truncated list, leaving the file at that intermediate schema for a later full
    // open to finish.
    Migrator(migrations).migrate(*queue);
}

void executeOn(const std::filesystem::path& path, const std::string& sql)
{
    auto queue = DatabaseQueue::openFile(path, inlineDispatcher());
    // Runs the text as a script inside one write, so several semicolon-separated statements may be
    // passed, as the v2 test does with its two inserts.
    queue->write([&](Connection& c) { c.executeScript(sql); });
}

std::vector<std::string> ledgerOf(const std::filesystem::path& path)
{
    auto queue = DatabaseQueue::openFile(path, inlineDispatcher());
    // Reads the ledger on a fresh connection, so it still works after a failed open has thrown and
    // dropped its own store.
    return Migrator::appliedIdentifiers(*queue);
}

// name|type|notnull|default|pk for each column, in physical order.
std::vector<std::string> columnsOf(DatabaseQueue& queue, const std::string& table)
{
    return queue.read([&](Connection& c) {
        SQLite::Statement stmt(c.database(), "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)");
        stmt.bind(1, table);
        std::vector<std::string> out;
        while (stmt.executeStep()) {
            // Each row becomes a string such as 'locally_deleted|BOOLEAN|1|0|0': NOT NULL, default
            // text 0, not a key. A NULL default becomes an empty field, giving for example
            // 'app_id|TEXT|1||0'.
            out.push_back(stmt.getColumn(0).getString() + "|" + stmt.getColumn(1).getString() + "|"
                          + stmt.getColumn(2).getString() + "|"
                          + (stmt.getColumn(3).isNull() ? "" : stmt.getColumn(3).getString()) + "|"
                          + stmt.getColumn(4).getString());
        }
        return out;
    });
}

// name(columns) with " partial" for partial indexes; automatic indexes left out.
std::vector<std::string> indexesOf(DatabaseQueue& queue, const std::string& table)
{
    return queue.read([&](Connection& c) {
        SQLite::Statement list(c.database(),
                               "SELECT name, \"unique\", partial FROM pragma_index_list(?) WHERE origin = 'c' ORDER BY name");
        list.bind(1, table);
        std::vector<std::string> out;
        while (list.executeStep()) {
            const std::string name = list.getColumn(0).getString();
            // A nested statement per index lists that index's columns in key order.
            SQLite::Statement info(c.database(), "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            info.bind(1, name);
            std::string columns;
            while (info.executeStep())
                columns += (columns.empty() ? "" : ",") + info.getColumn(0).getString();
            // A ' unique' or ' partial' suffix is added from the list row, so
            // 'inbox_unread_idx(app_id) partial' is a non-unique index on app_id with a WHERE
            // clause.
            out.push_back(name + "(" + columns + ")" + (list.getColumn(1).getInt() ? " unique" : "")
                          + (list.getColumn(2).getInt() ? " partial" : ""));
        }
        return out;
    });
}

TEST(Migrations, NewFileGetsTheWholeSchema)
{
    TempDir dir;
    // Opening a store on a new file runs every migration before it returns.
    auto store = LocalStore::openFile(dir.file("pelimo-inbox.sqlite"), inlineDispatcher());
    DatabaseQueue& queue = *store->queue();

    EXPECT_EQ(Migrator::appliedIdentifiers(queue), kAllMigrations);
    // Physical order matters here: the columns a v2 file gains later (my_reply, thread_id,
    // reply_seen_at) are expected at the end of the table.
    EXPECT_EQ(columnsOf(queue, "inbox_items"), (std::vector<std::string>{
                                                   "message_id|TEXT|0||1",
                                                   "app_id|TEXT|1||0",
                                                   "app_name|TEXT|1||0",
                                                   "app_icon|TEXT|0||0",
                                                   "kind|TEXT|1||0",
                                                   "title|TEXT|0||0",
                                                   "body|TEXT|1||0",
                                                   "url|TEXT|0||0",
                                                   "image|TEXT|0||0",
                                                   "icon|TEXT|0||0",
                                                   "priority|TEXT|1||0",
                                                   "choices|TEXT|0||0",
                                                   "reply_state|TEXT|0||0",
                                                   "expires_at|TEXT|0||0",
                                                   "created_at|TEXT|1||0",
                                                   "read_at|TEXT|0||0",
                                                   "locally_deleted|BOOLEAN|1|0|0",
                                                   "notified|BOOLEAN|1|0|0",
                                                   "my_reply|TEXT|0||0",
                                                   "thread_id|TEXT|0||0",
                                                   "reply_seen_at|TEXT|0||0",
                                               }));
    // external_bound is NOT NULL with no default, so every insert must name it. The
    // DefaultsAndConstraints test relies on this.
    EXPECT_EQ(columnsOf(queue, "subscriptions"), (std::vector<std::string>{
                                                     "subscription_id|TEXT|0||1",
                                                     "app_id|TEXT|1||0",
                                                     "app_name|TEXT|1||0",
                                                     "app_icon|TEXT|0||0",
                                                     "app_description|TEXT|0||0",
                                                     "subscribe_code|TEXT|1||0",
                                                     "external_bound|BOOLEAN|1||0",
                                                     "created_at|TEXT|1||0",
                                                     "locally_removed|BOOLEAN|1|0|0",
                                                     "external_id|TEXT|0||0",
                                                     "external_id_mode|TEXT|0||0",
                                                 }));
    // attempts defaults to 0 so a newly queued operation can be inserted without naming it.
    EXPECT_EQ(columnsOf(queue, "outbox"), (std::vector<std::string>{
                                              "id|TEXT|0||1",
                                              "type|TEXT|1||0",
                                              "payload|TEXT|1||0",
                                              "created_at|TEXT|1||0",
                                              "attempts|INTEGER|1|0|0",
                                              "last_error|TEXT|0||0",
                                          }));
    // sync_meta is keyed by its integer id, and only device_token is required besides it.
    EXPECT_EQ(columnsOf(queue, "sync_meta"), (std::vector<std::string>{
                                                 "id|INTEGER|0||1",
                                                 "device_token|TEXT|1||0",
                                                 "last_cursor|TEXT|0||0",
                                                 "updated_at|TEXT|0||0",
                                             }));
    // Expected in name order, as indexesOf returns them. Four of the six are partial, so their
    // WHERE clauses matter too.
    EXPECT_EQ(indexesOf(queue, "inbox_items"), (std::vector<std::string>{
                                                   "inbox_deleted_created_idx(created_at) partial",
                                                   "inbox_live_app_created_idx(app_id,created_at) partial",
                                                   "inbox_live_created_idx(created_at) partial",
                                                   "inbox_thread_idx(thread_id)",
                                                   "inbox_unread_idx(app_id) partial",
                                                   "index_inbox_items_on_app_id_created_at(app_id,created_at)",
                                               }));
    // Compares the stored SQL text, line break included, because the partial flag alone does not
    // show the WHERE condition.
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT sql FROM sqlite_master WHERE name = 'inbox_unread_idx'"),
              "CREATE INDEX inbox_unread_idx ON inbox_items(app_id)\nWHERE read_at IS NULL AND locally_deleted = 0");
    // The file must be left in rollback journal mode 'delete', and the connection must enforce
    // foreign keys.
    EXPECT_EQ(queryValue<std::string>(*store, "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(queryValue<int>(*store, "PRAGMA foreign_keys"), 1);
}

TEST(Migrations, FileAtV2GainsTheLaterColumnsAndKeepsItsRows)
{
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    // Stops after two migrations, so the rows below are written with the v2 columns only.
    migrateFirst(path, 2);
    executeOn(path, "INSERT INTO inbox_items (message_id, app_id, app_name, kind, body, priority, created_at) "
                    "VALUES ('m1', 'a', 'A', 'notify', 'hello', 'normal', '2025-03-01T09:30:00.000Z');"
                    "INSERT INTO subscriptions (subscription_id, app_id, app_name, subscribe_code, external_bound, "
                    "created_at) VALUES ('s1', 'a', 'A', 'C', 1, '2025-03-01T09:30:00.000Z')");

    // This open runs the remaining migrations over the existing rows.
    auto store = LocalStore::openFile(path, inlineDispatcher());
    EXPECT_EQ(Migrator::appliedIdentifiers(*store->queue()), kAllMigrations);
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT body FROM inbox_items WHERE message_id = 'm1'"), "hello");
    // COALESCE returns its first non-NULL argument, so 'all null' shows that every column added
    // after v2 is NULL on the old row.
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT COALESCE(my_reply, thread_id, reply_seen_at, 'all null') "
                                              "FROM inbox_items"),
              "all null");
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT COALESCE(external_id, external_id_mode, 'all null') "
                                              "FROM subscriptions"),
              "all null");
    // The thread index from a later migration must exist even though the rows were already there.
    EXPECT_EQ(queryValue<std::string>(*store, "SELECT name FROM sqlite_master WHERE name = 'inbox_thread_idx'"),
              "inbox_thread_idx");

    const auto items = store->items(std::nullopt, std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    // thread_id is NULL on this row (checked above), yet the item must report its own message id
    // as its thread.
    EXPECT_EQ(items[0].threadId, "m1") << "a row from before threads reads as its own thread";
    EXPECT_EQ(store->loadSubscriptions().size(), 1u);
}

TEST(Migrations, FileAtV6GainsUnreadCountsThatFollowEveryChange)
{
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    // Stops one migration short, so these rows exist before the unread counts are set up and must
    // be counted from them.
    migrateFirst(path, 6);
    const std::string insert = "INSERT INTO inbox_items (message_id, app_id, app_name, kind, body, priority, created_at, "
                               "read_at, locally_deleted) VALUES ";
    // For app a, a1 and a2 are unread and live, a3 is read and a4 is deleted here; b1 is unread.
    // The expected snapshot is therefore a=2, b=1, total 3.
    executeOn(path, insert + "('a1', 'a', 'A', 'notify', '', 'normal', '2025-03-01T09:30:00.000Z', NULL, 0),"
                             "('a2', 'a', 'A', 'notify', '', 'normal', '2025-03-01T09:31:00.000Z', NULL, 0),"
                             "('a3', 'a', 'A', 'notify', '', 'normal', '2025-03-01T09:32:00.000Z', '2025-03-02T00:00:00.000Z', 0),"
                             "('a4', 'a', 'A', 'notify', '', 'normal', '2025-03-01T09:33:00.000Z', NULL, 1),"
                             "('b1', 'b', 'B', 'notify', '', 'normal', '2025-03-01T09:34:00.000Z', NULL, 0)");

    auto store = LocalStore::openFile(path, inlineDispatcher());
    // Recounts straight from inbox_items with the same unread rule (read_at NULL, not locally
    // deleted), giving the reference that each change is checked against.
    auto countsAsGrouped = [&] {
        return store->queue()->read([](Connection& c) {
            UnreadSnapshot grouped;
            SQLite::Statement stmt(c.database(), "SELECT app_id, COUNT(*) FROM inbox_items WHERE read_at IS NULL "
                                                 "AND locally_deleted = 0 GROUP BY app_id");
            while (stmt.executeStep()) {
                grouped.perApp[stmt.getColumn(0).getString()] = stmt.getColumn(1).getInt64();
                // An app with no unread rows gets no entry in grouped, and total is the sum of the
                // per-app counts.
                grouped.total += stmt.getColumn(1).getInt64();
            }
            return grouped;
        });
    };
    EXPECT_EQ(store->unreadSnapshot(), (UnreadSnapshot{{{"a", 2}, {"b", 1}}, 3}));

    // Each change moves a row into or out of the unread set in a different way: read time,
    // deletion flag, app move, insert and delete.
    const struct {
        const char* name;
        std::string sql;
    } changes[] = {
        {"read", "UPDATE inbox_items SET read_at = '2025-03-03T00:00:00.000Z' WHERE message_id = 'a1'"},
        {"unread again", "UPDATE inbox_items SET read_at = NULL WHERE message_id = 'a3'"},
        {"read time changed", "UPDATE inbox_items SET read_at = '2025-03-04T00:00:00.000Z' WHERE message_id = 'a1'"},
        {"deleted here", "UPDATE inbox_items SET locally_deleted = 1 WHERE message_id = 'a2'"},
        {"back from deleted", "UPDATE inbox_items SET locally_deleted = 0 WHERE message_id = 'a4'"},
        {"moved while unread", "UPDATE inbox_items SET app_id = 'c' WHERE message_id = 'b1'"},
        {"moved while read", "UPDATE inbox_items SET app_id = 'b' WHERE message_id = 'a1'"},
        {"inserted unread", insert + "('c2', 'c', 'C', 'notify', '', 'normal', '2025-03-01T09:35:00.000Z', NULL, 0)"},
        {"inserted read", insert + "('c3', 'c', 'C', 'notify', '', 'normal', '2025-03-01T09:36:00.000Z', 'x', 0)"},
        {"removed", "DELETE FROM inbox_items WHERE message_id = 'c2'"},
        {"all removed", "DELETE FROM inbox_items"},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        // Writes raw SQL through the connection rather than a store method, so the counts must
        // follow plain SQL changes too.
        store->queue()->write([&](Connection& c) { c.run(change.sql, "inbox_items"); });
        EXPECT_EQ(store->unreadSnapshot(), countsAsGrouped());
    }
    // After 'all removed' the snapshot must equal an empty one.
    EXPECT_EQ(store->unreadSnapshot(), UnreadSnapshot{});
}

TEST(Migrations, SecondOpenAppliesNothing)
{
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    std::int64_t schemaVersion = 0;
    {
        auto store = LocalStore::openFile(path, inlineDispatcher());
        // A row is written so the second open can be checked to keep data.
        store->upsertItems({item("m1", "a", "2025-03-01T09:30:00Z")});
        // schema_version is SQLite's counter that each schema change increases. An equal value
        // after the second open shows that no DDL ran.
        schemaVersion = queryValue<std::int64_t>(*store, "PRAGMA schema_version");
    }
    // The first store was destroyed at the closing brace, so this open starts from the closed
    // file.
    auto again = LocalStore::openFile(path, inlineDispatcher());
    EXPECT_EQ(queryValue<std::int64_t>(*again, "PRAGMA schema_version"), schemaVersion) << "no DDL ran";
    EXPECT_EQ(Migrator::appliedIdentifiers(*again->queue()), kAllMigrations);
    EXPECT_EQ(again->items(std::nullopt, std::nullopt).size(), 1u);
}

TEST(Migrations, ChangeOutsideTheLedgerFailsAndKeepsTheEarlierMigrations)
{
    // Each case migrates part way, then makes by hand the change the next migration would make, so
    // that migration fails when the store is opened.
    const struct {
        const char* name;
        size_t migratedBefore;
        const char* outsideChange;
        const char* failing;
        std::vector<std::string> ledgerAfter;
    } cases[] = {
        {"external_id before v5", 4, "ALTER TABLE subscriptions ADD COLUMN external_id TEXT", "v5",
         {"v1", "v2", "v3", "v4"}},
        {"my_reply before v3", 2, "ALTER TABLE inbox_items ADD COLUMN my_reply TEXT", "v3", {"v1", "v2"}},
        {"thread_id before v4", 3, "ALTER TABLE inbox_items ADD COLUMN thread_id TEXT", "v4", {"v1", "v2", "v3"}},
        {"tables without a ledger", 0, "CREATE TABLE inbox_items (message_id TEXT PRIMARY KEY)", "v1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.file("db.sqlite");
        migrateFirst(path, c.migratedBefore);
        // For example, adding external_id after four migrations makes v5 fail, and the ledger must
        // still hold v1 to v4.
        executeOn(path, c.outsideChange);

        try {
            // The open must throw a MigrationError naming the first migration that failed.
            LocalStore::openFile(path, inlineDispatcher());
            ADD_FAILURE() << "opening should fail";
        } catch (const MigrationError& error) {
            EXPECT_EQ(error.migration(), c.failing);
        }
        // The ledger holds exactly the migrations that ran before the failure; the failing one is
        // not recorded, and the earlier ones are not rolled back.
        EXPECT_EQ(ledgerOf(path), c.ledgerAfter);
    }
}

TEST(Migrations, IndexesOfV2AndV4ToleratePresentOnes)
{
    TempDir dir;
    const auto path = dir.file("db.sqlite");
    migrateFirst(path, 1);
    // Creates inbox_unread_idx early, on a v1 file and without a WHERE clause. The later
    // migrations must accept an index of that name being present rather than fail.
    executeOn(path, "CREATE INDEX inbox_unread_idx ON inbox_items(app_id)");
    EXPECT_NO_THROW(LocalStore::openFile(path, inlineDispatcher()));
    // Every migration is recorded, so the existing index did not stop any of them.
    EXPECT_EQ(ledgerOf(path), kAllMigrations);
}

TEST(Migrations, DefaultsAndConstraints)
{
    // All cases share one in-memory store, so later cases see earlier rows. The second sync_meta
    // insert is refused because it reuses id 1.
    auto store = LocalStore::openInMemory(inlineDispatcher());
    const struct {
        const char* name;
        const char* insert;
        const char* check; // a query giving "ok" when the row looks right; empty when the insert must fail
    } cases[] = {
        {"inbox flags default to 0",
         "INSERT INTO inbox_items (message_id, app_id, app_name, kind, body, priority, created_at) "
         "VALUES ('m1', 'a', 'A', 'notify', '', 'normal', 'x')",
         "SELECT CASE WHEN locally_deleted = 0 AND notified = 0 THEN 'ok' END FROM inbox_items WHERE message_id = 'm1'"},
        {"outbox attempts default to 0",
         "INSERT INTO outbox (id, type, payload, created_at) VALUES ('o1', 'markAppRead', '{}', 'x')",
         "SELECT CASE WHEN attempts = 0 AND last_error IS NULL THEN 'ok' END FROM outbox"},
        {"subscription removed mark defaults to 0",
         "INSERT INTO subscriptions (subscription_id, app_id, app_name, subscribe_code, external_bound, created_at) "
         "VALUES ('s1', 'a', 'A', 'C', 0, 'x')",
         "SELECT CASE WHEN locally_removed = 0 THEN 'ok' END FROM subscriptions"},
        {"external_bound has no default",
         "INSERT INTO subscriptions (subscription_id, app_id, app_name, subscribe_code, created_at) "
         "VALUES ('s2', 'a', 'A', 'C', 'x')",
         ""},
        {"kind is required",
         "INSERT INTO inbox_items (message_id, app_id, app_name, body, priority, created_at) "
         "VALUES ('m2', 'a', 'A', '', 'normal', 'x')",
         ""},
        {"body is required",
         "INSERT INTO inbox_items (message_id, app_id, app_name, kind, priority, created_at) "
         "VALUES ('m3', 'a', 'A', 'notify', 'normal', 'x')",
         ""},
        {"sync_meta row 1", "INSERT INTO sync_meta (id, device_token) VALUES (1, 'h')",
         "SELECT CASE WHEN last_cursor IS NULL AND updated_at IS NULL THEN 'ok' END FROM sync_meta"},
        {"sync_meta takes one row per id", "INSERT INTO sync_meta (id, device_token) VALUES (1, 'other')", ""},
        {"device_token is required", "INSERT INTO sync_meta (id) VALUES (2)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty check marks a case whose insert must be refused.
        if (std::string(c.check).empty()) {
            try {
                execute(*store, c.insert);
                ADD_FAILURE() << "insert should be refused";
            } catch (const DatabaseError& error) {
                // 19 is SQLite's constraint result code, shared by NOT NULL and primary key
                // violations.
                EXPECT_EQ(error.code(), 19 /* SQLITE_CONSTRAINT */) << error.what();
            }
        } else {
            execute(*store, c.insert);
            EXPECT_EQ(queryValue<std::string>(*store, c.check), "ok");
        }
    }
}

TEST(OpeningTheFile, FallsBackToMemoryWhenTheFileCannotBeUsed)
{
    TempDir dir;
    const auto garbage = dir.file("garbage.sqlite");
    // 8192 bytes of 'x' make a file that exists but is not an SQLite database.
    std::ofstream(garbage) << std::string(8192, 'x');
    const auto blockedParent = dir.file("a-file");
    // A plain file sits where a folder is needed, so creating a folder under it fails.
    std::ofstream(blockedParent) << "not a folder";

    const struct {
        const char* name;
        std::filesystem::path path;
        bool inMemory;
    } cases[] = {
        {"new file in a new folder", dir.path() / "Pelimo" / "pelimo-inbox.sqlite", false},
        {"not a database", garbage, true},
        {"folder cannot be made", blockedParent / "pelimo-inbox.sqlite", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback reports through inMemory and fileError instead of throwing; fileError must
        // be empty exactly when the file was used.
        const OpenedLocalStore opened = openLocalStoreWithFallback(c.path, inlineDispatcher());
        ASSERT_TRUE(opened.store);
        EXPECT_EQ(opened.inMemory, c.inMemory);
        EXPECT_EQ(opened.fileError.empty(), !c.inMemory);
        // Either way the store works.
        opened.store->upsertItems({item("m1", "a", "2025-03-01T09:30:00Z")});
        // One unread item was just added, so the total is 1 whichever backing is in use.
        EXPECT_EQ(opened.store->unreadSnapshot().total, 1);
    }
    // The fallback must not overwrite or truncate the unreadable file.
    EXPECT_EQ(std::filesystem::file_size(garbage), 8192u) << "a file that is not a database is left alone";
}

} // namespace
