/*
 * Checks how ReplyArea plans the reply area under a card. planRootArea uses the root's kind, reply
 * state and choices, and whether follow-up turns exist, to choose nothing, an expired note, choice
 * pills, a free-text box or a shown answer. planThreadArea looks at the newest turn. Further
 * checks cover the small answered pills, pill selection and opacity, the send button, and a
 * deadline hint formatted with an ICU Seoul calendar and Korean locale.
 */
#include "core/cards/ReplyArea.h"

#include "CardFixtures.h"

#include <gtest/gtest.h>

#include <memory>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace pelimo {
namespace {

using testing::ask;
using testing::cardOf;
using testing::notice;
using testing::seoul;
using Kind = ReplyAreaPlan::Kind;

// Two times an hour apart, so a follow-up is later than its root.
const Timestamp t1 = seoul(2026, 12, 1, 9, 0);
const Timestamp t2 = seoul(2026, 12, 1, 10, 0);
const std::vector<std::string> yesNo = {"네", "아니요", "모름"};

TEST(ReplyArea, RootArea)
{
    struct Case {
        const char* name;
        ThreadCard card;
        Kind kind;
        std::optional<ChoiceRowPlan> row;
        std::optional<std::string> answerBox;
    };
    // The pills of an open ask are enabled only while the ask is the card's only turn. Once a
    // follow-up exists they show disabled, and an open free-text root shows nothing. An absent
    // state counts as open, and an empty choice list counts as free text. An answered choice
    // selects myReply, or nothing if it is absent. Answered text goes into the answer box only
    // when it is non-empty and the card has no follow-ups.
    const Case cases[] = {
        {"notice", cardOf({notice("m1", "m1", t1)}), Kind::nothing, std::nullopt, std::nullopt},
        {"expired", cardOf({ask("m1", "m1", t1, ReplyState::expired, yesNo)}), Kind::expired, std::nullopt,
         std::nullopt},
        {"open with choices", cardOf({ask("m1", "m1", t1, ReplyState::none, yesNo)}), Kind::choices,
         ChoiceRowPlan{"m1", yesNo, std::nullopt, true, false}, std::nullopt},
        {"absent state counts as open", cardOf({ask("m1", "m1", t1, std::nullopt, yesNo)}), Kind::choices,
         ChoiceRowPlan{"m1", yesNo, std::nullopt, true, false}, std::nullopt},
        {"empty choice list is free text", cardOf({ask("m1", "m1", t1, ReplyState::none, std::vector<std::string>{})}),
         Kind::freeText, std::nullopt, std::nullopt},
        {"open root of a thread: pills disabled",
         cardOf({ask("m1", "m1", t1, ReplyState::none, yesNo), notice("m2", "m1", t2)}), Kind::choices,
         ChoiceRowPlan{"m1", yesNo, std::nullopt, false, false}, std::nullopt},
        {"open free-text root of a thread: nothing",
         cardOf({ask("m1", "m1", t1, ReplyState::none), notice("m2", "m1", t2)}), Kind::nothing, std::nullopt,
         std::nullopt},
        {"answered choice", cardOf({ask("m1", "m1", t1, ReplyState::answered, yesNo, "아니요")}), Kind::answered,
         ChoiceRowPlan{"m1", yesNo, "아니요", false, false}, std::nullopt},
        {"answered elsewhere: no selection",
         cardOf({ask("m1", "m1", t1, ReplyState::answered, yesNo, std::nullopt)}), Kind::answered,
         ChoiceRowPlan{"m1", yesNo, std::nullopt, false, false}, std::nullopt},
        {"answered text", cardOf({ask("m1", "m1", t1, ReplyState::answered, std::nullopt, "참석합니다")}),
         Kind::answered, std::nullopt, "참석합니다"},
        {"answered text without text", cardOf({ask("m1", "m1", t1, ReplyState::answered, std::nullopt, "")}),
         Kind::answered, std::nullopt, std::nullopt},
        {"answered text in a thread: the bubbles show it",
         cardOf({ask("m1", "m1", t1, ReplyState::answered, std::nullopt, "참석"), notice("m2", "m1", t2)}),
         Kind::answered, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Kind, pill row and answer box are compared separately, so a failure names the part that
        // differs.
        const ReplyAreaPlan plan = ReplyArea::planRootArea(c.card);
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(plan.choiceRow, c.row) << c.name;
        EXPECT_EQ(plan.answerBox, c.answerBox) << c.name;
    }
}

TEST(ReplyArea, ThreadArea)
{
    const InboxItem root = notice("m1", "m1", t1);
    struct Case {
        const char* name;
        InboxItem newest;
        Kind kind;
        std::string messageId;
        bool pills;
    };
    // In the thread, only a pending ask (state none) as the newest turn invites a reply. Absent,
    // answered or expired all mean waiting, unlike the root, where absent counts as open. A
    // trailing notice gives nothing and an empty message id.
    const Case cases[] = {
        {"ends with a notice", notice("m2", "m1", t2), Kind::nothing, "", false},
        {"pending ask with choices", ask("m2", "m1", t2, ReplyState::none, yesNo), Kind::choices, "m2", true},
        {"pending ask without choices", ask("m2", "m1", t2, ReplyState::none), Kind::freeText, "m2", false},
        {"absent reply state waits", ask("m2", "m1", t2, std::nullopt, yesNo), Kind::waiting, "m2", false},
        {"answered waits", ask("m2", "m1", t2, ReplyState::answered, yesNo, "네"), Kind::waiting, "m2", false},
        {"expired waits", ask("m2", "m1", t2, ReplyState::expired), Kind::waiting, "m2", false},
    };
    for (const Case& c : cases) {
        const ReplyAreaPlan plan = ReplyArea::planThreadArea(cardOf({root, c.newest}));
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        EXPECT_EQ(plan.messageId, c.messageId) << c.name;
        EXPECT_EQ(plan.choiceRow.has_value(), c.pills) << c.name;
        // Whenever the thread area has pills, they must be enabled.
        if (plan.choiceRow) {
            EXPECT_TRUE(plan.choiceRow->enabled) << c.name;
        }
    }
}

TEST(ReplyArea, MiniPillsOnlyForAnsweredChoices)
{
    // Mini pills exist only for an answered ask with choices and carry its answer. A pending ask,
    // a free-text answer or a notice gets none.
    EXPECT_EQ(ReplyArea::miniPills(ask("m2", "m1", t2, ReplyState::answered, yesNo, "네")),
              (ChoiceRowPlan{"m2", yesNo, "네", false, true}));
    EXPECT_FALSE(ReplyArea::miniPills(ask("m2", "m1", t2, ReplyState::none, yesNo)));
    EXPECT_FALSE(ReplyArea::miniPills(ask("m2", "m1", t2, ReplyState::answered, std::nullopt, "네")));
    EXPECT_FALSE(ReplyArea::miniPills(notice("m2", "m1", t2)));
}

TEST(ReplyArea, PillsAndSendButton)
{
    // answered with the second of three: it is selected, the others dimmed
    EXPECT_FALSE(ReplyArea::isPillSelected("네", std::string("아니요")));
    EXPECT_TRUE(ReplyArea::isPillSelected("아니요", std::string("아니요")));
    // Once an answer exists, pills other than the chosen one drop to 0.4; with no answer every
    // pill stays at 1.0.
    EXPECT_DOUBLE_EQ(ReplyArea::pillOpacity("네", std::string("아니요")), 0.4);
    EXPECT_DOUBLE_EQ(ReplyArea::pillOpacity("아니요", std::string("아니요")), 1.0);
    EXPECT_DOUBLE_EQ(ReplyArea::pillOpacity("네", std::nullopt), 1.0);
    EXPECT_DOUBLE_EQ(ReplyArea::rowOpacity(true), 0.6);

    // Text of only spaces and newlines cannot be sent and dims the button to 0.5. Real text can be
    // sent, but not when the second argument is true.
    EXPECT_FALSE(ReplyArea::canSendText(" \n ", false));
    EXPECT_DOUBLE_EQ(ReplyArea::sendButtonOpacity(" \n "), 0.5);
    EXPECT_TRUE(ReplyArea::canSendText(" 네 ", false));
    EXPECT_FALSE(ReplyArea::canSendText(" 네 ", true));
    EXPECT_EQ(ReplyArea::sendButtonText(true), "전송 중");
    EXPECT_EQ(ReplyArea::sendButtonText(false), "전송");
}

TEST(ReplyArea, DeadlineHint)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar fixes the zone the deadline is shown in; the locale picks the Korean wording.
    icu::GregorianCalendar calendar(icu::TimeZone::createTimeZone("Asia/Seoul"), icu::Locale("ko_KR"), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const icu::Locale korean("ko_KR");

    // Without a deadline only the one-reply notice remains. With one, the Seoul date and 12-hour
    // time come first, followed by a middle dot.
    EXPECT_EQ(ReplyArea::deadlineHint(std::nullopt, calendar, korean), "응답은 1회만 보낼 수 있습니다");
    // A deadline long past is still shown as a deadline: the reply state alone says expired.
    EXPECT_EQ(ReplyArea::deadlineHint(seoul(2020, 3, 5, 14, 7), calendar, korean),
              "3월 5일 오후 2:07까지 · 응답은 1회만 보낼 수 있습니다");
}

} // namespace
} // namespace pelimo
