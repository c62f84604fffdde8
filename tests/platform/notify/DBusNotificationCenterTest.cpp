// The desktop notification layer against a notification server of our own on a private session
// bus (the test runs inside dbus-run-session).
#include "core/notify/UNNotifier.h"
#include "platform/notify/DBusNotificationCenter.h"
#include "platform/notify/LauncherBadge.h"
#include "tests/core/notify/TestTime.h"
#include "tests/platform/notify/BusListener.h"
#include "tests/platform/notify/FakeNotificationServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

// Static locals build one QCoreApplication for the whole test process on the first call; argc and
// argv are static because Qt keeps referring to them for as long as the application lives.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "platform_notify_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// D-Bus replies and signals reach the centre and the fake server only while an event loop runs;
// the timer is tied to the loop, so it ends the loop after the given time.
void spin(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// The condition is checked again after each 5 ms spin; false comes back only when the condition
// still fails after the deadline (3 s by default) has passed.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 3s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        spin(5ms);
    }
    return true;
}

InboxItem message(const std::string& id, std::optional<std::string> title, std::string body,
    Priority priority = Priority::normal)
{
    InboxItem item;
    item.messageId = id;
    item.title = std::move(title);
    item.body = std::move(body);
    item.priority = priority;
    // The application's name becomes the summary when a message has no title, and "app-1" comes
    // back as appId in the user info.
    item.application = AppRef{"app-1", "우리 반", std::nullopt};
    return item;
}

std::vector<std::string> identifiersOf(const std::vector<DeliveredNotification>& delivered)
{
    std::vector<std::string> ids;
    for (const auto& d : delivered)
        ids.push_back(d.request.identifier);
    return ids;
}

// Without "body-markup" the centre sends title and body as they are; with it, they must be
// escaped.
const QStringList plainServer = {"body", "actions"};
const QStringList markupServer = {"body", "body-markup", "actions"};

class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override { ensureApplication(); }

    // A server with these capabilities, then the centre and a notifier over it.
    void startWith(const QStringList& capabilities)
    {
        server = std::make_unique<FakeNotificationServer>(capabilities);
        ASSERT_TRUE(server->start());
        makeCentre();
    }
    // The clock reads the fixture's `now`, so a test moves time by assigning `now` and then
    // calling checkReminders.
    void makeCentre(std::size_t deliveredLimit = 1000)
    {
        DesktopNotificationOptions options;
        options.deliveredLimit = deliveredLimit;
        options.clock = [this] { return now; };
        centre = std::make_unique<DBusNotificationCenter>(QDBusConnection::sessionBus(), options);
        notifier = std::make_unique<UNNotifier>(*centre, TriggerCalendar::gregorian("Asia/Seoul"));
    }
    // The server's id for a shown request, once the server has answered.
    uint serverIdOf(size_t notifyIndex)
    {
        // Gives 0 when the server has not received that many Notify calls in time; EXPECT_TRUE
        // records the failure without ending the test.
        EXPECT_TRUE(waitFor([&] { return server->notified.size() > notifyIndex; }));
        return server->notified.size() > notifyIndex ? server->notified[notifyIndex].assignedId : 0;
    }

    Timestamp now = seoul(2026, 3, 9, 6, 0);
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DBusNotificationCenter> centre;
    std::unique_ptr<UNNotifier> notifier;
};

// No server is started, so the centre sees no service; even the reminder is not kept as pending.
TEST_F(DesktopNotifications, WithoutAServerEverythingIsQuietAndUnsupported)
{
    makeCentre();
    EXPECT_FALSE(centre->serviceAvailable());
    EXPECT_EQ(notifier->authorizationStatus(), NotifAuthStatus::unsupported);
    notifier->notify(message("m-1", "t", "b"));
    notifier->scheduleDDayReminder("dday-A-L0", "A", "t", "b", 1, seoul(2026, 3, 9, 7, 0));
    EXPECT_TRUE(centre->deliveredNotifications().empty());
    EXPECT_TRUE(centre->pendingRequests().empty());
}

