/*
 * Runs the launcher's single pass: a running check capped at the shorter of the limit and
 * runningCheckLimit, then one start request whose completion callback may come on any thread,
 * late, or never. The caller blocks on a condition variable until a deadline fixed on entry, so
 * the check's time counts against the whole limit. describe gives each outcome a short word.
 */
#include "launcher/Launcher.h"

#include "core/launch/LoginLaunchPolicy.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace pelimo::launcher {

namespace {

// Outlives run() when the completion comes late, so a late call touches nothing that is gone.
struct Completion {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> started;
};

} // namespace

Outcome run(RunningCheck& running, AppStarter& starter, std::chrono::milliseconds limit)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;

    if (running.isAppRunning(std::min<std::chrono::milliseconds>(limit, runningCheckLimit)))
        return Outcome::alreadyRunning;

    auto completion = std::make_shared<Completion>();
    starter.start({std::string(LoginLaunchPolicy::quietStartArgument)}, [completion](bool started) {
        {
            std::lock_guard lock(completion->mutex);
            if (completion->started)
                return; // only the first report counts
            completion->started = started;
        }
        completion->changed.notify_all();
    });

    std::unique_lock lock(completion->mutex);
    // The predicate catches a report made before waiting began, since start may call done
    // synchronously; with a 20 s limit and a 2 s check, 18 s remain here.
    if (!completion->changed.wait_until(lock, deadline, [&] { return completion->started.has_value(); }))
        return Outcome::noAnswer;
    return *completion->started ? Outcome::started : Outcome::startFailed;
}

const char* describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::alreadyRunning: return "already running";
    case Outcome::started: return "started";
    case Outcome::startFailed: return "start failed";
    case Outcome::noAnswer: return "no answer";
    }
    // Reached only for a value outside the four enumerators.
    return "";
}

} // namespace pelimo::launcher
