// The whole start as the user sees it, process start included: the time from starting the program
// to its first painted frame that shows message cards, for the real `pelimo` against a cached
// inbox of 10,000 messages, beside the time an empty Qt Widgets window (empty_window) takes to its
// first frame. The service does not matter to the first frame: it takes connections and never
// answers.
//
//   build/bench/start_bench/start_bench [runs] [--platform offscreen|xcb]... [--app PATH]...
//   build/bench/start_bench/start_bench --prepare FOLDER
//
// Each platform (offscreen, and xcb where DISPLAY is set, unless named) runs the programs
// alternately, `runs` times each (5 unless given), every run in a fresh home with a fresh copy of
// the inbox and a private session bus without services. More than one --app (a build from before
// a change beside the current one) alternate with the empty window in the same run. Prints min
// and median per program, the median's ratio to the empty window's, and the machine's load.
//
// --prepare makes one such home in FOLDER and prints the variables that start a program in it, to
// look at a start by hand (a profiler, a debugger); its service address is one where nothing
// listens.
//
// Both programs print "first-frame-ns <CLOCK_MONOTONIC ns>" when PELIMO_MARK_FIRST_FRAME is set;
// the benchmark notes the same clock just before it starts them.

#include "app/shell/FirstFrameMark.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/SeededInbox.h"
#include "tests/support/SilentService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace pelimo;
namespace fs = std::filesystem;

constexpr std::int64_t storedMessages = 10000;
constexpr int channelCount = 10; // 1,000 messages each: what pruning keeps per channel
constexpr const char* deviceToken = "start-bench-device-token";
constexpr int markTimeoutMs = 60000;

struct Program {
    QString label;
    QString path;
    bool isEmptyWindow = false;
    std::vector<double> firstFrames;
};

// A session bus of the benchmark's own, with no services: the programs find a bus as on a desktop,
// but neither a keyring nor a notification server (nothing of the user's session is touched).
class PrivateBus {
public:
    explicit PrivateBus(const QString& folder)
    {
        const QString config = folder + QStringLiteral("/session.conf");
        QDir().mkpath(folder + QStringLiteral("/services"));
        // The same bus the isolated tests run on.
        QFile shared(QStringLiteral(PELIMO_PRIVATE_BUS_CONFIG));
        QFile file(config);
        if (!shared.open(QIODevice::ReadOnly) || !file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "start_bench: no private session bus (%s)\n", qPrintable(shared.fileName()));
            return;
        }
        file.write(QString::fromUtf8(shared.readAll()).replace(QStringLiteral("@FOLDER@"), folder).toUtf8());
        file.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (daemon_.waitForReadyRead(5000))
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.terminate();
        if (!daemon_.waitForFinished(2000))
            daemon_.kill();
    }
    // Where nothing listens when no bus could be started: the programs then run without one.
    QString address(const QString& folder) const
    {
        return address_.isEmpty() ? QStringLiteral("unix:path=") + folder + QStringLiteral("/no-session-bus") : address_;
    }

private:
    QProcess daemon_;
    QString address_;
};

// A home of its own for one run: the XDG folders, the cached inbox and the device's token where
// Pelimo keeps them when no keyring answers.
QProcessEnvironment freshHome(const QString& root, const fs::path& seededInbox)
{
    QDir().mkpath(root);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"PELIMO_OPEN", "PELIMO_SELECT", "PELIMO_CODE", "PELIMO_BACKUP_FILE", "XDG_CONFIG_DIRS",
                             "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"})
        environment.remove(QString::fromLatin1(name));
    const auto folder = [&](const char* variable, const char* name) {
        const QString path = root + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QString::fromLatin1(variable), path);
        return path;
    };
    folder("HOME", "home");
    folder("XDG_CONFIG_HOME", "config");
    folder("XDG_CACHE_HOME", "cache");
    folder("XDG_RUNTIME_DIR", "runtime");
    const fs::path data = folder("XDG_DATA_HOME", "data").toStdString() + "/Pelimo";
    fs::create_directories(data);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::replace);
    fs::copy_file(seededInbox, data / "pelimo-inbox.sqlite");
    const fs::path token = data / "device_token.token";
    {
        QFile file(QString::fromStdString(token.string()));
        if (file.open(QIODevice::WriteOnly))
            file.write(deviceToken);
    }
    fs::permissions(token, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    return environment;
}

