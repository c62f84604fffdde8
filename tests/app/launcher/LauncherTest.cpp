/*
 * Tests the launcher at two levels. The first is the decision in pelimo::launcher::run, driven by
 * a fake running check and a fake starter whose answer each case picks. The second is the desktop
 * pieces: the socket check, the detached starter, the application lookup, the process-ended probe
 * and the built launcher program itself. The decision cases check that a start happens only when
 * nothing runs, that it passes "--quiet-start", and that run returns in bounded time even when the
 * starter never answers. The desktop tests share one QCoreApplication, made once per suite, and
 * get a fresh temporary directory per test.
 */
#include "launcher/DesktopStarter.h"
#include "launcher/Launcher.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using pelimo::launcher::Outcome;

// Records the timeout it was asked with, so a test can check which limit run handed down to the
// check.
class FakeRunning : public pelimo::launcher::RunningCheck {
public:
    explicit FakeRunning(bool running) : running_(running) {}
    bool isAppRunning(std::chrono::milliseconds timeout) override
    {
        askedTimeout = timeout;
        return running_;
    }
    std::chrono::milliseconds askedTimeout{0};

private:
    bool running_;
};

// Answers the start request the way a test asks: at once, from another thread later, or never.
class FakeStarter : public pelimo::launcher::AppStarter {
public:
    enum class Answer { startedNow, failedNow, startedLater, never };
    explicit FakeStarter(Answer answer) : answer_(answer) {}
    ~FakeStarter() override
    {
        if (later_.joinable())
            later_.join();
    }

    void start(const std::vector<std::string>& arguments, std::function<void(bool)> done) override
    {
        ++calls;
        receivedArguments = arguments;
        switch (answer_) {
        case Answer::startedNow: done(true); break;
        // The outcome expected for this case is startFailed, so run must act on the first report
        // and ignore the later true.
        case Answer::failedNow: done(false); done(true); break; // a second report changes nothing
        case Answer::startedLater:
            // The callback is captured by value because the thread outlives this call; the
            // destructor joins the thread before the fake goes away.
            later_ = std::thread([done] {
                std::this_thread::sleep_for(50ms);
                done(true);
            });
            break;
        // The callback is kept rather than called, so run can only end by its own limit and the
        // test can still complete it afterwards.
        case Answer::never: kept = std::move(done); break;
        }
    }

    int calls = 0;
    std::vector<std::string> receivedArguments;
    std::function<void(bool)> kept;

private:
    Answer answer_;
    std::thread later_;
};

struct Case {
    const char* name;
    bool running;
    FakeStarter::Answer answer;
    Outcome outcome;
};

class LauncherDecision : public ::testing::TestWithParam<Case> {};

