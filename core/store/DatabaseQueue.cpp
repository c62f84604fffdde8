/*
 * Runs every read and write on one connection under m_mutex, each write as an immediate
 * transaction, then re-fetches the observers whose tables changed and hands their values to the
 * dispatcher. A write that fails with a storage fault on a file is retried once on an in-memory
 * copy built by moveToMemory. m_owner holds the locking thread so that a nested access throws
 * instead of dead-locking. Tickets are taken under m_mutex in commit order, and dispatchInTurn
 * uses m_turnMutex, m_serving and m_doneOutOfTurn to release deliveries in that order after
 * m_mutex is dropped.
 */
#include "core/store/DatabaseQueue.h"

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace pelimo {

namespace {
// The queue whose deliveries the current thread is running, if any.
thread_local const DatabaseQueue* t_deliveringQueue = nullptr;

SQLite::Database openDatabase(const std::string& path)
{
    try {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec("PRAGMA foreign_keys = ON");
        return database;
    } catch (const SQLite::Exception& error) {
        throw toDatabaseError(error);
    }
}
} // namespace

std::shared_ptr<DatabaseQueue> DatabaseQueue::openFile(const std::filesystem::path& path, Dispatcher dispatcher)
{
    // The constructor is private, so std::make_shared cannot reach it.
    return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(openDatabase(path.string()), std::move(dispatcher), true));
}

std::shared_ptr<DatabaseQueue> DatabaseQueue::openInMemory(Dispatcher dispatcher)
{
    return std::shared_ptr<DatabaseQueue>(new DatabaseQueue(openDatabase(":memory:"), std::move(dispatcher), false));
}

DatabaseQueue::DatabaseQueue(SQLite::Database database, Dispatcher dispatcher, bool onFile)
    : m_connection(std::make_unique<Connection>(std::move(database)))
    , m_onFile(onFile)
    , m_dispatcher(dispatcher ? std::move(dispatcher) : inlineDispatcher())
{
}

void DatabaseQueue::setFallbackHandler(FallbackHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_fallbackHandler = std::move(handler);
}

bool DatabaseQueue::inMemory() const
{
    // The method is const and m_mutex is not mutable.
    std::lock_guard lock(const_cast<std::mutex&>(m_mutex));
    return !m_onFile;
}

