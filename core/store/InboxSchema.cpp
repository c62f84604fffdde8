#include "core/store/InboxSchema.h"

namespace pelimo {

std::vector<Migration> inboxMigrations()
{
    return {
        {"v1",
         {
             "CREATE TABLE \"inbox_items\" ("
             "\"message_id\" TEXT PRIMARY KEY, "
             "\"app_id\" TEXT NOT NULL, "
             "\"app_name\" TEXT NOT NULL, "
             "\"app_icon\" TEXT, "
             "\"kind\" TEXT NOT NULL, "
             "\"title\" TEXT, "
             "\"body\" TEXT NOT NULL, "
             "\"url\" TEXT, "
             "\"image\" TEXT, "
             "\"icon\" TEXT, "
             "\"priority\" TEXT NOT NULL, "
             "\"choices\" TEXT, "
             "\"reply_state\" TEXT, "
             "\"expires_at\" TEXT, "
             "\"created_at\" TEXT NOT NULL, "
             "\"read_at\" TEXT, "
             "\"locally_deleted\" BOOLEAN NOT NULL DEFAULT 0, "
             "\"notified\" BOOLEAN NOT NULL DEFAULT 0)",
             "CREATE INDEX \"index_inbox_items_on_app_id_created_at\" ON \"inbox_items\"(\"app_id\", \"created_at\")",
             "CREATE TABLE \"subscriptions\" ("
             "\"subscription_id\" TEXT PRIMARY KEY, "
             "\"app_id\" TEXT NOT NULL, "
             "\"app_name\" TEXT NOT NULL, "
             "\"app_icon\" TEXT, "
             "\"app_description\" TEXT, "
             "\"subscribe_code\" TEXT NOT NULL, "
             "\"external_bound\" BOOLEAN NOT NULL, "
             "\"created_at\" TEXT NOT NULL, "
             "\"locally_removed\" BOOLEAN NOT NULL DEFAULT 0)",
             "CREATE TABLE \"outbox\" ("
             "\"id\" TEXT PRIMARY KEY, "
             "\"type\" TEXT NOT NULL, "
             "\"payload\" TEXT NOT NULL, "
             "\"created_at\" TEXT NOT NULL, "
             "\"attempts\" INTEGER NOT NULL DEFAULT 0, "
             "\"last_error\" TEXT)",
             "CREATE TABLE \"sync_meta\" ("
             "\"id\" INTEGER PRIMARY KEY, "
             "\"device_token\" TEXT NOT NULL, "
             "\"last_cursor\" TEXT, "
             "\"updated_at\" TEXT)",
         }},
        {"v2",
         {
             "CREATE INDEX IF NOT EXISTS inbox_unread_idx ON inbox_items(app_id)\n"
             "WHERE read_at IS NULL AND locally_deleted = 0",
         }},
        {"v3",
         {
             "ALTER TABLE inbox_items ADD COLUMN my_reply TEXT",
         }},
        {"v4",
         {
             "ALTER TABLE inbox_items ADD COLUMN thread_id TEXT",
             "ALTER TABLE inbox_items ADD COLUMN reply_seen_at TEXT",
             "CREATE INDEX IF NOT EXISTS inbox_thread_idx ON inbox_items(thread_id)",
         }},
        {"v5",
         {
             "ALTER TABLE subscriptions ADD COLUMN external_id TEXT",
             "ALTER TABLE subscriptions ADD COLUMN external_id_mode TEXT",
         }},
        // Pruning in proportion to what it removes: deleted rows by age, live rows per channel
        // newest first (and the channels themselves found by seeking, not by reading every row).
        {"v6",
         {
             "CREATE INDEX IF NOT EXISTS inbox_deleted_created_idx ON inbox_items(created_at)\n"
             "WHERE locally_deleted = 1",
             "CREATE INDEX IF NOT EXISTS inbox_live_app_created_idx ON inbox_items(app_id, created_at)\n"
             "WHERE locally_deleted = 0",
         }},
        // Start-up in proportion to what it shows, not to what is stored: the newest live messages
        // of all channels straight from an index, and the unread counts kept per channel as rows
        // change (triggers), so that reading them costs one row per channel.
        {"v7",
         {
             "CREATE INDEX IF NOT EXISTS inbox_live_created_idx ON inbox_items(created_at)\n"
             "WHERE locally_deleted = 0",
             "CREATE TABLE IF NOT EXISTS inbox_unread_counts (\n"
             "    app_id TEXT PRIMARY KEY,\n"
             "    unread INTEGER NOT NULL) WITHOUT ROWID",
             "DELETE FROM inbox_unread_counts",
             "INSERT INTO inbox_unread_counts (app_id, unread)\n"
             "SELECT app_id, COUNT(*) FROM inbox_items WHERE read_at IS NULL AND locally_deleted = 0 GROUP BY app_id",
             "CREATE TRIGGER IF NOT EXISTS inbox_unread_on_insert AFTER INSERT ON inbox_items\n"
             "WHEN NEW.read_at IS NULL AND NEW.locally_deleted = 0\n"
             "BEGIN\n"
             "    INSERT INTO inbox_unread_counts (app_id, unread) VALUES (NEW.app_id, 1)\n"
             "    ON CONFLICT (app_id) DO UPDATE SET unread = unread + 1;\n"
             "END",
             "CREATE TRIGGER IF NOT EXISTS inbox_unread_on_delete AFTER DELETE ON inbox_items\n"
             "WHEN OLD.read_at IS NULL AND OLD.locally_deleted = 0\n"
             "BEGIN\n"
             "    UPDATE inbox_unread_counts SET unread = unread - 1 WHERE app_id = OLD.app_id;\n"
             "END",
             "CREATE TRIGGER IF NOT EXISTS inbox_unread_on_update AFTER UPDATE OF app_id, read_at, locally_deleted ON inbox_items\n"
             "WHEN (OLD.read_at IS NULL AND OLD.locally_deleted = 0) IS NOT (NEW.read_at IS NULL AND NEW.locally_deleted = 0)\n"
             "    OR (OLD.app_id IS NOT NEW.app_id AND NEW.read_at IS NULL AND NEW.locally_deleted = 0)\n"
             "BEGIN\n"
             "    UPDATE inbox_unread_counts SET unread = unread - 1\n"
             "    WHERE app_id = OLD.app_id AND OLD.read_at IS NULL AND OLD.locally_deleted = 0;\n"
             "    INSERT INTO inbox_unread_counts (app_id, unread)\n"
             "    SELECT NEW.app_id, 1 WHERE NEW.read_at IS NULL AND NEW.locally_deleted = 0\n"
             "    ON CONFLICT (app_id) DO UPDATE SET unread = unread + 1;\n"
             "END",
         }},
    };
}

} // namespace pelimo
