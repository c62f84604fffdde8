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
#include <map>
#include <unordered_map>
#include <unordered_set>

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

// The columns of inbox_items whose values before and after each change the observations need,
// in this order.
enum TracedColumn : std::size_t { tracedApp, tracedCreated, tracedDeleted, tracedRead };
const std::vector<std::string>& tracedInboxColumns()
{
    static const std::vector<std::string> columns = {"app_id", "created_at", "locally_deleted", "read_at"};
    return columns;
}

// The row's columns and then its rowid, the tie-break of rows created at the same moment.
const std::string& selectWithRowid()
{
    static const std::string sql = "SELECT " + rows::columnList<InboxRow>() + ", rowid FROM inbox_items";
    return sql;
}

// Newest first; rows created at the same moment by rowid, newest first, so that every read and
// every observation ranks them alike.
const std::string& itemsSql(bool byApp, bool limited)
{
    static const std::string base = selectWithRowid() + " WHERE locally_deleted = 0";
    // Each through an index of the live rows (by creation, or by channel and creation), which
    // keeps the order itself: a limited read stops after its rows.
    static const std::string sqls[4] = {
        base + " ORDER BY created_at DESC, rowid DESC",
        base + " ORDER BY created_at DESC, rowid DESC LIMIT ?",
        base + " AND app_id = ? ORDER BY created_at DESC, rowid DESC",
        base + " AND app_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?",
    };
    return sqls[(byApp ? 2 : 0) + (limited ? 1 : 0)];
}

// Where a row stands in the order of the feeds.
struct RowKey {
    std::string createdAt;
    std::int64_t rowid = 0;

    // Comes before `other` in the order newest first.
    bool newerThan(const RowKey& other) const
    {
        const int order = createdAt.compare(other.createdAt);
        return order > 0 || (order == 0 && rowid > other.rowid);
    }
};

// A list of items as the items fetch returns it, with each item's place in the order.
struct KeyedItems {
    std::vector<InboxItem> items;
    std::vector<RowKey> keys;

    void add(InboxRow row, std::int64_t rowid)
    {
        keys.push_back({row.created_at, rowid});
        items.push_back(row.toItem());
    }
};

// Reads the row at the statement's current step and its rowid (the column after the row's own).
std::pair<InboxRow, std::int64_t> readRowWithRowid(SQLite::Statement& stmt)
{
    InboxRow row = rows::readRecord<InboxRow>(stmt);
    return {std::move(row), stmt.getColumn(int(rows::columnCount<InboxRow>)).getInt64()};
}

KeyedItems fetchKeyedItems(Connection& connection, const std::optional<std::string>& appId,
                           std::optional<std::int64_t> limit)
{
    auto& stmt = connection.statement(itemsSql(appId.has_value(), limit.has_value()));
    Connection::ResetOnExit reset{stmt};
    int index = 1;
    if (appId)
        stmt.bind(index++, *appId);
    if (limit)
        stmt.bind(index++, *limit);
    KeyedItems fetched;
    if (limit && *limit > 0) {
        fetched.items.reserve(size_t(std::min<std::int64_t>(*limit, 1024)));
        fetched.keys.reserve(fetched.items.capacity());
    }
    while (stmt.executeStep()) {
        auto [row, rowid] = readRowWithRowid(stmt);
        fetched.add(std::move(row), rowid);
    }
    return fetched;
}

std::vector<InboxItem> fetchItems(Connection& connection, const std::optional<std::string>& appId,
                                  std::optional<std::int64_t> limit)
{
    return fetchKeyedItems(connection, appId, limit).items;
}