bool DatabaseQueue::isStorageFault(int code)
{
    // An extended result code keeps its primary code in the low byte, e.g. SQLITE_IOERR_WRITE
    // (778, 0x30A) masks to SQLITE_IOERR (10).
    switch (code & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_FULL:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

bool DatabaseQueue::moveToMemory(const DatabaseError& cause)
{
    if (!m_onFile)
        return false;
    auto memory = std::make_unique<Connection>(openDatabase(":memory:"));
    sqlite3* from = m_connection->database().getHandle();
    sqlite3* to = memory->database().getHandle();

    // The whole database when it can be read and the copy is sound; else its schema alone, so
    // that writes still find their tables.
    bool copied = false;
    if (sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main")) {
        // A count of -1 copies every page in one step. finish must run whatever the step returned,
        // and both results must show success.
        const int stepped = sqlite3_backup_step(backup, -1);
        copied = sqlite3_backup_finish(backup) == SQLITE_OK && stepped == SQLITE_DONE;
    }
    if (copied) {
        try {
            // A file can copy without error yet be corrupt; the check's first row reads "ok" only
            // when it found nothing.
            SQLite::Statement check(memory->database(), "PRAGMA quick_check");
            copied = check.executeStep() && check.getColumn(0).getString() == "ok";
        } catch (const SQLite::Exception&) {
            copied = false;
        }
    }
    if (!copied) {
        // A fresh connection, since a failed backup may have left part of the pages behind.
        memory = std::make_unique<Connection>(openDatabase(":memory:"));
        try {
            // Tables come first so that indexes and triggers find them. tryExec lets one failing
            // entry pass without stopping the rest, and names beginning sqlite_ are created by
            // SQLite itself.
            SQLite::Statement schema(m_connection->database(),
                                     "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                                     "ORDER BY type = 'table' DESC");
            while (schema.executeStep())
                memory->database().tryExec(schema.getColumn(0).getString());
        } catch (const SQLite::Exception&) {
            // Not even the schema could be read: writes fail on the empty database, reads find
            // nothing, and the file stays as it is.
        }
    }
    // Resets the old connection's half-read statements so that none keeps a lock on the file.
    m_connection->resetBusyStatements();
    m_connection = std::move(memory);
    // The new connection traces nothing yet; m_traces holds only the traces that once succeeded.
    for (const auto& [table, columns] : m_traces)
        m_connection->traceRows(table, columns);
    m_onFile = false;
    if (m_fallbackHandler) {
        try {
            // The handler's exceptions are swallowed so that the write can still be retried.
            m_fallbackHandler(cause);
        } catch (...) {
        }
    }
    return true;
}

void DatabaseQueue::checkNotNested() const
{
    // Read without the lock: another thread's id never matches, so only an access from within the
    // holder's own thread throws.
    if (m_owner.load() == std::this_thread::get_id())
        throw std::logic_error("database access started inside another database access");
}

void DatabaseQueue::runRead(const std::function<void()>& body)
{
    checkNotNested();
    std::lock_guard lock(m_mutex);
    m_owner = std::this_thread::get_id();
    try {
        body();
    } catch (const SQLite::Exception& error) {
        m_connection->resetBusyStatements();
        m_owner = std::thread::id{};
        throw toDatabaseError(error);
    } catch (...) {
        m_connection->resetBusyStatements();
        m_owner = std::thread::id{};
        throw;
    }
    m_owner = std::thread::id{};
}

void DatabaseQueue::runWrite(const std::function<void()>& body)
{
    checkNotNested();
    std::unique_lock lock(m_mutex);
    m_owner = std::this_thread::get_id();
    // A failed statement may already have ended the transaction, so ROLLBACK runs only while one
    // is open. The changes listed so far are discarded with it.
    auto rollback = [this] {
        m_connection->resetBusyStatements();
        sqlite3* handle = m_connection->database().getHandle();
        if (!sqlite3_get_autocommit(handle))
            m_connection->database().tryExec("ROLLBACK");
        m_connection->takeChanges();
    };
    bool moved = false;
    for (;;) {
        try {
            // IMMEDIATE takes the write lock at once rather than at the first write.
            m_connection->statement("BEGIN IMMEDIATE").exec();
            body();
            m_connection->statement("COMMIT").exec();
            break;
        } catch (const SQLite::Exception& error) {
            // The body's own exceptions arrive as DatabaseError, SQLiteCpp's as SQLite::Exception;
            // both may trigger the move. Example: SQLITE_FULL on the file rolls back, moves to
            // memory and runs body again; a second fault finds moved set and is thrown. The body
            // thus runs twice, and so do its effects outside the connection.
            rollback();
            const DatabaseError failure = toDatabaseError(error);
            // A file that cannot take the write any more: the same write once more in memory.
            if (!moved && isStorageFault(failure.code()) && moveToMemory(failure)) {
                moved = true;
                continue;
            }
            m_owner = std::thread::id{};
            throw failure;
        } catch (const DatabaseError& failure) {
            rollback();
            if (!moved && isStorageFault(failure.code()) && moveToMemory(failure)) {
                moved = true;
                continue;
            }
            m_owner = std::thread::id{};
            throw;
        } catch (...) {
            rollback();
            m_owner = std::thread::id{};
            throw;
        }
    }
    m_owner = std::thread::id{};
    // After a move, every observed table counts as changed without rows, since the copy, or the
    // bare schema, may differ from what was last delivered.
    ChangeSet changed = m_connection->takeChanges();
    if (moved) {
        // Everything observed may read differently from the copy.
        for (const Observer& observer : m_observers)
            for (const std::string& table : observer.tables)
                changed[table] = TableChange{.rowsKnown = false, .rows = {}};
    }
    // notify releases the lock itself; otherwise it is released when the function returns.
    if (!changed.empty())
        notify(changed, lock);
}

bool DatabaseQueue::traceRows(const std::string& table, std::vector<std::string> columns)
{
    checkNotNested();
    std::lock_guard lock(m_mutex);
    if (!m_connection->traceRows(table, columns))
        return false;
    // Recorded only on success, so that moveToMemory replays only traces that worked.
    m_traces.emplace_back(table, std::move(columns));
    return true;
}

Observation DatabaseQueue::startObservation(std::set<std::string> tables, Refetch refetch)
{
    checkNotNested();
    auto state = std::make_shared<detail::ObservationState>();
    std::unique_lock lock(m_mutex);
    // The first value is fetched under the lock with no change set. When it fails, the observer is
    // not kept, but the error is still delivered.
    Fetched first = refetch(*m_connection, nullptr);
    if (first.failed)
        m_connection->resetBusyStatements();
    else
        m_observers.push_back({std::move(tables), std::move(refetch), state});
    // Taken under m_mutex so that ticket order matches the order of commits and first fetches.
    const uint64_t ticket = m_nextTicket++;
    lock.unlock();

    Deliveries deliveries;
    deliveries.emplace_back(state, std::move(first));
    dispatchInTurn(ticket, std::move(deliveries));
    return Observation(state);
}

void DatabaseQueue::notify(const ChangeSet& changed, std::unique_lock<std::mutex>& lock)
{
    // Cancelled observations are dropped only here.
    std::erase_if(m_observers, [](const Observer& observer) { return !observer.state->active; });

    Deliveries deliveries;
    for (auto it = m_observers.begin(); it != m_observers.end();) {
        const bool relevant = std::any_of(it->tables.begin(), it->tables.end(),
                                          [&](const std::string& table) { return changed.contains(table); });
        if (!relevant) {
            ++it;
            continue;
        }
        Fetched fetched = it->refetch(*m_connection, &changed);
        const bool failed = fetched.failed;
        if (failed)
            m_connection->resetBusyStatements();
        deliveries.emplace_back(it->state, std::move(fetched));
        // A failed observer is removed now; its delivery marks its state inactive.
        it = failed ? m_observers.erase(it) : it + 1;
    }
    if (deliveries.empty())
        return;
    const uint64_t ticket = m_nextTicket++;
    lock.unlock();
    dispatchInTurn(ticket, std::move(deliveries));
}

void DatabaseQueue::dispatchInTurn(uint64_t ticket, Deliveries deliveries)
{
    // A delivery finished out of turn is parked until m_serving reaches it. Example: ticket 3 runs
    // nested while 2 is served, leaving {3}; when 2 ends, m_serving becomes 3, 3 is erased and
    // m_serving moves on to 4.
    auto finishTurn = [this](uint64_t done, bool outOfTurn) {
        std::lock_guard guard(m_turnMutex);
        if (outOfTurn) {
            m_doneOutOfTurn.insert(done);
        } else {
            ++m_serving;
        }
        while (m_doneOutOfTurn.erase(m_serving))
            ++m_serving;
        m_turn.notify_all();
    };

    // A delivery that runs at once and writes again would wait for its own turn forever: its
    // values go out immediately instead.
    const bool nested = t_deliveringQueue == this;
    if (!nested) {
        std::unique_lock guard(m_turnMutex);
        m_turn.wait(guard, [&] { return m_serving == ticket; });
    }
    // Restored on both paths, so deliveries nested across different queues keep their own value.
    const DatabaseQueue* previous = std::exchange(t_deliveringQueue, this);
    try {
        runDeliveries(deliveries);
    } catch (...) {
        t_deliveringQueue = previous;
        finishTurn(ticket, nested);
        throw;
    }
    t_deliveringQueue = previous;
    finishTurn(ticket, nested);
}

void DatabaseQueue::runDeliveries(Deliveries& deliveries)
{
    for (auto& [state, fetched] : deliveries) {
        m_dispatcher([state = state, delivery = std::move(fetched.delivery), failed = fetched.failed] {
            // An observation cancelled after dispatch but before this runs gets nothing. An error
            // turns the state inactive before onError runs, so no later value follows it.
            if (!state->active)
                return;
            if (failed)
                state->active = false;
            delivery();
        });
    }
}

} // namespace pelimo
