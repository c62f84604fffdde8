/*
 * Checks OperatorAlert, which decides which channels an operator gets a local notification for
 * after a poll of unseen replies, tallies unseen counts by message and by channel, and builds the
 * notification request. The channel helper fills a channel's id, unseen count and latest message
 * id. The ids helper lists channel ids in result order so whole alert lists can be compared.
 */
#include "core/console/OperatorAlert.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

OperatorUnseenChannel channel(std::string id, std::int64_t count, std::string latest = "m")
{
    OperatorUnseenChannel c;
    c.applicationId = std::move(id);
    c.count = count;
    c.latestMessageId = std::move(latest);
    return c;
}

std::vector<std::string> ids(const std::vector<OperatorUnseenChannel>& channels)
{
    std::vector<std::string> out;
    for (const auto& c : channels)
        out.push_back(c.applicationId);
    return out;
}

TEST(OperatorAlert, NewAlertsTable)
{
    struct Case {
        const char* name;
        bool primed;
        std::map<std::string, std::int64_t> previous;
        std::vector<OperatorUnseenChannel> channels;
        std::vector<std::string> expected;
    };
    // Nothing alerts until primed. Once primed, a channel alerts when its count rises above the
    // previous one, and a channel not seen before counts from 0. A fall does not alert but becomes
    // the base for the next rise: 2 to 4 alerts. Results keep the service's order.
    const std::vector<Case> cases = {
        {"unprimed never alerts", false, {}, {channel("a", 3)}, {}},
        {"first primed poll of a new channel with 1", true, {}, {channel("a", 1)}, {"a"}},
        {"new channel with 0", true, {}, {channel("a", 0)}, {}},
        {"rise 0 to 1 only", true, {{"a", 3}, {"b", 0}}, {channel("a", 3), channel("b", 1)}, {"b"}},
        {"fall does not alert", true, {{"a", 5}}, {channel("a", 2)}, {}},
        {"rise after fall compares with the fall", true, {{"a", 2}}, {channel("a", 4)}, {"a"}},
        {"keeps service order", true, {}, {channel("z", 1), channel("a", 2)}, {"z", "a"}},
        {"empty answer", true, {{"a", 1}}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(OperatorAlert::newAlerts(c.primed, c.previous, c.channels)), c.expected) << c.name;
}

TEST(OperatorAlert, CountTables)
{
    auto a = channel("a", 3);
    a.messages = {{"m1", 2}, {"m2", 1}};
    auto b = channel("b", 4);
    b.messages = {{"m3", 4}};
    const std::map<std::string, std::int64_t> byMessage{{"m1", 2}, {"m2", 1}, {"m3", 4}};
    // Message counts come from each channel's own message list, not its total.
    EXPECT_EQ(OperatorAlert::unseenCountsByMessage({a, b}), byMessage);
    EXPECT_TRUE(OperatorAlert::unseenCountsByMessage({}).empty());
    const std::map<std::string, std::int64_t> byChannel{{"a", 7}, {"c", 0}};
    // A repeated channel id keeps the later count, 7 over 3. A zero count is kept.
    EXPECT_EQ(OperatorAlert::countsByChannel({a, channel("c", 0), channel("a", 7)}), byChannel);
}

TEST(OperatorAlert, IdentifierAndRequest)
{
    // The identifier is a fixed prefix plus the channel id. isAlertIdentifier recognizes that
    // prefix.
    EXPECT_EQ(OperatorAlert::notificationIdentifier("abc"), "oprep-abc");
    EXPECT_TRUE(OperatorAlert::isAlertIdentifier("oprep-x"));
    EXPECT_FALSE(OperatorAlert::isAlertIdentifier("dday-x"));

    const std::vector<ConsoleChannel> operated = {{"a", "3학년 2반", std::nullopt, std::nullopt}};
    // The title is the channel's name from the operated list. The body carries the count, the
    // default sound plays, and there is no trigger. User info carries the channel id and the
    // latest message id.
    const NotificationRequest named = OperatorAlert::alertRequest(channel("a", 2, "msg-9"), operated);
    EXPECT_EQ(named.identifier, "oprep-a");
    EXPECT_EQ(named.content.title, "3학년 2반");
    EXPECT_EQ(named.content.body, "새 응답 2건");
    EXPECT_TRUE(named.content.playsDefaultSound);
    EXPECT_FALSE(named.trigger.has_value());
    const UserInfo info{{"opChannelId", "a"}, {"opMessageId", "msg-9"}};
    EXPECT_EQ(named.content.userInfo, info);

    // A channel not in the operated list gets the fallback title, and a negative count shows as 0.
    const NotificationRequest unnamed = OperatorAlert::alertRequest(channel("b", -4), operated);
    EXPECT_EQ(unnamed.content.title, "내 채널");
    EXPECT_EQ(unnamed.content.body, "새 응답 0건");
}

} // namespace
} // namespace pelimo
