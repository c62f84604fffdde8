/*
 * Exercises the single-instance lock over a local socket placed in a temporary folder. The first
 * claim becomes primary, and a later start finds the claim taken. That later start hands its
 * request, whether to show the window and an optional file path, to the primary, which emits
 * requestReceived with those two values. Further tests cover malformed input, a leftover socket
 * file, a folder that does not exist, a hand-over with nobody listening, and a claim freed when
 * its holder is destroyed.
 */
#include "app/shell/SingleInstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

using pelimo::SingleInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    // Each fixture has its own temporary folder, so socket paths never clash between tests and are
    // removed together with dir_.
    QString socketPath() const { return dir_.filePath(QStringLiteral("com.pelimo.mac.instance")); }

    // The running instance answers only while its event loop turns, so a later start's hand-over
    // runs on a thread of its own, as it would in another process.
    bool handOverFromAnotherStart(const SingleInstance::Request& request, int timeoutMs = 3000)
    {
        auto result = std::async(std::launch::async, [this, request, timeoutMs] {
            SingleInstance later(socketPath());
            return later.handOver(request, timeoutMs);
        });
        // The deadline runs 2 s past the hand-over's own timeout, so a hand-over that times out
        // still has room to return false before the loop gives up.
        const QDeadlineTimer deadline(timeoutMs + 2000);
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && !deadline.hasExpired())
            QCoreApplication::processEvents();
        return result.get();
    }

    QTemporaryDir dir_;
};

TEST_F(SingleInstanceTest, SecondStartHandsOverItsFileAndWindowRequest)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::primary);
    QSignalSpy requests(&first, &SingleInstance::requestReceived);

    SingleInstance second(socketPath());
    EXPECT_EQ(second.claim(), SingleInstance::Claim::taken);

    EXPECT_TRUE(handOverFromAnotherStart({true, QStringLiteral("/home/u/백업 2026.pelimo")}));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(requests.at(0).at(0).toBool());
    EXPECT_EQ(requests.at(0).at(1).toString(), QStringLiteral("/home/u/백업 2026.pelimo"));

    EXPECT_TRUE(handOverFromAnotherStart({true, std::nullopt}));
    ASSERT_EQ(requests.count(), 2);
    // With no path in the request, the signal's second argument converts to an empty string.
    EXPECT_TRUE(requests.at(1).at(1).toString().isEmpty());
}

TEST_F(SingleInstanceTest, OddRequestsOpenNothing)
{
    SingleInstance first(socketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::primary);
    QSignalSpy requests(&first, &SingleInstance::requestReceived);

    // A relative path would be read against the wrong folder: the window comes forward, no file.
    EXPECT_TRUE(handOverFromAnotherStart({true, QStringLiteral("backup.pelimo")}));
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(requests.at(0).at(1).toString().isEmpty());

    // Not JSON, or only a connection (the launcher asking whether we run): no request.
    for (const QByteArray& line : {QByteArray("not json\n"), QByteArray()}) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(line);
        socket.flush();
        // Twenty rounds of event processing give the primary time to read the line and drop it
        // before the socket is aborted.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        socket.abort();
    }
    EXPECT_EQ(requests.count(), 1);
}

TEST_F(SingleInstanceTest, SocketLeftByACrashIsTakenOver)
{
    {
        // An ordinary file already at the socket path mimics what a crashed run leaves behind. The
        // claim must still become primary, and the hand-over after it shows that the new socket
        // answers.
        QFile stale(socketPath());
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance instance(socketPath());
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::primary);
    EXPECT_TRUE(handOverFromAnotherStart({false, std::nullopt}));
}

TEST_F(SingleInstanceTest, HandOverWithNobodyRunningFailsInTime)
{
    SingleInstance later(socketPath());
    QElapsedTimer took;
    took.start();
    // With nothing listening, a 300 ms timeout must give false well within the 2 s bound checked
    // below.
    EXPECT_FALSE(later.handOver({true, std::nullopt}, 300));
    EXPECT_LT(took.elapsed(), 2000);
}

TEST_F(SingleInstanceTest, UnusableFolderMeansRunningWithoutTheSocket)
{
    SingleInstance instance(dir_.filePath(QStringLiteral("missing/folder/com.pelimo.mac.instance")));
    EXPECT_EQ(instance.claim(), SingleInstance::Claim::unavailable);
    EXPECT_FALSE(instance.isPrimary());
}

TEST_F(SingleInstanceTest, ClaimIsFreeAgainOnceTheFirstIsGone)
{
    {
        SingleInstance first(socketPath());
        ASSERT_EQ(first.claim(), SingleInstance::Claim::primary);
    }
    SingleInstance next(socketPath());
    EXPECT_EQ(next.claim(), SingleInstance::Claim::primary);
}

} // namespace
