/*
 * Checks the menu bar's bell label and its unread list rows. `MenubarBellLabel::make` takes four
 * counts and derives the plain/unread flags, the symbol name and the badge and bell colours.
 * `MenubarRules` picks unread rows, builds row titles and summary texts, and finds the latest
 * unseen operator reply.
 */
#include "core/inbox/MenubarRules.h"

#include "TestTime.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(MenubarBell, FlagsSymbolAndColours)
{
    using Colour = MenubarBellLabel::Colour;
    struct Case {
        MenubarBellLabel label;
        bool plain;
        const char* symbol;
        Colour badge;
        Colour bell;
    };
    // A nonzero first count shows the badge symbol in accent colour. A nonzero fourth count alone
    // keeps the plain bell symbol but turns both colours peach, and the second and third counts
    // together give a badge with a peach bell.
    const Case cases[] = {
        {MenubarBellLabel::make(0, 0, 0, 0), true, "bell.fill", Colour::white, Colour::white},
        {MenubarBellLabel::make(2, 0, 0, 0), false, "bell.badge.fill", Colour::accent, Colour::white},
        {MenubarBellLabel::make(0, 0, 0, 1), false, "bell.fill", Colour::peach, Colour::peach},
        {MenubarBellLabel::make(0, 3, 1, 0), false, "bell.badge.fill", Colour::accent, Colour::peach},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.label.isPlain(), c.plain);
        EXPECT_EQ(c.label.symbolName(), c.symbol);
        EXPECT_EQ(c.label.badgeColour(), c.badge);
        EXPECT_EQ(c.label.bellColour(), c.bell);
    }
    // Unseen operator replies alone count as unread.
    EXPECT_TRUE(MenubarBellLabel::make(0, 1, 0, 0).unread);
}

TEST(MenubarRows, FiveNewestUnreadInListOrder)
{
    std::vector<InboxItem> recent;
    // Ten messages, where every third one (m0, m3, m6, m9) is marked read. That leaves m1, m2, m4,
    // m5, m7 and m8 unread; the first five in list order end at m7.
    for (int i = 0; i < 10; ++i) {
        auto item = test::item("m" + std::to_string(i), {});
        // Any set readAt marks the message read, even the default instant.
        if (i % 3 == 0)
            item.readAt = Timestamp{};
        recent.push_back(item);
    }
    const auto rows = MenubarRules::unreadRows(recent);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.front().messageId, "m1");
    EXPECT_EQ(rows.back().messageId, "m7");
    // The header total is the sum of the two counts.
    EXPECT_EQ(MenubarRules::headerTotal(3, 2), 5);
}

TEST(MenubarRows, TitleFallsBackToBodyOnlyWhenAbsent)
{
    // Only an absent title falls back to the body; a present but empty title stays empty.
    EXPECT_EQ(MenubarRules::messageRowTitle(test::item("a", {}, std::nullopt, "본문")), "본문");
    EXPECT_EQ(MenubarRules::messageRowTitle(test::item("a", {}, std::string(), "본문")), "");
    EXPECT_EQ(MenubarRules::messageRowTitle(test::item("a", {}, "제목", "본문")), "제목");
}

TEST(MenubarRows, SummaryTexts)
{
    // Zero counts give no row text; the second count is added to the text only when it is nonzero.
    EXPECT_EQ(MenubarRules::todoRowText(0, 0), std::nullopt);
    EXPECT_EQ(MenubarRules::todoRowText(2, 0), "오늘 2");
    EXPECT_EQ(MenubarRules::todoRowText(3, 1), "오늘 3 · 임박 1");
    EXPECT_EQ(MenubarRules::operatorRowText(0), std::nullopt);
    EXPECT_EQ(MenubarRules::operatorRowText(4), "내 채널 새 응답 4건");
}

TEST(MenubarRows, LatestOperatorReplyPrefersTheLatestThenTheEarlierEntry)
{
    const Timestamp t1{std::chrono::milliseconds(1000)};
    const Timestamp t2{std::chrono::milliseconds(2000)};
    // Channels b and c share the latest time t2, and b is expected because it comes first in the
    // list.
    std::vector<OperatorUnseenChannel> channels = {{"a", 1, "ma", t1, {}}, {"b", 2, "mb", t2, {}}, {"c", 1, "mc", t2, {}}};
    EXPECT_EQ(MenubarRules::latestOperatorReply(channels), (std::pair<std::string, std::string>{"b", "mb"}));
    EXPECT_EQ(MenubarRules::latestOperatorReply({}), std::nullopt);
    // Looks up a channel's latest message id by channel id; an unknown id gives no value.
    EXPECT_EQ(MenubarRules::operatorLatestMessageId(channels, "c"), "mc");
    EXPECT_EQ(MenubarRules::operatorLatestMessageId(channels, "z"), std::nullopt);
}

} // namespace
} // namespace pelimo
