// The desktop notification layer against a real notification server (dunst, started by
// with-dunst.sh on the test's private session bus): what it posts, replaces and closes is what
// the server shows, and the server's own signals (a click, a close by the user) reach it.
#include "platform/notify/DBusNotificationCenter.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 15s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        spin(10ms);
    }
    return true;
}

// What dunstctl answers, trimmed.
QString dunstctl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("dunstctl"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int displayed()
{
    return dunstctl({QStringLiteral("count"), QStringLiteral("displayed")}).toInt();
}

NotificationRequest request(const std::string& identifier, const std::string& body)
{
    NotificationRequest made;
    made.identifier = identifier;
    made.content.title = "우리 반";
    made.content.body = body;
    made.content.userInfo = {{"messageId", identifier}, {"appId", "app-1"}};
    return made;
}

class RealServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "platform_notify_dunst_tests";
        static char* argv[] = {name, nullptr};
        static QCoreApplication application(argc, argv);
    }

    void SetUp() override
    {
        dunstctl({QStringLiteral("close-all")});
        ASSERT_TRUE(waitFor([] { return displayed() == 0; }));
        centre = std::make_unique<DBusNotificationCenter>();
        centre->setActivationHandler(
            [this](const std::string& identifier, const UserInfo& info) { clicks.emplace_back(identifier, info); });
        ASSERT_TRUE(waitFor([&] { return centre->serviceAvailable(); }));
    }

    bool delivered(const std::string& identifier) const
    {
        for (const auto& shown : centre->deliveredNotifications()) {
            if (shown.request.identifier == identifier)
                return true;
        }
        return false;
    }

    std::unique_ptr<DBusNotificationCenter> centre;
    std::vector<std::pair<std::string, UserInfo>> clicks;
};

TEST_F(RealServer, PostsReplacesAndCloses)
{
    EXPECT_EQ(centre->authorizationStatus(), NotifAuthStatus::authorized);
    centre->add(request("m-1", "첫 알림"));
    centre->add(request("m-2", "둘째 알림"));
    ASSERT_TRUE(waitFor([] { return displayed() == 2; }));

    // The same identifier replaces what is shown instead of adding a third.
    centre->add(request("m-1", "고친 알림"));
    spin(300ms);
    EXPECT_EQ(displayed(), 2);
    ASSERT_TRUE(delivered("m-1"));

    // Withdrawn by the app: gone from the screen and from the record.
    centre->removeDeliveredNotifications({"m-1"});
    ASSERT_TRUE(waitFor([] { return displayed() == 1; }));
    EXPECT_FALSE(delivered("m-1"));
    EXPECT_TRUE(delivered("m-2"));
}

TEST_F(RealServer, TheServersClickAndCloseReachTheApp)
{
    centre->add(request("m-1", "눌러 보세요"));
    ASSERT_TRUE(waitFor([] { return displayed() == 1; }));
    ASSERT_TRUE(waitFor([&] { return delivered("m-1"); }));

    // The user clicks it: the default action carries the notification's user info back.
    dunstctl({QStringLiteral("action"), QStringLiteral("0")});
    ASSERT_TRUE(waitFor([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks[0].first, "m-1");
    EXPECT_EQ(clicks[0].second, (UserInfo{{"messageId", "m-1"}, {"appId", "app-1"}}));

    // The user closes it: the app forgets it.
    dunstctl({QStringLiteral("close-all")});
    EXPECT_TRUE(waitFor([&] { return !delivered("m-1"); }));
}

} // namespace
} // namespace pelimo::test
