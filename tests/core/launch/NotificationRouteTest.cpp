/*
 * Checks how a notification's user info chooses what to open, and how the badge is counted. route
 * takes a lookup callback rather than a map, so routeOf adapts a test map into that callback and
 * reports a non-text value the same as a missing key. The table shows a fixed priority: D-day id,
 * then to-do id, then an operator channel and message pair, then a message with its app, then an
 * app alone, else Nothing.
 */
#include "core/launch/NotificationRoute.h"

#include <gtest/gtest.h>

#include <map>

namespace {

namespace Route = pelimo::NotificationRoute;

// A user-info value: text, or something else (a number) that must not count.
struct Value {
    std::string text;
    // Defaults to text, so entries written as {"x"} are text; number() builds the other kind.
    bool isText = true;
};
Value number(std::string v) { return {std::move(v), false}; }

using Info = std::map<std::string, Value, std::less<>>;

Route::Target routeOf(const Info& info)
{
    return Route::route([&](std::string_view key) -> std::optional<std::string> {
        // The std::less<> comparator lets find take the string_view key without building a string.
        const auto it = info.find(key);
        if (it == info.end() || !it->second.isText)
            return std::nullopt;
        return it->second.text;
    });
}

struct RouteCase {
    const char* name;
    Info info;
    Route::Target target;
};

class Routing : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routing, TriesTheKeysInOrder)
{
    EXPECT_EQ(routeOf(GetParam().info), GetParam().target);
}

// A key with a non-text value does not stop the search: the next rule is tried. A pair missing one
// text member falls to later rules or to Nothing. Empty text still counts as present.
INSTANTIATE_TEST_SUITE_P(
    UserInfo, Routing,
    ::testing::Values(
        RouteCase{"dday", {{"ddayId", {"D1"}}}, Route::OpenDDay{"D1"}},
        RouteCase{"ddayBeforeMessage", {{"ddayId", {"D1"}}, {"messageId", {"m"}}, {"appId", {"a"}}}, Route::OpenDDay{"D1"}},
        RouteCase{"todo", {{"todoId", {"T1"}}}, Route::OpenTodo{"T1"}},
        RouteCase{"todoBeforeOperator", {{"todoId", {"T1"}}, {"opChannelId", {"c"}}, {"opMessageId", {"m"}}},
                  Route::OpenTodo{"T1"}},
        RouteCase{"ddayAsNumberFallsThrough", {{"ddayId", number("5")}, {"todoId", {"T2"}}}, Route::OpenTodo{"T2"}},
        RouteCase{"operator", {{"opChannelId", {"c1"}}, {"opMessageId", {"m1"}}}, Route::OpenOperatorResponse{"c1", "m1"}},
        RouteCase{"operatorWithoutMessageOpensMessage",
                  {{"opChannelId", {"c1"}}, {"messageId", {"m2"}}, {"appId", {"a2"}}}, Route::OpenMessage{"a2", "m2"}},
        RouteCase{"operatorMessageNotText", {{"opChannelId", {"c1"}}, {"opMessageId", number("3")}}, Route::Nothing{}},
        RouteCase{"message", {{"messageId", {"m3"}}, {"appId", {"a3"}}}, Route::OpenMessage{"a3", "m3"}},
        RouteCase{"messageWithoutApp", {{"messageId", {"m3"}}}, Route::Nothing{}},
        RouteCase{"messageAppNotText", {{"messageId", {"m3"}}, {"appId", number("1")}}, Route::Nothing{}},
        RouteCase{"channelSummary", {{"appId", {"a4"}}, {"newCount", {"12"}}}, Route::OpenChannel{"a4"}},
        RouteCase{"channelNotText", {{"appId", number("4")}}, Route::Nothing{}},
        RouteCase{"empty", {}, Route::Nothing{}},
        RouteCase{"emptyTextCounts", {{"ddayId", {""}}}, Route::OpenDDay{""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BadgeMath, SumsUnreadRepliesAndDeliveredDDayReminders)
{
    // 3 plus 2, plus one for each delivered id that starts with the exact lower-case "dday-": 3 +
    // 2 + 2 = 7.
    EXPECT_EQ(pelimo::BadgeMath::total(3, 2, {"dday-a", "dday-b", "todo-c"}), 7);
    // Upper case, an inner "dday-" and other prefixes are not counted.
    EXPECT_EQ(pelimo::BadgeMath::total(0, 0, {"todo-a", "oprep-b", "msg", "DDAY-x", "xdday-"}), 0);
    // The bare prefix with nothing after it is enough.
    EXPECT_EQ(pelimo::BadgeMath::total(0, 0, {"dday-"}), 1);
    EXPECT_EQ(pelimo::BadgeMath::total(100000, 5000, {}), 105000); // no cap
}

} // namespace
