#include "core/store/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>

namespace pelimo {

namespace {
// Small enough for old SQLite builds (999 parameters); a power of two, see the id lists of the store.
constexpr int kPreferredIdChunk = 512;
} // namespace

Connection::Connection(SQLite::Database database)
    : m_database(std::move(database))
{
    const int limit = sqlite3_limit(m_database.getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // Leave room for the few other parameters a statement with an IN list binds.
    m_idChunkSize = int(std::bit_floor(unsigned(std::max(1, std::min(kPreferredIdChunk, limit - 8)))));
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
