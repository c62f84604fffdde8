/*
 * Checks ThreadBubbles::plan, which turns a card's turns into bubble rows for a fixed "now" in
 * Seoul. It covers folding earlier turns behind a control, day labels relative to now, time
 * strings, and whether a row has an operator bubble, a reply bubble or both. The fixture owns the
 * ICU calendar and locale, so each test passes only the card and the expanded flag.
 */
#include "core/cards/ThreadBubbles.h"

#include "CardFixtures.h"

#include <gtest/gtest.h>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace pelimo {
namespace {

using testing::ask;
using testing::cardOf;
using testing::notice;
using testing::seoul;

class ThreadBubblesTest : public ::testing::Test {
protected:
    ThreadBubblesTest()
    {
        UErrorCode status = U_ZERO_ERROR;
        // The GregorianCalendar constructor adopts the TimeZone object that createTimeZone
        // returns.
        calendar = std::make_unique<icu::GregorianCalendar>(icu::TimeZone::createTimeZone("Asia/Seoul"),
                                                            icu::Locale("ko_KR"), status);
        EXPECT_TRUE(U_SUCCESS(status));
    }

    ThreadBubblesPlan plan(const ThreadCard& card, bool expanded)
    {
        return ThreadBubbles::plan(card, expanded, now, *calendar, korean);
    }

    std::unique_ptr<icu::GregorianCalendar> calendar;
    icu::Locale korean{"ko_KR"};
    // Now is Dec 10, 15:00 Seoul, so turns on Dec 10 are labelled today and turns on Dec 9
    // yesterday.
    Timestamp now = seoul(2026, 12, 10, 15, 0);
};

std::vector<std::string> ids(const ThreadBubblesPlan& plan)
{
    std::vector<std::string> result;
    for (const auto& row : plan.rows)
        result.push_back(row.turn.messageId);
    return result;
}

TEST_F(ThreadBubblesTest, FoldsFromFourBubbleTurns)
{
    struct Case {
        const char* name;
        int followUps;
        bool expanded;
        bool fold;
        std::size_t hidden;
        std::vector<std::string> shown;
    };
    // A notice root never becomes a row. With four follow-ups collapsed, the oldest is hidden and
    // three show. Expanded, all four show, with hidden 0 and the control still present. Three
    // follow-ups never fold.
    const Case cases[] = {
        {"three, collapsed", 3, false, false, 0, {"f1", "f2", "f3"}},
        {"three, expanded", 3, true, false, 0, {"f1", "f2", "f3"}},
        {"four, collapsed", 4, false, true, 1, {"f2", "f3", "f4"}},
        {"four, expanded", 4, true, true, 0, {"f1", "f2", "f3", "f4"}},
    };
    for (const Case& c : cases) {
        std::vector<InboxItem> turns = {notice("r", "r", seoul(2026, 12, 10, 9, 0))};
        for (int i = 1; i <= c.followUps; ++i)
            turns.push_back(notice("f" + std::to_string(i), "r", seoul(2026, 12, 10, 9, i)));
        const ThreadBubblesPlan p = plan(cardOf(turns), c.expanded);
        EXPECT_EQ(p.foldControl, c.fold) << c.name;
        EXPECT_EQ(p.hidden, c.hidden) << c.name;
        EXPECT_EQ(ids(p), c.shown) << c.name;
        // After folding the first shown row still carries the day label.
        ASSERT_FALSE(p.rows.empty());
        // The first shown row keeps its day label even when the turn before it on the same day is
        // hidden.
        EXPECT_EQ(p.rows.front().dayLabel, "오늘") << c.name;
        EXPECT_TRUE(p.closedNote) << c.name;
    }
    // Collapsed, the fold text names the hidden count; expanded, it offers folding back.
    EXPECT_EQ(ThreadBubbles::foldText(false, 1), "이전 대화 1개 보기");
    EXPECT_EQ(ThreadBubbles::foldText(true, 0), "이전 대화 접기");
}

TEST_F(ThreadBubblesTest, RowsDayLabelsAndReplyBubbles)
{
    // The root's reply was seen half an hour later, so replyStatus reads it as read. b's reply has
    // no seen time and reads as delivered.
    InboxItem root = ask("r", "r", seoul(2026, 12, 9, 9, 0), ReplyState::answered, std::nullopt, "참석");
    root.replySeenAt = seoul(2026, 12, 9, 9, 30);
    const ThreadCard card = cardOf({
        root,
        ask("a", "r", seoul(2026, 12, 9, 10, 0), ReplyState::answered, std::nullopt, ""), // empty answer
        ask("b", "r", seoul(2026, 12, 10, 8, 0), ReplyState::answered, std::vector<std::string>{"네"}, "네"),
    });
    const ThreadBubblesPlan p = plan(card, false);
    // An answered root is a row of its own, unlike the unanswered root in the last test.
    ASSERT_EQ(ids(p), (std::vector<std::string>{"r", "a", "b"}));

    // the answered root: its reply bubble, never an operator bubble
    EXPECT_FALSE(p.rows[0].operatorBubble);
    EXPECT_TRUE(p.rows[0].replyBubble);
    EXPECT_EQ(ThreadBubbles::replyStatus(p.rows[0].turn), "읽음");
    EXPECT_EQ(p.rows[0].dayLabel, "어제");
    EXPECT_EQ(p.rows[0].time, "오전 9:00");

    // same day as the row before: no label; an empty answer gets no bubble
    EXPECT_TRUE(p.rows[1].operatorBubble);
    // a's answer is empty, so a shows only the operator bubble.
    EXPECT_FALSE(p.rows[1].replyBubble);
    EXPECT_EQ(p.rows[1].dayLabel, std::nullopt);

    EXPECT_EQ(p.rows[2].dayLabel, "오늘");
    EXPECT_TRUE(p.rows[2].replyBubble);
    EXPECT_EQ(ThreadBubbles::replyStatus(p.rows[2].turn), "전달됨");
    EXPECT_FALSE(p.closedNote);
}

TEST_F(ThreadBubblesTest, UnansweredRootIsNotABubble)
{
    const ThreadCard card = cardOf({ask("r", "r", seoul(2026, 12, 10, 9, 0), ReplyState::none),
                                    notice("f", "r", seoul(2026, 12, 10, 9, 5))});
    const ThreadBubblesPlan p = plan(card, false);
    // The unanswered root is dropped, leaving one row, which is too few to fold.
    EXPECT_EQ(ids(p), std::vector<std::string>{"f"});
    EXPECT_FALSE(p.foldControl);
}

} // namespace
} // namespace pelimo