// The rows with these rowids, in no particular order.
std::vector<std::pair<InboxRow, std::int64_t>> fetchRowsByRowid(Connection& connection, std::vector<std::int64_t> rowids)
{
    std::vector<std::pair<InboxRow, std::int64_t>> found;
    const size_t chunkSize = size_t(connection.idChunkSize());
    std::vector<std::int64_t> chunk;
    for (size_t start = 0; start < rowids.size(); start += chunkSize) {
        const size_t count = std::min(chunkSize, rowids.size() - start);
        chunk.assign(rowids.begin() + std::ptrdiff_t(start), rowids.begin() + std::ptrdiff_t(start + count));
        chunk.resize(std::min(chunkSize, std::bit_ceil(count)), chunk.back()); // a few statement shapes only
        auto& stmt = connection.statement(selectWithRowid() + " WHERE rowid IN (" + Connection::placeholders(chunk.size())
                                          + ")");
        Connection::ResetOnExit reset{stmt};
        int index = 1;
        for (std::int64_t rowid : chunk)
            stmt.bind(index++, rowid);
        while (stmt.executeStep())
            found.push_back(readRowWithRowid(stmt));
    }
    return found;
}

// The live observation of the items fetch. It keeps the list it delivered last; after a write
// whose changed rows are known it works out the new list from them alone: rows that left the list
// or moved in it go, changed rows that now belong in it are read by rowid (only those), and a row
// whose read time alone changed takes it in place. Only when rows left a full window, so that older
// rows may move up into it, or when the changed rows are not known, is the list read again.
class ItemsWindow {
public:
    ItemsWindow(std::optional<std::string> appId, std::optional<std::int64_t> limit)
        : m_appId(std::move(appId))
        , m_limit(limit)
    {
    }

    std::vector<InboxItem> refresh(Connection& connection, const ChangeSet* changes)
    {
        const TableChange* change = nullptr;
        if (changes) {
            const auto it = changes->find(std::string_view(InboxRow::tableName));
            if (it == changes->end())
                return m_current.items; // nothing of inbox_items changed
            change = &it->second;
        }
        if (!change || !change->rowsKnown || !applyRows(connection, change->rows))
            m_current = fetchKeyedItems(connection, m_appId, m_limit);
        return m_current.items;
    }

private:
    bool matches(const RowChange::Values& values) const
    {
        return !values.empty() && values[tracedDeleted] == "0" && (!m_appId || values[tracedApp] == *m_appId);
    }

    // A negative limit is none, as in SQLite.
    std::optional<std::size_t> limit() const
    {
        if (m_limit && *m_limit >= 0)
            return std::size_t(*m_limit);
        return std::nullopt;
    }

