/*
 * Checks the sidebar's search filters, row subtitles, counts and the smart rows for to-dos and
 * D-days. Subscriptions are matched by name only and operated channels by name or description,
 * ignoring case but with the query untrimmed. Unread totals count only subscribed channels, each
 * one once. The D-day row counts calendar days in the given zone and locale.
 */
#include "core/inbox/SidebarRules.h"

#include "TestTime.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Builds a subscription whose subscription id is derived from the application id, so each one is
// distinct.
SubscriptionSummary subscription(std::string id, std::string name, std::optional<std::string> description = {})
{
    SubscriptionSummary s;
    s.applicationId = id;
    s.subscriptionId = "s-" + id;
    s.applicationName = std::move(name);
    s.applicationDescription = std::move(description);
    return s;
}

TEST(SidebarSearch, FiltersByNameIgnoringCaseWithTheQueryAsTyped)
{
    const std::vector<SubscriptionSummary> subs = {subscription("1", "Science Club"), subscription("2", "과학 동아리", "science"),
                                                   subscription("3", "합창단")};
    struct Case {
        const char* query;
        std::vector<std::string> ids;
    };
    // A single space is not trimmed, so it matches the two names that contain a space. "science"
    // finds only subscription 1 because the description of subscription 2 is not searched.
    const Case cases[] = {{"", {"1", "2", "3"}}, {"science", {"1"}}, {"과학", {"2"}}, {" ", {"1", "2"}}, {"없음", {}}};
    for (const Case& c : cases) {
        std::vector<std::string> ids;
        for (const auto& s : SidebarRules::filterSubscriptions(subs, c.query))
            ids.push_back(s.applicationId);
        EXPECT_EQ(ids, c.ids) << c.query;
    }
}

TEST(SidebarSearch, OperatedChannelsMatchByDescriptionToo)
{
    // The fourth field is the description, and only channel a has one that contains the query.
    const std::vector<ConsoleChannel> channels = {{"a", "3학년 1반", std::nullopt, "담임 공지"}, {"b", "학부모회", std::nullopt, std::nullopt}};
    const auto result = SidebarRules::filterOperatedChannels(channels, "공지");
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].id, "a");
    EXPECT_EQ(SidebarRules::filterOperatedChannels(channels, "").size(), 2u);
}

TEST(SidebarRows, SubtitlesAndCounts)
{
    // An empty description gives an empty subtitle for a subscription, but no subtitle at all for
    // an operated channel.
    EXPECT_EQ(SidebarRules::subscriptionSubtitle(subscription("1", "x", std::string())), std::string());
    EXPECT_EQ(SidebarRules::operatedChannelSubtitle({"a", "x", std::nullopt, std::string()}), std::nullopt);
    const Timestamp t{};
    // Two entries for one channel give 4, not their sum 5.
    const auto counts = SidebarRules::operatorCountsByChannel({{"a", 1, "m", t, {}}, {"a", 4, "n", t, {}}});
    EXPECT_EQ(counts.at("a"), 4);
}

TEST(SidebarRows, UnreadTotalCountsOnlySubscribedChannels)
{
    // "gone" has unread messages but no subscription, so its 71 never count.
    const std::map<std::string, std::int64_t> unread = {{"a", 3}, {"b", 5}, {"gone", 71}};
    const struct {
        const char* name;
        std::vector<SubscriptionSummary> subscriptions;
        std::int64_t total;
    } cases[] = {
        {"all subscribed but one", {subscription("a", "A"), subscription("b", "B")}, 8},
        {"listed twice", {subscription("a", "A"), subscription("a", "A again")}, 3},
        {"no unread of its own", {subscription("c", "C")}, 0},
        {"no subscriptions", {}, 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(SidebarRules::shownUnreadTotal(unread, each.subscriptions), each.total) << each.name;
}

TEST(SmartRows, TodoRowCountsOpenTodos)
{
    EXPECT_EQ(SidebarRules::todoRow({}).subtitle, "모두 완료");
    EXPECT_EQ(SidebarRules::todoRow({}).trailing.kind, SmartRowTrailing::Kind::empty);
    // Three default to-dos with one marked done leave two open, shown as a count.
    std::vector<Todo> todos(3);
    todos[2].done = true;
    const auto row = SidebarRules::todoRow(todos);
    EXPECT_EQ(row.subtitle, "남은 할 일 2");
    EXPECT_EQ(row.trailing, (SmartRowTrailing{SmartRowTrailing::Kind::count, std::nullopt, 2}));
}

TEST(SmartRows, DDayRowNamesTheNearestAndCountsToday)
{
    // The D-day row is computed in Seoul's zone, with "now" at 10:00 on 5 March.
    const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
    const Timestamp now = test::at("Asia/Seoul", 2025, 3, 5, 10);
    EXPECT_EQ(SidebarRules::ddayRow({}, now, seoul, "ko_KR").subtitle, "일정 없음");
    EXPECT_EQ(SidebarRules::ddayRow({}, now, seoul, "ko_KR").trailing, (SmartRowTrailing{SmartRowTrailing::Kind::dcount, std::nullopt, 0}));

    DDay past, inThree, today;
    past.title = "지난 일";
    past.date = test::at("Asia/Seoul", 2025, 3, 1, 0);
    inThree.title = "소풍";
    inThree.date = test::at("Asia/Seoul", 2025, 3, 8, 0);
    today.title = "개학";
    today.date = test::at("Asia/Seoul", 2025, 3, 5, 0);

    // The past event is ignored. The 8 March event is 62 hours away but three calendar days ahead,
    // so it shows D-3. Only the subtitle's prefix is checked, because the rest is locale date
    // text.
    const auto upcoming = SidebarRules::ddayRow({past, inThree}, now, seoul, "ko_KR");
    EXPECT_EQ(upcoming.subtitle.substr(0, std::string("소풍 · ").size()), "소풍 · ");
    EXPECT_EQ(upcoming.trailing, (SmartRowTrailing{SmartRowTrailing::Kind::dcount, std::string("D-3"), 0}));

    // Two events today give the today kind with count 2, and the subtitle names today's event
    // ahead of the later one.
    const auto withToday = SidebarRules::ddayRow({inThree, today, today}, now, seoul, "ko_KR");
    EXPECT_EQ(withToday.trailing, (SmartRowTrailing{SmartRowTrailing::Kind::today, std::nullopt, 2}));
    EXPECT_EQ(withToday.subtitle.substr(0, std::string("개학 · 오늘").size()), "개학 · 오늘");
}

} // namespace
} // namespace pelimo
