#include "app/console/OperatorPoller.h"
#include "tests/app/console/ConsoleFixture.h"

#include <QSignalSpy>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using testing::ConsoleFixture;
using testing::waitFor;

class OperatorPollerTest : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        session = service.openSession(account.id);
        poller = std::make_unique<OperatorPoller>(api, [this] { return session; }, &pool);
        poller->setOnCounts([this](const auto& channels, std::int64_t total) {
            counts.push_back(channels);
            totals.push_back(total);
        });
        poller->setOnAlerts([this](const auto& channels) {
            std::vector<std::string> ids;
            for (const auto& channel : channels)
                ids.push_back(channel.applicationId);
            alerts.push_back(ids);
        });
    }

    void poll() { wait(poller->pollOnce()); }

    std::optional<std::string> session;
    std::unique_ptr<OperatorPoller> poller;
    std::vector<std::vector<OperatorUnseenChannel>> counts;
    std::vector<std::int64_t> totals;
    std::vector<std::vector<std::string>> alerts;
};

TEST_F(OperatorPollerTest, PrimesThenAlertsOnlyForRises)
{
    askAndAnswer(classroom);
    poll();
    // Replies already waiting raise nothing.
    ASSERT_EQ(counts.size(), 1u);
    EXPECT_EQ(totals.back(), 1);
    EXPECT_TRUE(alerts.empty());
    EXPECT_TRUE(poller->primed());

    askAndAnswer(club);
    poll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back(), std::vector<std::string>{club.id});
    EXPECT_EQ(totals.back(), 2);

    // Unchanged counts still report, without an alert.
    poll();
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(OperatorPollerTest, TheViewedChannelIsKnownButNotAlertedWhileTheWindowIsActive)
{
    poll();
    poller->setViewingChannel(classroom.id);
    askAndAnswer(classroom);
    askAndAnswer(club);
    poll();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.back(), std::vector<std::string>{club.id});
    // Leaving the window does not alert for what was already counted.
    poller->setWindowVisible(false);
    poll();
    EXPECT_EQ(alerts.size(), 1u);
    askAndAnswer(classroom);
    poll();
    EXPECT_EQ(alerts.back(), std::vector<std::string>{classroom.id});
}

TEST_F(OperatorPollerTest, AFailedPollKeepsTheState)
{
    askAndAnswer(classroom);
    poll();
    service.failNext("GET", "/v1/console/unseen-replies", 1, standin::Response::error(500, "boom", "x"));
    askAndAnswer(club);
    poll();
    EXPECT_EQ(counts.size(), 1u);
    poll();
    EXPECT_EQ(alerts.back(), std::vector<std::string>{club.id});
}

TEST_F(OperatorPollerTest, WithoutASessionItForgetsOnceAndPrimesAgain)
{
    askAndAnswer(classroom);
    poll();
    session.reset();
    poll();
    poll();
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_TRUE(counts.back().empty());
    EXPECT_EQ(totals.back(), 0);
    EXPECT_FALSE(poller->primed());
    session = service.openSession(account.id);
    askAndAnswer(club);
    poll();
    EXPECT_TRUE(alerts.empty());
}

// An answer on its way across a stop and start (or a log-out and another log-in) belongs to the
// earlier session: it must not write counts nor prime the poller for the new one.
TEST_F(OperatorPollerTest, AnAnswerFromBeforeAStopIsDropped)
{
    askAndAnswer(classroom);
    service.delayNext("GET", "/v1/console/unseen-replies", 1, 500ms);
    QSignalSpy finished(poller.get(), &OperatorPoller::pollFinished);
    poller->start();
    QThread::msleep(50);
    poller->stop();
    session.reset();
    ASSERT_TRUE(waitFor([&] { return finished.count() >= 1; }));
    EXPECT_TRUE(counts.empty());
    EXPECT_FALSE(poller->primed());
    EXPECT_TRUE(poller->previous().empty());
}

// Activations and acknowledgements while a poll is on its way fold into one more poll, never a
// second request at the same time.
TEST_F(OperatorPollerTest, PollsAskedForDuringOneAreFoldedIntoOne)
{
    poll();
    service.clearRequests();
    service.delayNext("GET", "/v1/console/unseen-replies", 1, 300ms);
    QSignalSpy finished(poller.get(), &OperatorPoller::pollFinished);
    auto first = poller->pollOnce();
    auto second = poller->pollOnce();
    auto third = poller->pollOnce();
    wait(std::move(second));
    wait(std::move(third));
    wait(std::move(first));
    EXPECT_EQ(service.requestsTo("GET", "/v1/console/unseen-replies").size(), 1u);
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }, 3000));
    EXPECT_EQ(service.requestsTo("GET", "/v1/console/unseen-replies").size(), 2u);
    QTest::qWait(1200);
    EXPECT_EQ(service.requestsTo("GET", "/v1/console/unseen-replies").size(), 2u);
}

TEST_F(OperatorPollerTest, StartTwiceRunsOneLoop)
{
    poller->setInterval(200ms);
    poller->start();
    poller->start();
    QTest::qWait(700);
    poller->stop();
    const auto polls = service.requestsTo("GET", "/v1/console/unseen-replies").size();
    EXPECT_GE(polls, 3u);
    EXPECT_LE(polls, 5u);
}

} // namespace
} // namespace pelimo
