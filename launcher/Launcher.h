#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace pelimo::launcher {

// Whether the application already runs for this user.
class RunningCheck {
public:
    virtual ~RunningCheck() = default;
    // Gives up (false) after the timeout.
    virtual bool isAppRunning(std::chrono::milliseconds timeout) = 0;
};

// Asks for the application to be started in the background, without taking the focus.
class AppStarter {
public:
    virtual ~AppStarter() = default;
    // Calls done once when the start request has completed (true: the application came up), from any
    // thread, possibly before start() returns; or never. done stays callable after the launcher
    // stopped waiting.
    virtual void start(const std::vector<std::string>& arguments, std::function<void(bool started)> done) = 0;
};

enum class Outcome {
    alreadyRunning, // nothing was started
    started,        // the start request completed
    startFailed,    // the start request reported a failure
    noAnswer,       // the start request did not complete in time
};

inline constexpr std::chrono::seconds waitLimit{20};
// How much of the time the running check may take; the rest is for the start.
inline constexpr std::chrono::seconds runningCheckLimit{2};

// The launcher's one job: when the application does not run yet, start it with the single argument
// "--quiet-start" and wait for the request to complete, all within `limit`. Whatever the outcome,
// the program then exits with status 0.
Outcome run(RunningCheck& running, AppStarter& starter, std::chrono::milliseconds limit = waitLimit);

const char* describe(Outcome outcome);

} // namespace pelimo::launcher
