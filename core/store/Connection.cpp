// The pre-update hook is declared only when asked for; the build checks that the library has it.
#if defined(PELIMO_SQLITE_PREUPDATE_HOOK) && !defined(SQLITE_ENABLE_PREUPDATE_HOOK)
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#endif

#include "core/store/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace pelimo {

namespace {
// Small enough for old SQLite builds (999 parameters); a power of two, see the id lists of the store.
constexpr int kPreferredIdChunk = 512;

#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
// A value as its text, read by its own type so that SQLite converts nothing in place.
std::optional<std::string> valueText(sqlite3_value* value)
{
    if (!value)
        return std::nullopt;
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return std::to_string(sqlite3_value_double(value));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
        return std::string(bytes ? bytes : "", size_t(sqlite3_value_bytes(value)));
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return std::string(text ? text : "", size_t(sqlite3_value_bytes(value)));
    }
    }
}

#endif

void unlist(TableChange& change)
{
    change.rowsKnown = false;
    std::vector<RowChange>().swap(change.rows);
}
} // namespace

Connection::Connection(SQLite::Database database)
    : m_database(std::move(database))
{
    const int limit = sqlite3_limit(m_database.getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // Leave room for the few other parameters a statement with an IN list binds.
    m_idChunkSize = int(std::bit_floor(unsigned(std::max(1, std::min(kPreferredIdChunk, limit - 8)))));
}

Connection::~Connection()
{
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
    if (!m_traces.empty())
        sqlite3_preupdate_hook(m_database.getHandle(), nullptr, nullptr);
#endif
}

int Connection::execute(SQLite::Statement& stmt, std::string_view table)
{
    const std::size_t seen = m_rowsSeen;
    try {
        stmt.exec();
    } catch (...) {
        // The statement's own changes are undone with it, yet some may have been listed: no list of
        // this transaction can be trusted any more.
        for (auto& entry : m_changed)
            unlist(entry.second);
        throw;
    }
    const int changes = m_database.getChanges();
    if (changes > 0) {
        markChanged(table);
        if (m_rowsSeen - seen < std::size_t(changes)) {
            // Rows changed that the hook did not see.
            unlist(m_changed.find(table)->second);
        }
    }
    return changes;
}

void Connection::markChanged(std::string_view table)
{
    auto it = m_changed.find(table);
    if (it == m_changed.end())
        it = m_changed.emplace(std::string(table), TableChange{}).first;
    if (!m_traces.contains(table))
        unlist(it->second);
}

ChangeSet Connection::takeChanges()
{
    return std::exchange(m_changed, {});
}

bool Connection::traceRows(const std::string& table, const std::vector<std::string>& columns)
{
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
    std::vector<std::string> names;
    {
        SQLite::Statement info(m_database, "SELECT name FROM pragma_table_info(?)");
        info.bind(1, table);
        while (info.executeStep())
            names.push_back(info.getColumn(0).getString());
    }
    Trace trace;
    trace.names = columns;
    for (const std::string& column : columns) {
        const auto found = std::find(names.begin(), names.end(), column);
        if (found == names.end())
            return false;
        trace.columns.push_back(int(found - names.begin()));
    }
    if (trace.columns.size() > 64)
        return false;
    m_traces[table] = std::move(trace);
    sqlite3_preupdate_hook(m_database.getHandle(), &Connection::preUpdate, this);
    return true;
#else
    (void)table;
    (void)columns;
    return false;
#endif
}

void Connection::preUpdate(void* self, sqlite3* db, int op, const char* database, const char* table,
                           long long rowidBefore, long long rowidAfter)
{
    auto* connection = static_cast<Connection*>(self);
    ++connection->m_rowsSeen;
    if (std::strcmp(database, "main") != 0) {
        // A table of another schema that shares a traced table's name: whatever it changed, the
        // traced table is read again.
        if (connection->m_traces.contains(std::string_view(table))) {
            connection->markChanged(table);
            unlist(connection->m_changed.find(std::string_view(table))->second);
        }
        return;
    }
    connection->recordRow(db, op, table, rowidBefore, rowidAfter);
}

void Connection::recordRow(sqlite3* db, int op, const char* table, std::int64_t rowidBefore, std::int64_t rowidAfter)
{
#ifdef SQLITE_ENABLE_PREUPDATE_HOOK
    const auto trace = m_traces.find(std::string_view(table));
    if (trace == m_traces.end())
        return;
    auto it = m_changed.find(std::string_view(table));
    if (it == m_changed.end())
        it = m_changed.emplace(std::string(table), TableChange{}).first;
    TableChange& change = it->second;
    if (!change.rowsKnown)
        return;
    if (change.rows.size() >= maxListedRows) {
        unlist(change);
        return;
    }
    const std::vector<int>& columns = trace->second.columns;
    RowChange row;
    // The traced columns' values on one side of the change (sqlite3_preupdate_old or _new).
    auto valuesOf = [&](int (*side)(sqlite3*, int, sqlite3_value**)) {
        RowChange::Values values;
        values.reserve(columns.size());
        for (int column : columns) {
            sqlite3_value* value = nullptr;
            side(db, column, &value);
            values.push_back(valueText(value));
        }
        return values;
    };
    if (op != SQLITE_INSERT) {
        row.rowidBefore = rowidBefore;
        row.before = valuesOf(sqlite3_preupdate_old);
    }
    if (op != SQLITE_DELETE) {
        row.rowidAfter = rowidAfter;
        row.after = valuesOf(sqlite3_preupdate_new);
    }
    if (op == SQLITE_UPDATE) {
        // Which traced columns changed, from their values; whether others did, from the statement's
        // SET list when it was given (reading every column of every row would cost more than the
        // rows it could spare a read).
        row.changedColumns = 0;
        for (std::size_t k = 0; k < columns.size(); ++k) {
            if (row.before[k] != row.after[k])
                row.changedColumns |= std::uint64_t{1} << k;
        }
        const std::vector<std::string>& names = trace->second.names;
        row.otherColumnsChanged = !m_setting || m_setting->table != table || sqlite3_preupdate_depth(db) != 0
                                  || std::any_of(m_setting->columns.begin(), m_setting->columns.end(), [&](std::string_view set) {
                                         return std::find(names.begin(), names.end(), set) == names.end();
                                     });
    }
    change.rows.push_back(std::move(row));
#else
    (void)db;
    (void)op;
    (void)table;
    (void)rowidBefore;
    (void)rowidAfter;
#endif
}

SQLite::Statement& Connection::statement(const std::string& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        it = m_statements.emplace(sql, std::make_unique<SQLite::Statement>(m_database, sql)).first;
    } else {
        // The last run's failure, if any, was reported when it happened; reset() would raise it
        // again on this unrelated use.
        it->second->tryReset();
        it->second->clearBindings();
    }
    return *it->second;
}

void Connection::resetBusyStatements() noexcept
{
    sqlite3* handle = m_database.getHandle();
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(handle, nullptr); stmt; stmt = sqlite3_next_stmt(handle, stmt)) {
        if (sqlite3_stmt_busy(stmt))
            sqlite3_reset(stmt);
    }
}

void Connection::executeScript(const std::string& sql)
{
    m_database.exec(sql);
}

std::string Connection::placeholders(size_t count)
{
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out.push_back(',');
        out.push_back('?');
    }
    return out;
}

DatabaseError toDatabaseError(const SQLite::Exception& error)
{
    return DatabaseError(error.what(), error.getErrorCode(), error.getExtendedErrorCode());
}

} // namespace pelimo