// Starts the program and waits for its mark; the milliseconds from the start, none on a timeout.
std::optional<double> firstFrame(const Program& program, QProcessEnvironment environment)
{
    environment.insert(QString::fromLatin1(FirstFrameMark::variable), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    const long long started = FirstFrameMark::monotonicNanoseconds();
    process.start(program.path, {});
    std::optional<double> result;
    QElapsedTimer waited;
    waited.start();
    while (!result && waited.elapsed() < markTimeoutMs && process.state() != QProcess::NotRunning) {
        if (!process.canReadLine() && !process.waitForReadyRead(250))
            continue;
        while (process.canReadLine()) {
            const QByteArray line = process.readLine().trimmed();
            if (line.startsWith("first-frame-ns ")) {
                const long long marked = line.mid(15).toLongLong();
                result = double(marked - started) / 1e6;
                break;
            }
        }
    }
    // Ended as a session's end would end it; then the next run starts on a quiet machine.
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(2000);
    }
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    std::vector<QString> platforms;
    std::vector<QString> apps;
    QString prepare;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QStringLiteral("--platform") && i + 1 < arguments.size())
            platforms.push_back(arguments[++i]);
        else if (arguments[i] == QStringLiteral("--app") && i + 1 < arguments.size())
            apps.push_back(QFileInfo(arguments[++i]).absoluteFilePath());
        else if (arguments[i] == QStringLiteral("--prepare") && i + 1 < arguments.size())
            prepare = QFileInfo(arguments[++i]).absoluteFilePath();
        else
            runs = std::max(1, arguments[i].toInt());
    }
    const QString here = QCoreApplication::applicationDirPath();
    if (apps.empty())
        apps.push_back(QDir::cleanPath(here + QStringLiteral("/../../app/pelimo")));
    if (platforms.empty()) {
        platforms.push_back(QStringLiteral("offscreen"));
        if (qEnvironmentVariableIsSet("DISPLAY"))
            platforms.push_back(QStringLiteral("xcb"));
    }

    std::vector<Program> programs;
    programs.push_back({QStringLiteral("empty window"), here + QStringLiteral("/empty_window"), true, {}});
    for (const QString& path : apps)
        programs.push_back({path, path, false, {}});
    for (const Program& program : programs) {
        if (!QFileInfo(program.path).isExecutable()) {
            std::fprintf(stderr, "start_bench: %s is not there (build it first)\n", qPrintable(program.path));
            return 2;
        }
    }

    QTemporaryDir scratch;
    testing::SilentService service;
    PrivateBus bus(scratch.path() + QStringLiteral("/bus"));
    const fs::path seeded = fs::path(scratch.path().toStdString()) / "seed.sqlite";
    std::vector<std::string> channels;
    for (int c = 0; c < channelCount; ++c)
        channels.push_back("start-bench-channel-" + std::to_string(c));
    bench::seedInbox(seeded, storedMessages, deviceToken, channels);
    if (!prepare.isEmpty()) {
        QProcessEnvironment environment = freshHome(prepare, seeded);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME"})
            std::printf("%s=%s\n", name, qPrintable(environment.value(QString::fromLatin1(name))));
        std::printf("PELIMO_API=%s\n", bench::refusingUrl().c_str());
        return 0;
    }

    std::printf("first painted frame, ms from process start (%lld stored messages; runs alternate, %d each)\n",
                static_cast<long long>(storedMessages), runs);
    std::printf("%-10s %-40s %9s %9s %12s  %s\n", "platform", "program", "min", "median", "x empty", "load");
    int failures = 0;
    int home = 0;
    for (const QString& platform : platforms) {
        for (Program& program : programs)
            program.firstFrames.clear();
        for (int run = 0; run < runs; ++run) {
            for (Program& program : programs) {
                QProcessEnvironment environment =
                    freshHome(scratch.path() + QStringLiteral("/run-%1").arg(++home), seeded);
                environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
                environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address(scratch.path()));
                environment.insert(QStringLiteral("PELIMO_API"), QString::fromStdString(service.baseUrl()));
                environment.insert(QStringLiteral("PELIMO_UPDATE_FEED"),
                                   QString::fromStdString(service.baseUrl() + "/download/latest.json"));
                if (const auto ms = firstFrame(program, environment)) {
                    program.firstFrames.push_back(*ms);
                } else {
                    std::fprintf(stderr, "start_bench: %s on %s showed no first frame within %d s\n",
                                 qPrintable(program.label), qPrintable(platform), markTimeoutMs / 1000);
                    ++failures;
                }
            }
        }
        const double floor = bench::spread(programs.front().firstFrames).median;
        for (const Program& program : programs) {
            const bench::Spread figures = bench::spread(program.firstFrames);
            const QString ratio = program.isEmptyWindow || floor <= 0
                                      ? QString()
                                      : QStringLiteral("%1x").arg(figures.median / floor, 0, 'f', 2);
            std::printf("%-10s %-40s %9.1f %9.1f %12s  %s\n", qPrintable(platform), qPrintable(program.label),
                        figures.min, figures.median, qPrintable(ratio), bench::loadAverage().c_str());
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
