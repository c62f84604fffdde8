#pragma once

#include "launcher/Launcher.h"

#include <QString>

#include <optional>

namespace pelimo::launcher {

// "Running" is a connection to the per-user single-instance socket of the application.
class SocketRunningCheck final : public RunningCheck {
public:
    explicit SocketRunningCheck(QString socketPath) : socketPath_(std::move(socketPath)) {}
    bool isAppRunning(std::chrono::milliseconds timeout) override;

private:
    QString socketPath_;
};

// The application's single-instance socket in this user's runtime folder.
QString applicationSocketPath();

// The application program: "pelimo" beside the launcher, else the first on PATH; none when neither
// exists.
std::optional<QString> findApplication(const QString& launcherDirectory);

// Whether the process is gone. A detached program is not our child, so it is watched by its pid;
// a zombie that nobody has reaped yet (an init that does not reap) counts as gone.
bool processHasEnded(qint64 pid);

// Starts the program as a process of its own that outlives the launcher, without the start-up
// notification tokens that would let it take the focus. The request completes when the new process
// answers on the single-instance socket (true), or when it cannot be started or ends before that
// (false).
class DetachedStarter final : public AppStarter {
public:
    DetachedStarter(std::optional<QString> program, QString socketPath)
        : program_(std::move(program)), socketPath_(std::move(socketPath)) {}

    void start(const std::vector<std::string>& arguments, std::function<void(bool)> done) override;

private:
    std::optional<QString> program_;
    QString socketPath_;
};

} // namespace pelimo::launcher