    // False when the list has to be read again.
    bool applyRows(Connection& connection, const std::vector<RowChange>& changed)
    {
        const std::optional<std::size_t> max = limit();
        if (max == std::size_t{0})
            return true; // nothing is ever shown
        // A full window may leave out older rows: only rows that rank at or above its last one are
        // known to belong in it.
        const bool full = max && m_current.items.size() >= *max;
        const std::optional<RowKey> boundary = full ? std::optional(m_current.keys.back()) : std::nullopt;

        std::unordered_map<std::int64_t, std::size_t> positions;
        positions.reserve(m_current.keys.size());
        for (std::size_t i = 0; i < m_current.keys.size(); ++i)
            positions.emplace(m_current.keys[i].rowid, i);
        auto position = [&](const std::optional<std::int64_t>& rowid) -> std::optional<std::size_t> {
            if (!rowid)
                return std::nullopt;
            const auto it = positions.find(*rowid);
            return it == positions.end() ? std::nullopt : std::optional(it->second);
        };

        std::unordered_set<std::int64_t> leaving;
        std::unordered_map<std::int64_t, RowKey> candidates; // changed rows that may belong in the list now
        for (const RowChange& row : changed) {
            const auto before = position(row.rowidBefore);
            const bool belongs = matches(row.after);
            if (before && belongs && row.rowidAfter == row.rowidBefore && !row.otherColumnsChanged
                && (row.changedColumns & ~(std::uint64_t{1} << tracedRead)) == 0) {
                // Read (or unread) in place: the order depends on nothing that changed.
                m_current.items[*before].readAt = PelDate::date(row.after[tracedRead]);
                continue;
            }
            if (before)
                leaving.insert(*row.rowidBefore);
            if (row.rowidBefore)
                candidates.erase(*row.rowidBefore);
            if (const auto after = position(row.rowidAfter))
                leaving.insert(*row.rowidAfter);
            if (belongs) {
                RowKey key{row.after[tracedCreated].value_or(std::string()), *row.rowidAfter};
                if (!boundary || !boundary->newerThan(key))
                    candidates.insert_or_assign(*row.rowidAfter, std::move(key));
                else
                    candidates.erase(*row.rowidAfter);
            }
        }
        if (leaving.empty() && candidates.empty())
            return true;

        // Of the candidates, no more than the list holds can make it in: the newest of them.
        std::vector<RowKey> newest;
        newest.reserve(candidates.size());
        for (auto& [rowid, key] : candidates)
            newest.push_back(std::move(key));
        if (max && newest.size() > *max) {
            std::nth_element(newest.begin(), newest.begin() + std::ptrdiff_t(*max), newest.end(),
                             [](const RowKey& a, const RowKey& b) { return a.newerThan(b); });
            newest.resize(*max);
        }
        std::vector<std::int64_t> reading;
        reading.reserve(newest.size());
        for (const RowKey& key : newest)
            reading.push_back(key.rowid);

        // The rows that (may) belong in the list, as they are now.
        KeyedItems arriving;
        std::vector<std::pair<InboxRow, std::int64_t>> rowsNow = fetchRowsByRowid(connection, std::move(reading));
        std::sort(rowsNow.begin(), rowsNow.end(), [](const auto& a, const auto& b) {
            return RowKey{a.first.created_at, a.second}.newerThan(RowKey{b.first.created_at, b.second});
        });
        rowsNow.erase(std::unique(rowsNow.begin(), rowsNow.end(),
                                  [](const auto& a, const auto& b) { return a.second == b.second; }),
                      rowsNow.end());
        for (auto& [row, rowid] : rowsNow) {
            leaving.insert(rowid); // its old place, if it had one
            if (row.locally_deleted || (m_appId && row.app_id != *m_appId))
                continue;
            if (boundary && boundary->newerThan(RowKey{row.created_at, rowid}))
                continue;
            arriving.add(std::move(row), rowid);
        }

        // Merge the rows that stay with the arriving ones, both newest first.
        KeyedItems merged;
        merged.items.reserve(m_current.items.size() + arriving.items.size());
        merged.keys.reserve(merged.items.capacity());
        std::size_t a = 0;
        for (std::size_t i = 0; i < m_current.items.size(); ++i) {
            if (leaving.contains(m_current.keys[i].rowid))
                continue;
            while (a < arriving.items.size() && arriving.keys[a].newerThan(m_current.keys[i])) {
                merged.items.push_back(std::move(arriving.items[a]));
                merged.keys.push_back(std::move(arriving.keys[a]));
                ++a;
            }
            merged.items.push_back(std::move(m_current.items[i]));
            merged.keys.push_back(std::move(m_current.keys[i]));
        }
        for (; a < arriving.items.size(); ++a) {
            merged.items.push_back(std::move(arriving.items[a]));
            merged.keys.push_back(std::move(arriving.keys[a]));
        }
        if (full && merged.items.size() < *max)
            return false; // older rows the window left out may belong in it now
        if (max && merged.items.size() > *max) {
            merged.items.resize(*max);
            merged.keys.resize(*max);
        }
        m_current = std::move(merged);
        return true;
    }

    const std::optional<std::string> m_appId;
    const std::optional<std::int64_t> m_limit;
    KeyedItems m_current;
};

