#include "core/store/LocalStore.h"

#include "core/store/DatabaseQueue.h"
#include "core/store/InboxRow.h"
#include "core/store/InboxSchema.h"
#include "core/store/Migrator.h"
#include "core/store/PelDate.h"
#include "core/store/RecordMapping.h"
#include "core/store/SubscriptionRow.h"

#include <algorithm>
#include <bit>

namespace pelimo {

namespace {

constexpr const char* kInbox = InboxRow::tableName;
constexpr const char* kSubscriptions = SubscriptionRow::tableName;
constexpr const char* kOutbox = OutboxOp::tableName;
constexpr const char* kSyncMeta = SyncMeta::tableName;

// Runs `perChunk(sql, ids of the chunk)` for slices of `ids` small enough for SQLite's parameter
// limit, where `sql` is `prefix` + one "?" per id + ")". A short last slice is padded to a power of
// two by repeating its last id (harmless inside IN), so that only a handful of statement shapes
// ever get prepared and cached.
template<class PerChunk>
void forEachIdChunk(Connection& connection, const std::vector<std::string>& ids, const std::string& prefix,
                    PerChunk&& perChunk)
{
    const size_t chunkSize = size_t(connection.idChunkSize());
    std::vector<std::string> chunk;
    for (size_t start = 0; start < ids.size(); start += chunkSize) {
        const size_t count = std::min(chunkSize, ids.size() - start);
        chunk.assign(ids.begin() + std::ptrdiff_t(start), ids.begin() + std::ptrdiff_t(start + count));
        chunk.resize(std::min(chunkSize, std::bit_ceil(count)), chunk.back());
        perChunk(prefix + Connection::placeholders(chunk.size()) + ")", chunk);
    }
}

void bindIds(SQLite::Statement& stmt, const std::vector<std::string>& ids)
{
    int index = 1;
    for (const std::string& id : ids)
        stmt.bind(index++, id);
}

const std::string& itemsSql(bool byApp, bool limited)
{
    static const std::string base = rows::selectSql<InboxRow>() + " WHERE locally_deleted = 0";
    // The newest N of all channels: without an index on created_at alone a plain ORDER BY would
    // sort the whole table. The N newest overall are among the N newest of each channel, which
    // the (app_id, created_at) index gives at once; the channels are found by stepping through
    // that index from one app_id to the next.
    static const std::string newestOfAllChannels =
        rows::selectSql<InboxRow>()
        + " WHERE rowid IN ("
          "WITH RECURSIVE apps(id) AS ("
          "SELECT MIN(app_id) FROM inbox_items "
          "UNION ALL "
          "SELECT (SELECT MIN(app_id) FROM inbox_items WHERE app_id > apps.id) FROM apps WHERE apps.id IS NOT NULL) "
          "SELECT i.rowid FROM apps, inbox_items AS i WHERE i.rowid IN ("
          "SELECT rowid FROM inbox_items WHERE app_id = apps.id AND locally_deleted = 0 "
          "ORDER BY created_at DESC LIMIT ?1)) "
          "ORDER BY created_at DESC LIMIT ?1";
    static const std::string sqls[4] = {
        base + " ORDER BY created_at DESC",
        newestOfAllChannels,
        base + " AND app_id = ? ORDER BY created_at DESC",
        base + " AND app_id = ? ORDER BY created_at DESC LIMIT ?",
    };
    return sqls[(byApp ? 2 : 0) + (limited ? 1 : 0)];
}

std::vector<InboxItem> fetchItems(Connection& connection, const std::optional<std::string>& appId,
                                  std::optional<std::int64_t> limit)
{
    auto& stmt = connection.statement(itemsSql(appId.has_value(), limit.has_value()));
    int index = 1;
    if (appId)
        stmt.bind(index++, *appId);
    if (limit)
        stmt.bind(index++, *limit);
    std::vector<InboxItem> items;
    if (limit && *limit > 0)
        items.reserve(size_t(std::min<std::int64_t>(*limit, 1024)));
    while (stmt.executeStep())
        items.push_back(rows::readRecord<InboxRow>(stmt).toItem());
    return items;
}

UnreadSnapshot fetchUnread(Connection& connection)
{
    auto& stmt = connection.statement("SELECT app_id, COUNT(*) AS c FROM inbox_items\n"
                                      "WHERE read_at IS NULL AND locally_deleted = 0\n"
                                      "GROUP BY app_id");
    UnreadSnapshot snapshot;
    while (stmt.executeStep()) {
        const std::int64_t count = stmt.getColumn(1).getInt64();
        snapshot.perApp.emplace(stmt.getColumn(0).getString(), count);
        snapshot.total += count;
    }
    return snapshot;
}

std::optional<InboxRow> fetchInboxRow(Connection& connection, const std::string& messageId)
{
    static const std::string sql = rows::selectSql<InboxRow>() + " WHERE message_id = ?";
    auto& stmt = connection.statement(sql);
    Connection::ResetOnExit reset{stmt};
    stmt.bind(1, messageId);
    if (!stmt.executeStep())
        return std::nullopt;
    return rows::readRecord<InboxRow>(stmt);
}

template<class R>
void insertRecord(Connection& connection, const R& record, bool orIgnore = false)
{
    connection.runBound(rows::insertSql<R>(orIgnore), R::tableName,
                        [&](SQLite::Statement& stmt) { rows::bindColumns(stmt, record); });
}

// Update of every column by key, else insert: the save of a record.
template<class R>
void saveRecord(Connection& connection, const R& record)
{
    const int updated = connection.runBound(rows::updateByKeySql<R>(), R::tableName,
                                            [&](SQLite::Statement& stmt) { rows::bindForUpdate(stmt, record); });
    if (updated == 0)
        insertRecord(connection, record);
}

} // namespace

LocalStore::LocalStore(std::shared_ptr<DatabaseQueue> queue)
    : m_queue(std::move(queue))
{
    Migrator(inboxMigrations()).migrate(*m_queue);
}

std::shared_ptr<LocalStore> LocalStore::openFile(const std::filesystem::path& path, Dispatcher dispatcher)
{
    return std::make_shared<LocalStore>(DatabaseQueue::openFile(path, std::move(dispatcher)));
}

std::shared_ptr<LocalStore> LocalStore::openInMemory(Dispatcher dispatcher)
{
    return std::make_shared<LocalStore>(DatabaseQueue::openInMemory(std::move(dispatcher)));
}

// ---- Reads ---------------------------------------------------------------------------------

UnreadSnapshot LocalStore::unreadSnapshot() const
{
    return m_queue->read(fetchUnread);
}

std::vector<InboxItem> LocalStore::items(const std::optional<std::string>& appId,
                                         std::optional<std::int64_t> limit) const
{
    return m_queue->read([&](Connection& connection) { return fetchItems(connection, appId, limit); });
}

std::vector<SubscriptionSummary> LocalStore::loadSubscriptions() const
{
    return m_queue->read([](Connection& connection) {
        static const std::string sql =
            rows::selectSql<SubscriptionRow>() + " WHERE locally_removed = 0 ORDER BY created_at DESC";
        auto& stmt = connection.statement(sql);
        std::vector<SubscriptionSummary> summaries;
        while (stmt.executeStep())
            summaries.push_back(rows::readRecord<SubscriptionRow>(stmt).toSummary());
        return summaries;
    });
}

MessageIdSet LocalStore::liveMessageIds() const
{
    return m_queue->read([](Connection& connection) {
        auto& stmt = connection.statement("SELECT message_id FROM inbox_items WHERE locally_deleted = 0");
        MessageIdSet ids;
        while (stmt.executeStep())
            ids.insert(stmt.getColumn(0).getString());
        return ids;
    });
}

MessageIdSet LocalStore::storedMessageIds() const
{
    return m_queue->read([](Connection& connection) {
        auto& stmt = connection.statement("SELECT message_id FROM inbox_items");
        MessageIdSet ids;
        while (stmt.executeStep())
            ids.insert(stmt.getColumn(0).getString());
        return ids;
    });
}

MessageIdSet LocalStore::existingIds(const std::vector<std::string>& ids) const
{
    if (ids.empty())
        return {};
    return m_queue->read([&](Connection& connection) {
        MessageIdSet found;
        forEachIdChunk(connection, ids, "SELECT message_id FROM inbox_items WHERE message_id IN (",
                       [&](const std::string& sql, const std::vector<std::string>& chunk) {
                           auto& stmt = connection.statement(sql);
                           bindIds(stmt, chunk);
                           while (stmt.executeStep())
                               found.insert(stmt.getColumn(0).getString());
                       });
        return found;
    });
}

std::optional<SyncMeta> LocalStore::readSyncMeta() const
{
    return m_queue->read([](Connection& connection) -> std::optional<SyncMeta> {
        static const std::string sql = rows::selectSql<SyncMeta>() + " WHERE id = ?";
        auto& stmt = connection.statement(sql);
        Connection::ResetOnExit reset{stmt};
        stmt.bind(1, SyncMeta::kRowId);
        if (!stmt.executeStep())
            return std::nullopt;
        return rows::readRecord<SyncMeta>(stmt);
    });
}

// ---- Writes --------------------------------------------------------------------------------

std::int64_t LocalStore::markAppRead(const std::string& appId, Timestamp now)
{
    return m_queue->write([&](Connection& connection) -> std::int64_t {
        return connection.run("UPDATE inbox_items SET read_at = ?\n"
                              "WHERE app_id = ? AND read_at IS NULL AND locally_deleted = 0",
                              kInbox, PelDate::string(now), appId);
    });
}

void LocalStore::markMessagesDeleted(const std::vector<std::string>& messageIds)
{
    if (messageIds.empty())
        return;
    m_queue->write([&](Connection& connection) {
        forEachIdChunk(connection, messageIds,
                       "UPDATE inbox_items SET locally_deleted = 1, title = NULL, body = '', url = NULL, image = NULL, "
                       "icon = NULL,\n"
                       "choices = NULL, reply_state = NULL, expires_at = NULL, read_at = NULL, my_reply = NULL "
                       "WHERE message_id IN (",
                       [&](const std::string& sql, const std::vector<std::string>& chunk) {
                           connection.runBound(sql, kInbox, [&](SQLite::Statement& stmt) { bindIds(stmt, chunk); });
                       });
    });
}

void LocalStore::markAnswered(const std::string& messageId, const std::optional<std::string>& answer)
{
    m_queue->write([&](Connection& connection) {
        if (answer)
            connection.run("UPDATE inbox_items SET reply_state = 'answered', my_reply = ? WHERE message_id = ?", kInbox,
                           *answer, messageId);
        else
            connection.run("UPDATE inbox_items SET reply_state = 'answered' WHERE message_id = ?", kInbox, messageId);
    });
}

void LocalStore::markExpired(const std::string& messageId)
{
    m_queue->write([&](Connection& connection) {
        connection.run("UPDATE inbox_items SET reply_state = 'expired' WHERE message_id = ?", kInbox, messageId);
    });
}

void LocalStore::upsertItems(const std::vector<InboxItem>& items)
{
    m_queue->write([&](Connection& connection) {
        for (const InboxItem& item : items) {
            InboxRow row = InboxRow::fromItem(item, /*locallyDeleted=*/false, /*notified=*/false);
            const std::optional<InboxRow> stored = fetchInboxRow(connection, item.messageId);
            if (!stored) {
                insertRecord(connection, row);
                continue;
            }
            if (stored->locally_deleted)
                continue; // deleted here: the service's copy does not bring it back
            if (stored->read_at)
                row.read_at = stored->read_at;
            row.notified = stored->notified;
            if (stored->my_reply)
                row.my_reply = stored->my_reply;
            // The service resends what it already sent on every sync; an unchanged row is not
            // rewritten, so observers see no change that is not there.
            if (rows::sameColumns(row, *stored))
                continue;
            saveRecord(connection, row);
        }
    });
}

void LocalStore::deleteMissingSince(const MessageIdSet& keep, Timestamp since)
{
    m_queue->write([&](Connection& connection) {
        auto& select = connection.statement("SELECT message_id FROM inbox_items\n"
                                            "WHERE created_at >= ? AND locally_deleted = 0");
        select.bind(1, PelDate::string(since));
        std::vector<std::string> missing;
        while (select.executeStep()) {
            std::string id = select.getColumn(0).getString();
            if (!keep.count(id))
                missing.push_back(std::move(id));
        }
        forEachIdChunk(connection, missing, "DELETE FROM inbox_items WHERE message_id IN (",
                       [&](const std::string& sql, const std::vector<std::string>& chunk) {
                           connection.runBound(sql, kInbox, [&](SQLite::Statement& stmt) { bindIds(stmt, chunk); });
                       });
    });
}

void LocalStore::replaceSubscriptions(const std::vector<SubscriptionSummary>& subscriptions)
{
    m_queue->write([&](Connection& connection) {
        auto& select = connection.statement("SELECT subscription_id FROM subscriptions WHERE locally_removed = 1");
        std::unordered_set<std::string> removed;
        while (select.executeStep())
            removed.insert(select.getColumn(0).getString());

        connection.run("DELETE FROM subscriptions", kSubscriptions);
        for (const SubscriptionSummary& summary : subscriptions)
            insertRecord(connection, SubscriptionRow::fromSummary(summary, removed.count(summary.subscriptionId) > 0));
    });
}

void LocalStore::writeSyncMeta(const SyncMeta& meta)
{
    m_queue->write([&](Connection& connection) { saveRecord(connection, meta); });
}

void LocalStore::prune(std::int64_t keepPerApp, std::int64_t maxAgeDays, Timestamp now)
{
    using namespace std::chrono;
    // Kept inside the years 1 to 9999: beyond them the cutoff would overflow or leave the
    // fixed-width date texts whose order the comparison relies on.
    constexpr Timestamp earliest = sys_days{year{1} / January / 1};
    constexpr Timestamp latest = sys_days{year{9999} / December / 31} + days{1} - milliseconds{1};
    const std::int64_t ageDays = std::clamp<std::int64_t>(maxAgeDays, -4'000'000, 4'000'000);
    const Timestamp cutoff = std::clamp(now - days{ageDays}, earliest, latest);

    m_queue->write([&](Connection& connection) {
        // Both through the partial indexes of v6: the work follows what is removed and the number
        // of channels, not the size of the inbox.
        connection.run("DELETE FROM inbox_items INDEXED BY inbox_deleted_created_idx\n"
                       "WHERE locally_deleted = 1 AND created_at < ?",
                       kInbox, PelDate::string(cutoff));
        if (keepPerApp < 0)
            return;

        // The channels that have live rows, one index seek each.
        auto& select = connection.statement(
            "WITH RECURSIVE apps(id) AS (\n"
            "    SELECT MIN(app_id) FROM inbox_items WHERE locally_deleted = 0\n"
            "    UNION ALL\n"
            "    SELECT (SELECT MIN(app_id) FROM inbox_items WHERE locally_deleted = 0 AND app_id > apps.id)\n"
            "    FROM apps WHERE apps.id IS NOT NULL)\n"
            "SELECT id FROM apps WHERE id IS NOT NULL");
        std::vector<std::string> appIds;
        while (select.executeStep())
            appIds.push_back(select.getColumn(0).getString());
        select.reset();

        for (const std::string& appId : appIds) {
            // The newest `keepPerApp` stay; whatever lies beyond them in the channel's index goes.
            connection.run("DELETE FROM inbox_items WHERE rowid IN (\n"
                           "    SELECT rowid FROM inbox_items INDEXED BY inbox_live_app_created_idx\n"
                           "    WHERE app_id = ? AND locally_deleted = 0\n"
                           "    ORDER BY created_at DESC LIMIT -1 OFFSET ?)",
                           kInbox, appId, keepPerApp);
        }
    });
}

void LocalStore::wipeAll()
{
    m_queue->write([](Connection& connection) {
        connection.run("DELETE FROM inbox_items", kInbox);
        connection.run("DELETE FROM subscriptions", kSubscriptions);
        connection.run("DELETE FROM outbox", kOutbox);
        connection.run("DELETE FROM sync_meta", kSyncMeta);
    });
}

// ---- Outbox rows ---------------------------------------------------------------------------

void LocalStore::insertOutboxOp(const OutboxOp& op)
{
    m_queue->write([&](Connection& connection) { insertRecord(connection, op, /*orIgnore=*/true); });
}

std::vector<OutboxOp> LocalStore::pendingOutboxOps(std::int64_t limit) const
{
    return m_queue->read([&](Connection& connection) {
        // rowid keeps actions queued in the same millisecond in the order they were queued.
        static const std::string sql = rows::selectSql<OutboxOp>() + " ORDER BY created_at ASC, rowid ASC LIMIT ?";
        auto& stmt = connection.statement(sql);
        stmt.bind(1, limit);
        std::vector<OutboxOp> ops;
        while (stmt.executeStep())
            ops.push_back(rows::readRecord<OutboxOp>(stmt));
        return ops;
    });
}

void LocalStore::markOutboxOpFailed(const std::string& id, const std::optional<std::string>& error)
{
    m_queue->write([&](Connection& connection) {
        connection.run("UPDATE outbox SET attempts = attempts + 1, last_error = ? WHERE id = ?", kOutbox, error, id);
    });
}

bool LocalStore::removeOutboxOp(const std::string& id)
{
    return m_queue->write(
        [&](Connection& connection) { return connection.run("DELETE FROM outbox WHERE id = ?", kOutbox, id) > 0; });
}

// ---- Observations --------------------------------------------------------------------------

Observation LocalStore::observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                                     std::function<void(std::vector<InboxItem>)> onItems,
                                     std::function<void(const DatabaseError&)> onError) const
{
    return m_queue->observe<std::vector<InboxItem>>(
        {kInbox},
        [appId = std::move(appId), limit](Connection& connection) { return fetchItems(connection, appId, limit); },
        std::move(onItems), std::move(onError));
}

Observation LocalStore::observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                      std::function<void(const DatabaseError&)> onError) const
{
    return m_queue->observe<UnreadSnapshot>({kInbox}, fetchUnread, std::move(onSnapshot), std::move(onError));
}

// ---- Opening -------------------------------------------------------------------------------

OpenedLocalStore openLocalStoreWithFallback(const std::filesystem::path& path, Dispatcher dispatcher)
{
    OpenedLocalStore opened;
    try {
        std::filesystem::create_directories(path.parent_path());
        opened.store = LocalStore::openFile(path, dispatcher);
        return opened;
    } catch (const std::exception& error) {
        opened.fileError = error.what();
    }
    opened.store = LocalStore::openInMemory(std::move(dispatcher));
    opened.inMemory = true;
    return opened;
}

} // namespace pelimo
