/*
 * Locates and starts the desktop application for the launcher, then detects when it is up.
 * DetachedStarter starts the program detached. A detached thread then polls the application's
 * instance socket and reports through done: true once a connection succeeds, false if the process
 * ends first. processHasEnded also counts zombie or dead processes as ended by reading the Linux
 * /proc stat line.
 */
#include "launcher/DesktopStarter.h"

#include "core/launch/InstanceSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cerrno>
#include <thread>

#include <signal.h>

namespace pelimo::launcher {

bool processHasEnded(qint64 pid)
{
    if (pid <= 0)
        return true;
    // kill with signal 0 only probes whether the process exists. ESRCH means it is gone; other
    // errors such as EPERM leave it possibly alive, so the result is false.
    if (::kill(static_cast<pid_t>(pid), 0) != 0)
        return errno == ESRCH;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const auto afterName = line.lastIndexOf(')'); // the name in parentheses may hold anything
    if (afterName < 0 || afterName + 2 >= line.size())
        return false;
    // The state letter sits two bytes after the last ')', past the separating space.
    const char state = line.at(afterName + 2);
    // A zombie has exited without being reaped, so kill(0) still succeeds; state Z or X therefore
    // counts as ended.
    return state == 'Z' || state == 'X';
}

bool SocketRunningCheck::isAppRunning(std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    const bool connected = socket.waitForConnected(static_cast<int>(timeout.count()));
    // abort drops the probe connection at once, since only whether it connected matters.
    socket.abort();
    return connected;
}

QString applicationSocketPath()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QString::fromStdString(instanceSocketPath(runtime.toStdString()));
}

std::optional<QString> findApplication(const QString& launcherDirectory)
{
    const QFileInfo beside(QDir(launcherDirectory).filePath(QStringLiteral("pelimo")));
    // A pelimo executable beside the launcher takes precedence over one found on PATH.
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pelimo"));
    if (!onPath.isEmpty())
        return onPath;
    return std::nullopt;
}

void DetachedStarter::start(const std::vector<std::string>& arguments, std::function<void(bool)> done)
{
    if (!program_) {
        done(false);
        return;
    }
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);

    QProcess process;
    process.setProgram(*program_);
    process.setArguments(args);
    auto environment = QProcessEnvironment::systemEnvironment();
    // The launcher's startup-notification variables are not passed on to the application it
    // starts.
    environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
    environment.remove(QStringLiteral("XDG_ACTIVATION_TOKEN"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QDir::homePath());
    qint64 pid = 0;
    // A pid of 0 or less is treated as a failed start, because the poll below needs a real process
    // to watch.
    if (!process.startDetached(&pid) || pid <= 0) {
        done(false);
        return;
    }

    // Wait on a thread of its own for the new process to answer; the launcher's wait limit bounds
    // how long anyone listens to this.
    std::thread([pid, socketPath = socketPath_, done = std::move(done)] {
        SocketRunningCheck check(socketPath);
        // Each round waits up to 200 ms to connect, then sleeps 100 ms, so a check runs roughly
        // every 300 ms. done is called exactly once, on this thread rather than the caller's.
        while (true) {
            if (check.isAppRunning(std::chrono::milliseconds(200))) {
                done(true);
                return;
            }
            if (processHasEnded(pid)) {
                done(false);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }).detach();
}

} // namespace pelimo::launcher