TEST_F(DesktopNotifications, MessageNotification)
{
    startWith(plainServer);
    EXPECT_EQ(notifier->authorizationStatus(), NotifAuthStatus::authorized);

    // With no title, the summary falls back to the application's name; a normal priority adds
    // neither an urgency nor a sound hint.
    notifier->notify(message("m-1", std::nullopt, "본문"));
    notifier->notify(message("m-2", "급한 공지", "지금", Priority::high));
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 2; }));

    const auto& normal = server->notified[0];
    EXPECT_EQ(normal.appName, "Pelimo");
    EXPECT_EQ(normal.summary, "우리 반");
    EXPECT_EQ(normal.body, "본문");
    EXPECT_TRUE(normal.actions.contains("default"));
    EXPECT_EQ(normal.hints.value("desktop-entry").toString(), "pelimo");
    EXPECT_FALSE(normal.hints.contains("urgency"));
    EXPECT_FALSE(normal.hints.contains("sound-name"));

    const auto& urgent = server->notified[1];
    EXPECT_EQ(urgent.summary, "급한 공지");
    ASSERT_TRUE(urgent.hints.contains("urgency"));
    EXPECT_EQ(urgent.hints.value("urgency").value<uchar>(), 2); // critical

    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), (std::vector<std::string>{"m-1", "m-2"}));
    EXPECT_EQ(centre->deliveredNotifications()[0].request.content.userInfo,
        (UserInfo{{"messageId", "m-1"}, {"appId", "app-1"}}));
}

// Finding the sender's icon reads the icon themes: not while the application starts, once with
// the first notification.
TEST_F(DesktopNotifications, TheSendersIconIsFoundWithTheFirstNotificationOnly)
{
    server = std::make_unique<FakeNotificationServer>(plainServer);
    ASSERT_TRUE(server->start());
    int asked = 0;
    DesktopNotificationOptions options;
    options.clock = [this] { return now; };
    // The lambda counts its calls: none while the centre is built and its authorization is read,
    // one for two notifications, so the icon name is kept after the first lookup.
    options.appIcon = [&asked] {
        ++asked;
        return QStringLiteral("com.pelimo.mac");
    };
    centre = std::make_unique<DBusNotificationCenter>(QDBusConnection::sessionBus(), options);
    notifier = std::make_unique<UNNotifier>(*centre, TriggerCalendar::gregorian("Asia/Seoul"));
    EXPECT_EQ(notifier->authorizationStatus(), NotifAuthStatus::authorized);
    EXPECT_EQ(asked, 0);

    notifier->notify(message("m-1", "첫째", "본문"));
    notifier->notify(message("m-2", "둘째", "본문"));
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 2; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(server->notified[0].appIcon, QStringLiteral("com.pelimo.mac"));
    EXPECT_EQ(server->notified[1].appIcon, QStringLiteral("com.pelimo.mac"));
}

TEST_F(DesktopNotifications, TitleAndBodyAreEscapedOnlyWhereTheServerReadsMarkup)
{
    struct Case {
        const char* name;
        QStringList capabilities;
        QString expectedSummary;
        QString expectedBody;
    };
    const Case cases[] = {
        {"markup server", markupServer, "&lt;b&gt;제목&lt;img src=\"file:///etc/passwd\"&gt; &amp; co",
         "&lt;b&gt;A &amp; B&lt;/b&gt; &amp;amp;"},
        {"plain server", plainServer, "<b>제목<img src=\"file:///etc/passwd\"> & co", "<b>A & B</b> &amp;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startWith(c.capabilities);
        notifier->notify(message("m-1", "<b>제목<img src=\"file:///etc/passwd\"> & co", "<b>A & B</b> &amp;"));
        ASSERT_TRUE(waitFor([&] { return server->notified.size() == 1; }));
        EXPECT_EQ(server->notified[0].body, c.expectedBody);
        EXPECT_EQ(server->notified[0].summary, c.expectedSummary);
        // The server must be gone before the next startWith, because the new server would open the
        // same "fake-server" connection that the old server's destructor then closes.
        centre.reset();
        server.reset();
    }
}

// An override would show "사진gnp.exe" as "사진exe.png"; a NUL would end the summary.
TEST_F(DesktopNotifications, DirectionOverridesAndControlsAreTakenOutOfTitleAndBody)
{
    const std::string rlo = "\xE2\x80\xAE";
    startWith(plainServer);
    // The summary keeps the text on both sides of the override character and the NUL, but not
    // those two characters themselves.
    notifier->notify(message("m-1", "사진" + rlo + "gnp.exe" + std::string(1, '\0') + " 안내",
                             "첨부 " + rlo + "fdp.scr\x07\x1B 끝\n둘째 줄"));
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 1; }));
    EXPECT_EQ(server->notified[0].summary, QStringLiteral("사진gnp.exe 안내"));
    // The two control bytes after "fdp.scr" are removed, while the newline between the lines is
    // kept.
    EXPECT_EQ(server->notified[0].body, QStringLiteral("첨부 fdp.scr 끝\n둘째 줄"));
}

