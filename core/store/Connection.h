#pragma once

#include "core/store/DatabaseError.h"
#include "core/store/RowChanges.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;

namespace pelimo {

// The one SQLite connection of a DatabaseQueue, handed to the code that runs on the queue.
// It caches prepared statements by their SQL text and remembers which tables the current
// transaction changed, so that observations of those tables can be refreshed after the commit;
// for a traced table (traceRows) also which rows, so that they can refresh only what changed.
// Not thread-safe by itself: only the queue's lock holder touches it.
class Connection {
public:
    // More changed rows than this in one transaction are not listed one by one.
    static constexpr std::size_t maxListedRows = 4096;

    explicit Connection(SQLite::Database database);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A prepared statement for `sql`, reset and with all parameters unbound. Statements are kept
    // for the life of the connection, so `sql` must never contain outside text: values are bound.
    SQLite::Statement& statement(const std::string& sql);

    // Runs `sql` with `args` bound in order (std::nullopt and empty optionals bind NULL) and
    // returns the number of rows it changed; when that is not zero, `table` counts as changed.
    template <class... Args>
    int run(const std::string& sql, std::string_view table, const Args&... args)
    {
        auto& stmt = statement(sql);
        bindAll(stmt, args...);
        return execute(stmt, table);
    }

    // Like run(), for an UPDATE that sets only `columns` (its SET list) of the rows it changes in
    // `table`: their listed changes then tell which traced columns changed and that no other did.
    // (Without it, an updated row counts as changed in its columns that are not traced.)
    template <class... Args>
    int runSetting(std::vector<std::string_view> columns, const std::string& sql, std::string_view table,
                   const Args&... args)
    {
        auto& stmt = statement(sql);
        bindAll(stmt, args...);
        m_setting = Setting{std::string(table), std::move(columns)};
        try {
            const int changes = execute(stmt, table);
            m_setting.reset();
            return changes;
        } catch (...) {
            m_setting.reset();
            throw;
        }
    }

    // Runs `sql` after `bind(statement)` has bound its parameters; otherwise like run().
    template <class Bind>
    int runBound(const std::string& sql, std::string_view table, Bind&& bind)
    {
        auto& stmt = statement(sql);
        bind(stmt);
        return execute(stmt, table);
    }

    // Resets every statement left half-read, e.g. by an exception in the middle of a read, so
    // that none keeps holding a lock on the file.
    void resetBusyStatements() noexcept;

    // Executes statements without arguments (schema changes). Marks nothing.
    void executeScript(const std::string& sql);

    // `table` counts as changed by the current transaction; unless it is traced, without a list of rows.
    void markChanged(std::string_view table);
    // What the current transaction changed so far; empties the record (after a commit or a rollback).
    ChangeSet takeChanges();

    // From now on the rows that transactions change in `table` are listed with the values of
    // `columns` before and after each change (RowChange). Needs SQLite's pre-update hook; without
    // it, or when the table or a column does not exist, the table stays untraced and its changes
    // unlisted. Returns whether the table is traced.
    bool traceRows(const std::string& table, const std::vector<std::string>& columns);

    // How many ids one IN list may carry (a power of two): well under SQLite's limit of bound
    // parameters, so a long list of ids is sent as several statements of this size.
    int idChunkSize() const { return m_idChunkSize; }

    // "?,?,?" with `count` placeholders.
    static std::string placeholders(size_t count);

    SQLite::Database& database() { return m_database; }

    // Binding of one value at a 1-based index.
    static void bindValue(SQLite::Statement& stmt, int index, const std::string& value) { stmt.bind(index, value); }
    static void bindValue(SQLite::Statement& stmt, int index, const char* value) { stmt.bind(index, value); }
    static void bindValue(SQLite::Statement& stmt, int index, int64_t value) { stmt.bind(index, value); }
    static void bindValue(SQLite::Statement& stmt, int index, int value) { stmt.bind(index, value); }
    static void bindValue(SQLite::Statement& stmt, int index, bool value) { stmt.bind(index, value ? 1 : 0); }
    static void bindValue(SQLite::Statement& stmt, int index, std::nullopt_t) { stmt.bind(index); }
    template <class T>
    static void bindValue(SQLite::Statement& stmt, int index, const std::optional<T>& value)
    {
        if (value)
            bindValue(stmt, index, *value);
        else
            stmt.bind(index);
    }

    template <class... Args>
    static void bindAll(SQLite::Statement& stmt, const Args&... args)
    {
        int index = 1;
        (bindValue(stmt, index++, args), ...);
    }

    // Resets a statement when leaving a scope, so that a half-read query holds no lock.
    struct ResetOnExit {
        SQLite::Statement& stmt;
        ~ResetOnExit() { stmt.tryReset(); }
    };

    static std::optional<std::string> optionalText(const SQLite::Column& column)
    {
        if (column.isNull())
            return std::nullopt;
        return column.getString();
    }

private:
    struct Trace {
        std::vector<std::string> names; // the traced columns
        std::vector<int> columns;       // their positions in the table
    };
    // The statement being run through runSetting.
    struct Setting {
        std::string table;
        std::vector<std::string_view> columns;
    };

    // Runs a statement that may change rows of `table` and records the change.
    int execute(SQLite::Statement& stmt, std::string_view table);
    static void preUpdate(void* self, ::sqlite3* db, int op, const char* database, const char* table,
                          long long rowidBefore, long long rowidAfter);
    void recordRow(::sqlite3* db, int op, const char* table, std::int64_t rowidBefore, std::int64_t rowidAfter);

    SQLite::Database m_database;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
    ChangeSet m_changed;
    std::map<std::string, Trace, std::less<>> m_traces;
    std::optional<Setting> m_setting;
    std::size_t m_rowsSeen = 0; // rows the hook has seen, of any table, over the connection's life
    int m_idChunkSize;
};

// Converts SQLiteCpp's exception into the store's error type.
DatabaseError toDatabaseError(const SQLite::Exception& error);

} // namespace pelimo
