#pragma once

// Runs one blocking console call of the API client on a thread pool and hands back what came of
// it, without throwing: the value, the service's refusal (APIError), or neither when no usable
// answer came (no connection, time-out; `unreadable` when an answer came that could not be read).
// Stores await the future on the GUI thread:
//
//     auto loading = runConsoleCall(pool_, [api = api_, session] { return api->fetchConsoleMe(session); });
//     ConsoleOutcome<ConsoleMe> me = co_await loading;
//
// (the future is a named value: GCC 12 destroys temporaries of a co_await expression twice).

#include "core/api/APIError.h"
#include "core/model/DecodingError.h"

#include <QCoroFuture>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace pelimo {

template <class T>
struct ConsoleOutcome {
    using Value = T;
    std::optional<T> value;
    std::optional<APIError> error; // set when the service refused; both empty: no usable answer
    bool unreadable = false;       // no usable answer, but one came: not JSON, or not of the expected shape

    bool ok() const { return value.has_value(); }
    bool hasStatus(std::int64_t status) const { return error && error->status() == status; }
};

// A call that answers nothing.
using ConsoleDone = std::monostate;

// What runConsoleCall hands back for the call F.
template <class F>
using ConsoleOutcomeOf =
    ConsoleOutcome<std::conditional_t<std::is_void_v<std::invoke_result_t<F>>, ConsoleDone, std::invoke_result_t<F>>>;

template <class F>
auto runConsoleCall(QThreadPool* pool, F call)
{
    using Raw = std::invoke_result_t<F>;
    using T = std::conditional_t<std::is_void_v<Raw>, ConsoleDone, Raw>;
    return QtConcurrent::run(pool, [call = std::move(call)]() mutable {
        ConsoleOutcome<T> outcome;
        try {
            if constexpr (std::is_void_v<Raw>) {
                call();
                outcome.value = ConsoleDone{};
            } else {
                outcome.value = call();
            }
        } catch (const APIError& error) {
            outcome.error = error;
        } catch (const DecodingError&) {
            outcome.unreadable = true;
        } catch (...) {
        }
        return outcome;
    });
}

} // namespace pelimo