// The notifier checks the record before the server has even answered the first post.
TEST_F(DesktopNotifications, MessageShownOnceEvenWhenAnnouncedTwiceAtOnce)
{
    startWith(plainServer);
    notifier->notify(message("m-1", "t", "b"));
    notifier->notify(message("m-1", "t", "b"));
    // The two posts share messageId "m-1"; after 200 ms, one Notify call still means the second
    // one was refused by the record, not by the server.
    spin(200ms);
    EXPECT_EQ(server->notified.size(), 1u);
}

TEST_F(DesktopNotifications, DeliveredRecordFollowsTheServer)
{
    startWith(plainServer);
    notifier->notify(message("m-1", "t", "b"));
    notifier->notify(message("m-2", "t", "b"));
    const uint first = serverIdOf(0);
    const uint second = serverIdOf(1);

    // Withdrawn by us: closed on the server and forgotten.
    spin(50ms);
    notifier->removeRequests({"m-1"});
    ASSERT_TRUE(waitFor([&] { return !server->closed.empty(); }));
    EXPECT_EQ(server->closed, std::vector<uint>{first});
    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), std::vector<std::string>{"m-2"});

    // Dismissed by the user: forgotten, so the same message could be announced again.
    server->dismiss(second);
    ASSERT_TRUE(waitFor([&] { return centre->deliveredNotifications().empty(); }));
}

TEST_F(DesktopNotifications, RecordOfShownNotificationsIsBounded)
{
    server = std::make_unique<FakeNotificationServer>(plainServer);
    ASSERT_TRUE(server->start());
    // With a limit of 2, posting m-1, m-2 and m-3 drops m-1; the record is checked right away, so
    // it changes when a post is made, not when the server answers.
    makeCentre(2);
    for (const char* id : {"m-1", "m-2", "m-3"})
        notifier->notify(message(id, "t", "b"));
    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), (std::vector<std::string>{"m-2", "m-3"}));
}

TEST_F(DesktopNotifications, WithdrawnBeforeTheServerAnsweredIsTakenDownAgain)
{
    startWith(plainServer);
    // Withdrawn while the centre still waits for the server's capabilities: never sent.
    notifier->notify(message("m-0", "early", "b"));
    notifier->removeRequests({"m-0"});
    notifier->notify(message("m-1", "kept", "b"));
    // Index 0 is "kept" only if m-0 was never sent.
    serverIdOf(0);
    EXPECT_EQ(server->notified[0].summary, "kept");

    // Withdrawn after the Notify call went out but before its answer: closed once the id is known.
    notifier->notify(message("m-2", "late", "b"));
    notifier->removeRequests({"m-2"});
    // The server did receive m-2 as Notify call 1; the centre closes it once the returned id
    // arrives and keeps only m-1 in the record.
    const uint id = serverIdOf(1);
    ASSERT_TRUE(waitFor([&] { return !server->closed.empty(); }));
    EXPECT_EQ(server->closed, std::vector<uint>{id});
    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), std::vector<std::string>{"m-1"});
}

TEST_F(DesktopNotifications, SameIdentifierReplacesTheShownNotification)
{
    startWith(plainServer);
    NotificationRequest alert;
    alert.identifier = "oprep-ch1";
    alert.content.title = "내 채널";
    alert.content.body = "새 응답 1건";
    alert.content.userInfo = {{"opChannelId", "ch1"}, {"opMessageId", "msg1"}};
    // Calling the centre directly, without the notifier, sends the request as it is; the second
    // add with the same identifier is sent with replacesId set to the first id.
    centre->add(alert);
    const uint first = serverIdOf(0);
    spin(50ms);

    alert.content.body = "새 응답 2건";
    centre->add(alert);
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 2; }));
    EXPECT_EQ(server->notified[1].replacesId, first);
    ASSERT_EQ(centre->deliveredNotifications().size(), 1u);
    // The record still holds a single entry for the identifier, now with the newer body.
    EXPECT_EQ(centre->deliveredNotifications()[0].request.content.body, "새 응답 2건");
}

