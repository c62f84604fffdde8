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
    };
}

} // namespace pelimo
