/*
 * Checks that NotificationRouter::didReceive passes a clicked notification's user info to the one
 * opener its keys choose on the model, and calls the completion once. This holds also when the
 * opener is a coroutine or the model is gone. FakeModel records each call as text. click waits for
 * the completion by running the event loop for up to two seconds and returns the recorded calls.
 */
#include "app/shell/NotificationRouter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using pelimo::UserInfo;

class FakeModel : public pelimo::NotificationTargets {
public:
    void openDDay(const QString& id) override { calls << QStringLiteral("dday:") + id; }
    void openTodo(const QString& id) override { calls << QStringLiteral("todo:") + id; }
    QCoro::Task<> openOperatorResponse(const QString& channel, const QString& message) override
    {
        // The pause means the call is recorded only after the coroutine resumes. The expected
        // calls are therefore seen only if the completion waits for the awaited opener.
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await pause;
        calls << QStringLiteral("operator:%1/%2").arg(channel, message);
    }
    void openMessage(const QString& channel, const QString& message) override
    {
        calls << QStringLiteral("message:%1/%2").arg(channel, message);
    }
    void openChannel(const QString& channel) override { calls << QStringLiteral("channel:") + channel; }

    QStringList calls;
};

// Clicks the notification, waits for the completion and gives what was opened.
QStringList click(pelimo::NotificationRouter& router, FakeModel* model, const UserInfo& info, int* completions)
{
    router.didReceive(info, [completions] { ++*completions; });
    const QDeadlineTimer deadline(2000);
    // Events are run in 10 ms slices. If the deadline passes, completions stays 0 and the count
    // check fails.
    while (*completions == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return model ? model->calls : QStringList();
}

struct RouteCase {
    const char* name;
    UserInfo info;
    QStringList opened;
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, EachKeyReachesItsOpenerAndCompletionComesOnce)
{
    FakeModel model;
    pelimo::NotificationRouter router;
    router.setModel(&model);
    int completions = 0;
    EXPECT_EQ(click(router, &model, GetParam().info, &completions), GetParam().opened);
    // One more round of events, so that a second completion would show in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(completions, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Routing,
    ::testing::Values(
        RouteCase{"dday", {{"ddayId", "D"}, {"messageId", "m"}, {"appId", "a"}}, {"dday:D"}},
        RouteCase{"todo", {{"todoId", "T"}, {"opChannelId", "c"}}, {"todo:T"}},
        RouteCase{"operatorAwaited", {{"opChannelId", "c"}, {"opMessageId", "m"}}, {"operator:c/m"}},
        RouteCase{"message", {{"messageId", "m"}, {"appId", "a"}}, {"message:a/m"}},
        RouteCase{"messageWithoutChannel", {{"messageId", "m"}}, {}},
        RouteCase{"channelSummary", {{"appId", "a"}, {"newCount", "12"}}, {"channel:a"}},
        RouteCase{"empty", {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NotificationRouter, ModelGoneOpensNothingButCompletes)
{
    pelimo::NotificationRouter router;
    auto model = std::make_unique<FakeModel>();
    router.setModel(model.get());
    // The model is destroyed after being set. nullptr is passed to click so that it reads no
    // calls, and only the single completion is checked.
    model.reset();
    int completions = 0;
    click(router, nullptr, {{"ddayId", "D"}}, &completions);
    EXPECT_EQ(completions, 1);
}

TEST(NotificationRouter, PresentsEveryNotificationAsBannerWithSoundAndBadge)
{
    EXPECT_EQ(static_cast<int>(pelimo::NotificationRouter::presentationOptions()), 19);
}

} // namespace