TEST_P(LauncherDecision, StartsOnlyWhenNotRunningAndAlwaysReturns)
{
    const auto& c = GetParam();
    FakeRunning running(c.running);
    FakeStarter starter(c.answer);

    const auto begin = std::chrono::steady_clock::now();
    // With a 300ms limit, the noAnswer case must take at least 300ms, and every case must finish
    // under 2s.
    const auto outcome = pelimo::launcher::run(running, starter, 300ms);
    const auto took = std::chrono::steady_clock::now() - begin;

    EXPECT_EQ(outcome, c.outcome) << pelimo::launcher::describe(outcome);
    EXPECT_LT(took, 2s);
    if (c.running) {
        EXPECT_EQ(starter.calls, 0);
    } else {
        EXPECT_EQ(starter.calls, 1);
        EXPECT_EQ(starter.receivedArguments, std::vector<std::string>{"--quiet-start"});
    }
    if (c.outcome == Outcome::noAnswer) {
        EXPECT_GE(took, 300ms);
        starter.kept(true); // a completion after the launcher stopped waiting is harmless
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherDecision,
    ::testing::Values(Case{"alreadyRunning", true, FakeStarter::Answer::startedNow, Outcome::alreadyRunning},
                      Case{"started", false, FakeStarter::Answer::startedNow, Outcome::started},
                      Case{"startedFromAnotherThread", false, FakeStarter::Answer::startedLater, Outcome::started},
                      Case{"startFailed", false, FakeStarter::Answer::failedNow, Outcome::startFailed},
                      Case{"noAnswer", false, FakeStarter::Answer::never, Outcome::noAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LauncherDecision, RunningCheckGetsAShortTimeWithinTheLimit)
{
    FakeRunning running(true);
    FakeStarter starter(FakeStarter::Answer::startedNow);
    // Without a limit, the check is given runningCheckLimit; with 500ms it is given exactly 500ms.
    pelimo::launcher::run(running, starter);
    EXPECT_EQ(running.askedTimeout, pelimo::launcher::runningCheckLimit);
    pelimo::launcher::run(running, starter, 500ms);
    EXPECT_EQ(running.askedTimeout, 500ms);
}

class DesktopPieces : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // These are static because QCoreApplication keeps references to argc and argv for its
        // whole life. The instance check stops a second application from being made when another
        // suite already made one.
        static int argc = 1;
        static char name[] = "app_launcher_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }
    QTemporaryDir dir_;
};

TEST_F(DesktopPieces, RunningMeansSomeoneListensOnTheSocket)
{
    const QString path = dir_.filePath(QStringLiteral("instance"));
    pelimo::launcher::SocketRunningCheck check(path);
    // Nothing exists at the path yet, so the check must report not running.
    EXPECT_FALSE(check.isAppRunning(200ms));

    {
        QLocalServer server;
        ASSERT_TRUE(server.listen(path));
        EXPECT_TRUE(check.isAppRunning(1000ms));
    }
    // A socket file left by a crashed application is not a running one.
    QFile stale(path);
    // The file is made only when the closed server left none, so a plain file stands where a
    // socket used to listen.
    if (!stale.exists()) {
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
    }
    EXPECT_FALSE(check.isAppRunning(200ms));
}

TEST_F(DesktopPieces, MissingOrFailingProgramReportsFailure)
{
    std::atomic<int> reported{-1};
    // The result is checked right after start returns, so a missing program must report false
    // before start returns.
    pelimo::launcher::DetachedStarter missing(std::nullopt, dir_.filePath(QStringLiteral("s")));
    missing.start({"--quiet-start"}, [&](bool ok) { reported = ok; });
    EXPECT_EQ(reported, 0);

    reported = -1;
    pelimo::launcher::DetachedStarter notExecutable(dir_.filePath(QStringLiteral("nothing-here")), dir_.filePath(QStringLiteral("s")));
    notExecutable.start({"--quiet-start"}, [&](bool ok) { reported = ok; });
    EXPECT_EQ(reported, 0);
}

TEST_F(DesktopPieces, FindsTheApplicationBesideTheLauncherFirst)
{
    const QString beside = dir_.filePath(QStringLiteral("pelimo"));
    // Before the file exists, the lookup must not return the path beside the directory.
    EXPECT_NE(pelimo::launcher::findApplication(dir_.path()), std::optional<QString>(beside));
    QFile file(beside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    // Only after the owner execute bit is set does the lookup return this file.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(pelimo::launcher::findApplication(dir_.path()), std::optional<QString>(beside));
}

TEST_F(DesktopPieces, AnUnreapedChildCountsAsEnded)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    // The test process itself is running, so it must not count as ended.
    EXPECT_FALSE(pelimo::launcher::processHasEnded(getpid()));
    // Not waited for yet: a zombie.
    for (int i = 0; i < 100 && !pelimo::launcher::processHasEnded(child); ++i)
        std::this_thread::sleep_for(10ms);
    // The child has exited but is not yet reaped, and it already counts as ended; after waitpid it
    // still does.
    EXPECT_TRUE(pelimo::launcher::processHasEnded(child));
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(pelimo::launcher::processHasEnded(child));
}

// The real program beside a stand-in "pelimo" that writes down how it was started and exits.
TEST_F(DesktopPieces, ProgramStartsTheApplicationQuietlyAndExitsZero)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral(PELIMO_LAUNCHER_PROGRAM), dir_.filePath(QStringLiteral("pelimo-launcher"))));
    QFile::setPermissions(dir_.filePath(QStringLiteral("pelimo-launcher")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString record = dir_.filePath(QStringLiteral("started.txt"));
    QFile app(dir_.filePath(QStringLiteral("pelimo")));
    ASSERT_TRUE(app.open(QIODevice::WriteOnly));
    // The script writes the argument count, each argument, then DESKTOP_STARTUP_ID or "none", each
    // followed by '|'. The expected "1|--quiet-start|none|" shows the started application does not
    // receive the focus-token set below.
    app.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" \"${DESKTOP_STARTUP_ID:-none}\" > '%1'\n")
                  .arg(record).toUtf8());
    app.close();
    app.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QTemporaryDir runtime;
    auto environment = QProcessEnvironment::systemEnvironment();
    // The launcher's socket then lies under this directory; the second half listens at
    // com.pelimo.mac.instance there.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QStringLiteral("focus-token"));

    QProcess launcher;
    launcher.setProcessEnvironment(environment);
    launcher.start(dir_.filePath(QStringLiteral("pelimo-launcher")), {});
    ASSERT_TRUE(launcher.waitForFinished(25000));
    EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.exitCode(), 0);

    QFile written(record);
    // The launcher can exit before the detached script has written, so this waits up to 1s for the
    // record.
    for (int i = 0; i < 50 && !written.exists(); ++i)
        std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("1|--quiet-start|none|"));

    // With the application running (its socket answers), nothing is started.
    QFile::remove(record);
    QLocalServer server;
    ASSERT_TRUE(server.listen(runtime.filePath(QStringLiteral("com.pelimo.mac.instance"))));
    launcher.start(dir_.filePath(QStringLiteral("pelimo-launcher")), {});
    // The server must accept while the launcher connects, so spin the event loop.
    while (!launcher.waitForFinished(50))
        QCoreApplication::processEvents();
    EXPECT_EQ(launcher.exitCode(), 0);
    // This gives a wrongly started script time to write its record before its absence is checked.
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(QFile::exists(record));
}

} // namespace
