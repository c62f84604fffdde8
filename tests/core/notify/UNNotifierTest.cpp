#include "core/notify/UNNotifier.h"
#include "tests/core/notify/TestTime.h"
#include "tests/support/QuietCenter.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelimo::test {
namespace {

using testing::QuietCenter;

// Records what the notifier asks of the desktop.
class RecordingCenter final : public QuietCenter {
public:
    // Tests turn this off to make the service unavailable.
    bool available = true;
    std::vector<NotificationRequest> added;
    std::vector<DeliveredNotification> delivered;
    // There is one entry per removal call, holding that call's id list, so tests can count calls
    // as well as check ids.
    std::vector<std::vector<std::string>> removedPending;
    std::vector<std::vector<std::string>> removedDelivered;
    int authorizationRequests = 0;

    bool serviceAvailable() const override { return available; }
    void requestAuthorization() override { ++authorizationRequests; }
    void add(const NotificationRequest& request) override { added.push_back(request); }
    std::vector<DeliveredNotification> deliveredNotifications() const override { return delivered; }
    void removePendingRequests(const std::vector<std::string>& ids) override { removedPending.push_back(ids); }
    void removeDeliveredNotifications(const std::vector<std::string>& ids) override { removedDelivered.push_back(ids); }
};

// The id is always m-1 and the app is always app-7; the body contains markup characters so the
// test can check they pass through unchanged.
InboxItem message(std::optional<std::string> title, Priority priority = Priority::normal)
{
    InboxItem item;
    item.messageId = "m-1";
    item.title = std::move(title);
    item.body = "본문 <b>&</b>";
    item.priority = priority;
    item.application = AppRef{"app-7", "우리 반", std::nullopt};
    return item;
}

// Only the userInfo is filled in, since that is what the duplicate checks compare.
DeliveredNotification shown(UserInfo info)
{
    DeliveredNotification delivered;
    delivered.request.identifier = "x";
    delivered.request.content.userInfo = std::move(info);
    return delivered;
}

class Notifying : public ::testing::Test {
protected:
    RecordingCenter center;
    // center is declared first, so it is constructed before notifier is given it.
    UNNotifier notifier{center, TriggerCalendar::gregorian("Asia/Seoul")};
};

TEST_F(Notifying, MessageRequest)
{
    struct Case {
        const char* name;
        std::optional<std::string> title;
        std::string expectedTitle;
    };
    // A missing title and an empty title both fall back to the application name.
    for (const Case& c : {Case{"titled", "공지", "공지"}, Case{"no title", std::nullopt, "우리 반"},
             Case{"empty title", "", "우리 반"}}) {
        SCOPED_TRACE(c.name);
        center.added.clear();
        notifier.notify(message(c.title));
        ASSERT_EQ(center.added.size(), 1u);
        const NotificationRequest& request = center.added.front();
        EXPECT_EQ(request.identifier, "m-1");
        EXPECT_EQ(request.content.title, c.expectedTitle);
        EXPECT_EQ(request.content.body, "본문 <b>&</b>"); // escaping is the desktop layer's business
        // userInfo carries the message and app ids; the request plays no sound, shows no badge and
        // has no trigger, so it is shown at once.
        EXPECT_EQ(request.content.userInfo, (UserInfo{{"messageId", "m-1"}, {"appId", "app-7"}}));
        EXPECT_FALSE(request.content.playsDefaultSound);
        EXPECT_EQ(request.content.badge, std::nullopt);
        EXPECT_EQ(request.trigger, std::nullopt);
    }
}

TEST_F(Notifying, HighPriorityIsTimeSensitive)
{
    notifier.notify(message("a", Priority::high));
    notifier.notify(message("b", Priority::normal));
    ASSERT_EQ(center.added.size(), 2u);
    // High priority maps to timeSensitive, and normal priority to standard.
    EXPECT_EQ(center.added[0].content.interruptionLevel, InterruptionLevel::timeSensitive);
    EXPECT_EQ(center.added[1].content.interruptionLevel, InterruptionLevel::standard);
}

TEST_F(Notifying, MessageAlreadyShownIsNotPostedAgain)
{
    struct Case {
        const char* name;
        UserInfo shownInfo;
        bool posts;
    };
    // A shown notification counts as the same message if either messageId or message_id holds the
    // id; the same id under another key, such as ddayId, does not count.
    const Case cases[] = {
        {"same id under messageId", {{"messageId", "m-1"}}, false},
        {"same id under message_id", {{"message_id", "m-1"}}, false},
        {"message_id differs but messageId matches", {{"message_id", "other"}, {"messageId", "m-1"}}, false},
        {"another message", {{"messageId", "m-2"}}, true},
        {"a reminder", {{"ddayId", "m-1"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center.added.clear();
        center.delivered = {shown(c.shownInfo)};
        notifier.notify(message("t"));
        EXPECT_EQ(center.added.size(), c.posts ? 1u : 0u);
    }
}

TEST_F(Notifying, AChannelSummaryCountsWhatItsShownPredecessorCounted)
{
    const AppRef channel{"app-7", "우리 반", std::nullopt};
    notifier.notifyChannelSummary(channel, 995);
    ASSERT_EQ(center.added.size(), 1u);
    // A copy is kept so it can be offered back as delivered.
    NotificationRequest first = center.added.back();
    EXPECT_EQ(first.content.title, "우리 반: 새 메시지 995건");
    EXPECT_EQ(first.content.userInfo, (UserInfo{{"appId", "app-7"}, {"newCount", "995"}})); // a click opens the channel
    EXPECT_EQ(first.trigger, std::nullopt);

    // Still on screen at the next burst: one summary of both, in its place.
    center.delivered = {DeliveredNotification{first, {}}};
    // While the earlier summary is on screen, the new count is added to its 995, giving 1000, and
    // the earlier identifier is reused so the new summary takes its place.
    notifier.notifyChannelSummary(channel, 5);
    ASSERT_EQ(center.added.size(), 2u);
    EXPECT_EQ(center.added.back().identifier, first.identifier);
    EXPECT_EQ(center.added.back().content.title, "우리 반: 새 메시지 1000건");

    // Closed meanwhile, or another channel's: counted afresh.
    center.delivered = {DeliveredNotification{first, {}}};
    // A summary on screen for another channel is not combined: this one gets a new identifier and
    // counts only its own 2.
    notifier.notifyChannelSummary(AppRef{"app-8", "동아리", std::nullopt}, 2);
    EXPECT_EQ(center.added.back().content.title, "동아리: 새 메시지 2건");
    EXPECT_NE(center.added.back().identifier, first.identifier);
    center.delivered.clear();
    // With nothing on screen, the count starts over at 3.
    notifier.notifyChannelSummary(channel, 3);
    EXPECT_EQ(center.added.back().content.title, "우리 반: 새 메시지 3건");

    // A count of zero posts nothing, so four requests remain.
    notifier.notifyChannelSummary(channel, 0);
    EXPECT_EQ(center.added.size(), 4u);
}

TEST_F(Notifying, OneShotRemindersMatchTheirMinuteInTheCurrentCalendar)
{
    notifier.scheduleDDayReminder("dday-A-L0", "A", "펠 디데이", "오늘입니다", 3, seoul(2026, 3, 10, 9, 30, 45));
    notifier.scheduleTodoReminder("todo-B", "B", "할 일", "마감", 0, seoul(2026, 3, 10, 9, 30, 45));
    ASSERT_EQ(center.added.size(), 2u);

    const NotificationRequest& dday = center.added[0];
    EXPECT_EQ(dday.identifier, "dday-A-L0");
    EXPECT_EQ(dday.content.userInfo, (UserInfo{{"ddayId", "A"}, {"reminderId", "dday-A-L0"}}));
    EXPECT_TRUE(dday.content.playsDefaultSound);
    ASSERT_TRUE(dday.trigger);
    EXPECT_FALSE(dday.trigger->repeats);
    EXPECT_EQ(dday.trigger->calendar, TriggerCalendar::gregorian("Asia/Seoul"));
    EXPECT_EQ(dday.trigger->components, (DateComponents{.era = 1, .year = 2026, .month = 3, .isLeapMonth = false,
                                            .day = 10, .hour = 9, .minute = 30}));

    EXPECT_EQ(center.added[1].content.userInfo, (UserInfo{{"todoId", "B"}, {"reminderId", "todo-B"}}));
}

TEST_F(Notifying, ReminderBadgeOnlyWhenPositive)
{
    for (std::int64_t badge : {std::int64_t(-2), std::int64_t(0), std::int64_t(1), std::int64_t(3)}) {
        center.added.clear();
        notifier.scheduleDDayReminder("d", "A", "t", "b", badge, seoul(2026, 3, 10, 9, 30));
        ASSERT_EQ(center.added.size(), 1u);
        // The badge is kept only when it is at least 1; 0 and -2 give nullopt.
        EXPECT_EQ(center.added[0].content.badge, badge >= 1 ? std::optional(badge) : std::nullopt) << badge;
    }
}

TEST_F(Notifying, RepeatingReminderKeepsItsComponentsAndCalendar)
{
    const DateComponents weekly{.weekday = 2, .hour = 7, .minute = 0};
    const TriggerCalendar chinese{"chinese", "Asia/Seoul"};
    // A repeating reminder keeps the components and calendar it is given, with repeats true, even
    // when that calendar differs from the notifier's own.
    notifier.scheduleRepeatingReminder("dday-C-L0", "C", "펠 디데이", "오늘입니다", 5, weekly, chinese);
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].trigger, (CalendarTrigger{weekly, chinese, true}));
    EXPECT_EQ(center.added[0].content.badge, 5);
    EXPECT_EQ(center.added[0].content.userInfo, (UserInfo{{"ddayId", "C"}, {"reminderId", "dday-C-L0"}}));
}

TEST_F(Notifying, RemoveRequestsWithdrawsPendingAndDelivered)
{
    // The same id list goes to both the pending removal and the delivered removal.
    notifier.removeRequests({"a", "b"});
    EXPECT_EQ(center.removedPending, (std::vector<std::vector<std::string>>{{"a", "b"}}));
    EXPECT_EQ(center.removedDelivered, (std::vector<std::vector<std::string>>{{"a", "b"}}));

    // An empty list makes no call to the center.
    notifier.removeRequests({});
    EXPECT_EQ(center.removedPending.size(), 1u);
}

TEST_F(Notifying, WithoutANotificationServiceNothingHappens)
{
    // With no service, every call below is dropped, including the authorization request, and the
    // status reports unsupported.
    center.available = false;
    notifier.requestAuthorization();
    notifier.notify(message("t"));
    notifier.notifyChannelSummary(AppRef{"app-7", "우리 반", std::nullopt}, 3);
    notifier.scheduleDDayReminder("d", "A", "t", "b", 1, seoul(2026, 3, 10, 9, 30));
    notifier.scheduleTodoReminder("t", "B", "t", "b", 1, seoul(2026, 3, 10, 9, 30));
    notifier.scheduleRepeatingReminder("r", "C", "t", "b", 1, {.hour = 7}, TriggerCalendar::gregorian("UTC"));
    notifier.removeRequests({"d"});
    EXPECT_EQ(notifier.authorizationStatus(), NotifAuthStatus::unsupported);
    EXPECT_TRUE(center.added.empty());
    EXPECT_TRUE(center.removedPending.empty());
    EXPECT_TRUE(center.removedDelivered.empty());
    EXPECT_EQ(center.authorizationRequests, 0);

    // The status follows availability each time it is read, so turning the service back on shows
    // authorized.
    center.available = true;
    EXPECT_EQ(notifier.authorizationStatus(), NotifAuthStatus::authorized);
}

} // namespace
} // namespace pelimo::test