TEST_F(DesktopNotifications, ClickHandsTheUserInfoToTheHandler)
{
    startWith(plainServer);
    std::vector<std::pair<std::string, UserInfo>> clicks;
    centre->setActivationHandler(
        [&](const std::string& identifier, const UserInfo& info) { clicks.emplace_back(identifier, info); });

    notifier->notify(message("m-1", "t", "b"));
    const uint id = serverIdOf(0);
    spin(50ms);

    server->click(id);
    ASSERT_TRUE(waitFor([&] { return clicks.size() == 1; }));
    EXPECT_EQ(clicks[0].first, "m-1");
    EXPECT_EQ(clicks[0].second, (UserInfo{{"messageId", "m-1"}, {"appId", "app-1"}}));

    // Another action, or a notification that is not ours, opens nothing.
    Q_EMIT server->ActionInvoked(id, "reply");
    server->click(id + 100);
    spin(200ms);
    EXPECT_EQ(clicks.size(), 1u);
}

// Only the owner of the notification service name may report clicks.
TEST_F(DesktopNotifications, ClicksFromOtherPeersAreIgnored)
{
    startWith(plainServer);
    int clicks = 0;
    centre->setActivationHandler([&](const std::string&, const UserInfo&) { ++clicks; });
    notifier->notify(message("m-1", "t", "b"));
    const uint id = serverIdOf(0);
    spin(50ms);

    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "impostor");
    {
        // The impostor sends ActionInvoked from the same object path and interface, but over its
        // own connection, so the sender is not the owner of the service name.
        ImpostorServer impostor(other);
        impostor.click(id);
        spin(300ms);
    }
    // The impostor is destroyed inside the block before its connection is closed.
    QDBusConnection::disconnectFromBus("impostor");
    EXPECT_EQ(clicks, 0);

    server->click(id);
    EXPECT_TRUE(waitFor([&] { return clicks == 1; }));
}

TEST_F(DesktopNotifications, OneShotReminderFiresAtItsMinute)
{
    startWith(plainServer);
    std::vector<std::int64_t> badges;
    centre->setBadgeHandler([&](std::int64_t badge) { badges.push_back(badge); });

    // The reminder is due at 07:00:30 with badge 4; the checks below show that it fires at 07:00,
    // once its minute has begun.
    notifier->scheduleDDayReminder("dday-A-L0", "A", "펠 디데이", "오늘입니다", 4, seoul(2026, 3, 9, 7, 0, 30));
    ASSERT_EQ(centre->pendingRequests().size(), 1u);
    EXPECT_EQ(centre->pendingRequests()[0].identifier, "dday-A-L0");

    now = seoul(2026, 3, 9, 6, 59, 59);
    centre->checkReminders();
    spin(100ms);
    EXPECT_TRUE(server->notified.empty());

    now = seoul(2026, 3, 9, 7, 0);
    centre->checkReminders();
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 1; }));
    EXPECT_EQ(server->notified[0].summary, "펠 디데이");
    // Reminders carry a sound-name hint, which the message notifications above do not.
    EXPECT_EQ(server->notified[0].hints.value("sound-name").toString(), "message-new-instant");
    // Firing the reminder also passes its badge number, 4, to the badge handler.
    EXPECT_EQ(badges, std::vector<std::int64_t>{4});
    EXPECT_TRUE(centre->pendingRequests().empty());
    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), std::vector<std::string>{"dday-A-L0"});

    // A one-shot reminder has left the pending list, so a later check sends nothing.
    now = seoul(2026, 3, 10, 7, 0);
    centre->checkReminders();
    spin(100ms);
    EXPECT_EQ(server->notified.size(), 1u);
}