// The counts the triggers keep per channel (schema v7): one row per channel, whatever the inbox holds.
UnreadSnapshot fetchUnread(Connection& connection)
{
    auto& stmt = connection.statement("SELECT app_id, unread FROM inbox_unread_counts WHERE unread > 0");
    UnreadSnapshot snapshot;
    while (stmt.executeStep()) {
        const std::int64_t count = stmt.getColumn(1).getInt64();
        snapshot.perApp.emplace(stmt.getColumn(0).getString(), count);
        snapshot.total += count;
    }
    return snapshot;
}

// The live observation of the unread counts: after a write whose changed rows are known, each row
// that was unread before counts one less in its channel and each that is unread after one more; no
// row is read. Otherwise the counts are read again.
class UnreadCounts {
public:
    UnreadSnapshot refresh(Connection& connection, const ChangeSet* changes)
    {
        const TableChange* change = nullptr;
        if (changes) {
            const auto it = changes->find(std::string_view(InboxRow::tableName));
            if (it == changes->end())
                return m_current;
            change = &it->second;
        }
        if (!change || !change->rowsKnown || !applyRows(change->rows))
            m_current = fetchUnread(connection);
        return m_current;
    }

private:
    static bool unread(const RowChange::Values& values)
    {
        return !values.empty() && values[tracedDeleted] == "0" && !values[tracedRead];
    }

    bool applyRows(const std::vector<RowChange>& changed)
    {
        std::map<std::string, std::int64_t> counts = m_current.perApp;
        for (const RowChange& row : changed) {
            if (unread(row.before))
                --counts[row.before[tracedApp].value_or(std::string())];
            if (unread(row.after))
                ++counts[row.after[tracedApp].value_or(std::string())];
        }
        UnreadSnapshot next;
        for (auto& [appId, count] : counts) {
            if (count < 0)
                return false; // the rows do not add up: count them
            if (count > 0) {
                next.total += count;
                next.perApp.emplace(appId, count);
            }
        }
        m_current = std::move(next);
        return true;
    }

    UnreadSnapshot m_current;
};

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
    // The observations below follow the rows each write changes.
    m_queue->traceRows(kInbox, tracedInboxColumns());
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

MessageIdSet LocalStore::idsFoundAmong(const std::vector<std::string>& ids, const char* selectPrefix) const
{
    if (ids.empty())
        return {};
    return m_queue->read([&](Connection& connection) {
        MessageIdSet found;
        forEachIdChunk(connection, ids, selectPrefix, [&](const std::string& sql, const std::vector<std::string>& chunk) {
            auto& stmt = connection.statement(sql);
            bindIds(stmt, chunk);
            while (stmt.executeStep())
                found.insert(stmt.getColumn(0).getString());
        });
        return found;
    });
}

MessageIdSet LocalStore::existingIds(const std::vector<std::string>& ids) const
{
    return idsFoundAmong(ids, "SELECT message_id FROM inbox_items WHERE message_id IN (");
}

MessageIdSet LocalStore::liveAmong(const std::vector<std::string>& ids) const
{
    return idsFoundAmong(ids, "SELECT message_id FROM inbox_items WHERE locally_deleted = 0 AND message_id IN (");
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
        return connection.runSetting({"read_at"},
                                     "UPDATE inbox_items SET read_at = ?\n"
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
    auto window = std::make_shared<ItemsWindow>(std::move(appId), limit);
    return m_queue->observeChanges<std::vector<InboxItem>>(
        {kInbox},
        [window](Connection& connection, const ChangeSet* changes) { return window->refresh(connection, changes); },
        std::move(onItems), std::move(onError));
}

Observation LocalStore::observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                                      std::function<void(const DatabaseError&)> onError) const
{
    auto counts = std::make_shared<UnreadCounts>();
    return m_queue->observeChanges<UnreadSnapshot>(
        {kInbox}, [counts](Connection& connection, const ChangeSet* changes) { return counts->refresh(connection, changes); },
        std::move(onSnapshot), std::move(onError));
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
