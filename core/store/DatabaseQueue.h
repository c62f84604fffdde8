#pragma once

#include "core/store/Connection.h"
#include "core/store/DatabaseError.h"
#include "core/store/Observation.h"
#include "core/store/RowChanges.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace pelimo {

// One SQLite connection behind a lock: every access runs on it one after another, from any
// thread. Opened read-write with foreign keys on and SQLite's default rollback journal.
//
// A queue on a file that can no longer be written (read-only, I/O error, corrupt, disk full)
// moves to memory on the first write that fails so: it continues on an in-memory copy of the
// database (its schema alone when the file cannot be read whole), retries that write there, and
// tells the fallback handler once. The file is not touched again; what is written afterwards lasts
// until the process ends.
//
// Writes run as one immediate transaction each. After a commit, every observation whose tables
// that transaction changed re-runs its fetch (still under the lock, so it sees exactly the
// committed state) and its value is handed to the dispatcher in commit order. A transaction that
// changed no row delivers nothing. The dispatcher is called after the lock is released, so a
// delivery that runs at once may use the queue again. An observation made with observeChanges is
// handed what the transaction changed (for a traced table, row by row) and may refresh only that.
class DatabaseQueue {
public:
    // Throws DatabaseError when the file cannot be opened.
    static std::shared_ptr<DatabaseQueue> openFile(const std::filesystem::path& path, Dispatcher dispatcher);
    static std::shared_ptr<DatabaseQueue> openInMemory(Dispatcher dispatcher);

    // Called once, with the write's error, when the queue moved from its file to memory; runs
    // with the queue locked, so it must not use the queue.
    using FallbackHandler = std::function<void(const DatabaseError& cause)>;
    void setFallbackHandler(FallbackHandler handler);
    // Whether the queue works on memory (opened so, or moved there).
    bool inMemory() const;
    // Whether a write failing with this SQLite result code means the file cannot be written.
    static bool isStorageFault(int code);

    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    // Runs `access(Connection&)` under the lock, outside any transaction, and returns its
    // result. SQLite's errors come out as DatabaseError.
    template <class Access>
    auto read(Access&& access) -> std::invoke_result_t<Access, Connection&>
    {
        using Result = std::invoke_result_t<Access, Connection&>;
        if constexpr (std::is_void_v<Result>) {
            runRead([&] { access(*m_connection); });
        } else {
            std::optional<Result> result;
            runRead([&] { result.emplace(access(*m_connection)); });
            return std::move(*result);
        }
    }

    // Runs `access(Connection&)` in one transaction: committed when it returns, rolled back
    // entirely when it throws. Then refreshes the observations of the tables it changed.
    template <class Access>
    auto write(Access&& access) -> std::invoke_result_t<Access, Connection&>
    {
        using Result = std::invoke_result_t<Access, Connection&>;
        if constexpr (std::is_void_v<Result>) {
            runWrite([&] { access(*m_connection); });
        } else {
            std::optional<Result> result;
            runWrite([&] { result.emplace(access(*m_connection)); });
            return std::move(*result);
        }
    }

    // Starts an observation of `tables`: `fetch` runs now and after every committed transaction
    // that changed one of them, and each value goes to `onValue` through the dispatcher. When a
    // fetch fails, `onError` receives the error and the observation ends.
    template <class T>
    Observation observe(std::set<std::string> tables, std::function<T(Connection&)> fetch,
                        std::function<void(T)> onValue, std::function<void(const DatabaseError&)> onError)
    {
        return observeChanges<T>(
            std::move(tables), [fetch = std::move(fetch)](Connection& connection, const ChangeSet*) { return fetch(connection); },
            std::move(onValue), std::move(onError));
    }

    // Like observe, but `refresh` is handed what the committed transaction changed: none for the
    // first value, else at least one of `tables` with its changed rows when they are known
    // (traceRows). It runs under the lock, so it may keep state of its own between calls.
    template <class T>
    Observation observeChanges(std::set<std::string> tables, std::function<T(Connection&, const ChangeSet*)> refresh,
                               std::function<void(T)> onValue, std::function<void(const DatabaseError&)> onError)
    {
        auto refetch = [refresh = std::move(refresh), onValue = std::move(onValue),
                        onError = std::move(onError)](Connection& connection, const ChangeSet* changes) -> Fetched {
            try {
                auto value = std::make_shared<T>(refresh(connection, changes));
                return {[onValue, value] { onValue(std::move(*value)); }, false};
            } catch (const SQLite::Exception& error) {
                return {errorDelivery(onError, toDatabaseError(error)), true};
            } catch (const DatabaseError& error) {
                return {errorDelivery(onError, error), true};
            }
        };
        return startObservation(std::move(tables), std::move(refetch));
    }

    // Lists the rows that writes change in `table` with the values of `columns` before and after
    // (see Connection::traceRows), also after a move to memory. Returns whether it could.
    bool traceRows(const std::string& table, std::vector<std::string> columns);

private:
    struct Fetched {
        std::function<void()> delivery;
        bool failed = false;
    };
    using Refetch = std::function<Fetched(Connection&, const ChangeSet*)>;
    struct Observer {
        std::set<std::string> tables;
        Refetch refetch;
        std::shared_ptr<detail::ObservationState> state;
    };

    DatabaseQueue(SQLite::Database database, Dispatcher dispatcher, bool onFile);

    // Replaces the file's connection by an in-memory copy; false when the queue is not on a file.
    bool moveToMemory(const DatabaseError& cause);

    static std::function<void()> errorDelivery(const std::function<void(const DatabaseError&)>& onError,
                                               const DatabaseError& error)
    {
        return [onError, error] {
            if (onError)
                onError(error);
        };
    }

    void runRead(const std::function<void()>& body);
    void runWrite(const std::function<void()>& body);
    // Fails at once when the calling thread already holds the connection: an access started from
    // inside another access would otherwise dead-lock.
    void checkNotNested() const;

    using Deliveries = std::vector<std::pair<std::shared_ptr<detail::ObservationState>, Fetched>>;

    Observation startObservation(std::set<std::string> tables, Refetch refetch);
    // Refetches the observations of `changed`, releases `lock` and dispatches their values.
    void notify(const ChangeSet& changed, std::unique_lock<std::mutex>& lock);
    // Hands `deliveries` to the dispatcher once all earlier tickets have been dispatched, so that
    // values reach the dispatcher in commit order even when several threads write.
    void dispatchInTurn(uint64_t ticket, Deliveries deliveries);
    void runDeliveries(Deliveries& deliveries);

    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    std::unique_ptr<Connection> m_connection;
    bool m_onFile = false;             // guarded by m_mutex
    FallbackHandler m_fallbackHandler; // guarded by m_mutex
    Dispatcher m_dispatcher;
    std::vector<Observer> m_observers;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_traces; // guarded by m_mutex
    uint64_t m_nextTicket = 0; // guarded by m_mutex

    std::mutex m_turnMutex;
    std::condition_variable m_turn;
    uint64_t m_serving = 0;                // guarded by m_turnMutex
    std::set<uint64_t> m_doneOutOfTurn;    // guarded by m_turnMutex
};

} // namespace pelimo