TEST_F(DesktopNotifications, RepeatingReminderAcrossSuspendAndClockChange)
{
    startWith(plainServer);
    notifier->scheduleRepeatingReminder("dday-B-L0", "B", "펠 디데이", "오늘입니다", 0, {.hour = 7, .minute = 0},
        TriggerCalendar::gregorian("Asia/Seoul"));

    // Asleep from Monday 06:00 to Thursday noon: one notification on waking, not three.
    now = seoul(2026, 3, 12, 12, 0);
    centre->checkReminders();
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 1; }));
    spin(100ms);
    EXPECT_EQ(server->notified.size(), 1u);
    // A repeating reminder stays pending after it fires.
    ASSERT_EQ(centre->pendingRequests().size(), 1u);

    // The clock is set back to Thursday 06:00: Thursday 07:00 lies ahead again.
    now = seoul(2026, 3, 12, 6, 0);
    centre->checkReminders();
    now = seoul(2026, 3, 12, 7, 0);
    centre->checkReminders();
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 2; }));
    // The same identifier: the earlier one is replaced, not stacked.
    EXPECT_EQ(server->notified[1].replacesId, server->notified[0].assignedId);
}

TEST_F(DesktopNotifications, RemovedRemindersNeverFire)
{
    startWith(plainServer);
    notifier->scheduleTodoReminder("todo-1", "T1", "할 일", "마감", 0, seoul(2026, 3, 9, 7, 0));
    notifier->scheduleTodoReminder("todo-2", "T2", "할 일", "마감", 0, seoul(2026, 3, 9, 8, 0));
    notifier->removeRequests({"todo-1"});
    EXPECT_EQ(centre->pendingRequests().size(), 1u);

    now = seoul(2026, 3, 9, 9, 0);
    centre->checkReminders();
    ASSERT_TRUE(waitFor([&] { return server->notified.size() == 1; }));
    spin(100ms);
    EXPECT_EQ(server->notified.size(), 1u);
    EXPECT_EQ(identifiersOf(centre->deliveredNotifications()), std::vector<std::string>{"todo-2"});
}

TEST_F(DesktopNotifications, ServerLeavingAndReturning)
{
    startWith(plainServer);
    notifier->notify(message("m-1", "t", "b"));
    serverIdOf(0);

    server->stop();
    // When the server gives up the name, the centre reports the service as gone, the notifier as
    // unsupported, and clears its record.
    ASSERT_TRUE(waitFor([&] { return !centre->serviceAvailable(); }));
    EXPECT_EQ(notifier->authorizationStatus(), NotifAuthStatus::unsupported);
    EXPECT_TRUE(centre->deliveredNotifications().empty());

    ASSERT_TRUE(server->start());
    ASSERT_TRUE(waitFor([&] { return centre->serviceAvailable(); }));
    // Because the record was cleared, the same messageId "m-1" is posted again after the server
    // returns.
    notifier->notify(message("m-1", "t", "b"));
    EXPECT_TRUE(waitFor([&] { return server->notified.size() == 2; }));
}

TEST(LauncherBadgeSignal, CarriesTheCountAndItsVisibility)
{
    ensureApplication();
    BusListener listener;
    // The listener uses its own connection, so the badge's Update signal goes through the bus
    // daemon before it reaches the listener.
    QDBusConnection listening = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "launcher-listener");
    ASSERT_TRUE(listening.connect(QString(), "/com/pelimo/mac/LauncherEntry", "com.canonical.Unity.LauncherEntry",
        "Update", &listener, SLOT(onLauncherUpdate(QString, QVariantMap))));

    LauncherBadge badge("pelimo.desktop");
    badge.setCount(6);
    badge.setCount(0);
    ASSERT_TRUE(waitFor([&] { return listener.launcherUpdates.size() == 2; }));
    EXPECT_EQ(listener.launcherUpdates[0].appUri, "application://pelimo.desktop");
    EXPECT_EQ(listener.launcherUpdates[0].properties.value("count").toLongLong(), 6);
    EXPECT_TRUE(listener.launcherUpdates[0].properties.value("count-visible").toBool());
    // A count of 0 is still sent, with "count-visible" false, so the badge is hidden rather than
    // showing 0.
    EXPECT_FALSE(listener.launcherUpdates[1].properties.value("count-visible").toBool());
    QDBusConnection::disconnectFromBus("launcher-listener");
}

} // namespace
} // namespace pelimo::test
