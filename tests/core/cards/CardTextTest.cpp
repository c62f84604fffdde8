/*
 * Table-driven checks of CardText: the text copied from a card, the conversation count label,
 * which item URLs may be opened, card opacity from unread turns, building a draft from the root
 * message with its title rules, and where wrappableText breaks long runs. Each case builds a card
 * from the shared fixtures and compares one function's result.
 */
#include "core/cards/CardText.h"

#include "CardFixtures.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::ask;
using testing::cardOf;
using testing::notice;
using testing::seoul;

// One fixed time for every item here; none of these checks depend on time.
const Timestamp t1 = seoul(2026, 12, 1, 9, 0);

// Takes the item by value and sets its title, so a case can add a title, even an empty one,
// inline.
InboxItem titled(InboxItem item, std::optional<std::string> title)
{
    item.title = std::move(title);
    return item;
}

TEST(CardText, CopyText)
{
    struct Case {
        const char* name;
        ThreadCard card;
        std::string expected;
    };
    // copyText puts a non-empty title on its own line before the bodies of all turns, joined by
    // newlines. An empty title counts as no title, and an empty body copies as empty text.
    const Case cases[] = {
        {"single without title", cardOf({notice("m1", "m1", t1, "본문")}), "본문"},
        {"empty title is no title", cardOf({titled(notice("m1", "m1", t1, "본문"), "")}), "본문"},
        {"single with title", cardOf({titled(notice("m1", "m1", t1, "본문"), "제목")}), "제목\n본문"},
        {"thread of three with title",
         cardOf({titled(notice("m1", "m1", t1, "하나"), "제목"), notice("m2", "m1", t1, "둘"),
                 notice("m3", "m1", t1, "셋")}),
         "제목\n하나\n둘\n셋"},
        {"empty body", cardOf({notice("m1", "m1", t1, "")}), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardText::copyText(c.card), c.expected) << c.name;
}

TEST(CardText, ConversationCountAddsAnsweredTurns)
{
    // Three turns plus two answered turns give 5. The second answer is empty yet still counts
    // toward the label.
    const ThreadCard card = cardOf({ask("m1", "m1", t1, ReplyState::answered, std::nullopt, "네"),
                                    ask("m2", "m1", t1, ReplyState::answered, std::nullopt, ""),
                                    notice("m3", "m1", t1)});
    EXPECT_EQ(CardText::conversationCount(card), "대화 5");
}

TEST(CardText, OnlyWebLinksOpen)
{
    struct Case {
        const char* url;
        bool openable;
    };
    // Only http or https, with any letter case in the scheme, followed by "//" and a non-empty
    // host (a bracketed IPv6 host included) is openable. Other schemes, a single slash, a missing
    // host, no scheme, a space or a trailing newline are not.
    const Case cases[] = {
        {"https://example.com/a?b=c#d", true},
        {"HTTP://example.com", true},
        {"http://user@example.com:8080/", true},
        {"https://[::1]:8080/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"ftp://example.com/x", false},
        {"https:/example.com", false},
        {"https://", false},
        {"https://:80/", false},
        {"example.com/page", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"", false},
    };
    for (const Case& c : cases) {
        InboxItem root = notice("m1", "m1", t1);
        root.url = c.url;
        EXPECT_EQ(CardText::openableLink(root).has_value(), c.openable) << c.url;
    }
    // An item with no URL at all gives no link.
    EXPECT_FALSE(CardText::openableLink(notice("m1", "m1", t1)));
}

TEST(CardText, OpacityFollowsUnreadTurns)
{
    InboxItem read = notice("m1", "m1", t1);
    read.readAt = t1;
    // A card whose only turn is read is dimmed to 0.72; one unread turn brings it back to 1.0.
    EXPECT_DOUBLE_EQ(CardText::cardOpacity(cardOf({read})), 0.72);
    EXPECT_DOUBLE_EQ(CardText::cardOpacity(cardOf({read, notice("m2", "m1", t1)})), 1.0);
}

TEST(CardText, DraftFromTheRootMessage)
{
    InboxItem root = titled(notice("m1", "m1", t1, "본문"), "시험일");
    root.application = {"ch9", "수학반", "https://example.com/icon.png"};
    // The draft carries the given id, the root's title, and the application's id, name and icon.
    EXPECT_EQ(CardText::makeDraft(root, "id-1"),
              (MessageDraft{"id-1", "시험일", "ch9", "수학반", "https://example.com/icon.png"}));
    root.title.reset();
    // With the title removed, the body stands in as the title.
    EXPECT_EQ(CardText::makeDraft(root, "id-2").title, "본문");
}

TEST(CardText, DraftTitleIsOneTrimmedLineOfAtMost200Characters)
{
    std::string longBody;
    // Each sequence counts as one character though it spans many bytes, so 230 repeats exceed the
    // 200-character limit.
    for (int i = 0; i < 230; ++i)
        longBody += "👨‍👩‍👧"; // one family emoji: one character
    struct Case {
        std::optional<std::string> title;
        std::string body;
        std::string expected;
    };
    // A title is the first non-blank line, trimmed, and "\r\n" also ends a line. A title that is
    // only blank falls back to the body.
    const Case cases[] = {
        {std::nullopt, "\n  첫 줄 \n둘째 줄", "첫 줄"},
        {std::nullopt, "한 줄\r\n다음", "한 줄"},
        {std::string("  \n"), "본문 제목", "본문 제목"},
        {std::string("제목\n부제"), "본문", "제목"},
    };
    for (const Case& c : cases) {
        InboxItem root = notice("m1", "m1", t1, c.body);
        root.title = c.title;
        EXPECT_EQ(CardText::makeDraft(root, "id").title, c.expected) << c.body;
    }
    InboxItem root = notice("m1", "m1", t1, longBody);
    const std::string title = CardText::makeDraft(root, "id").title;
    // Every repeat has the same byte length, so size / 230 * 200 is the byte length of 200
    // sequences. The cut therefore falls between characters, never inside one.
    EXPECT_EQ(title, longBody.substr(0, longBody.size() / 230 * 200));
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

TEST(CardTextWrapping, LongRunsGetABreakOpportunityAndOtherTextStays)
{
    // The expected outputs insert these bytes wherever a run without spaces reaches maxRun
    // characters.
    const std::string zw = "\xE2\x80\x8B";
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxRun;
        std::string expected;
    };
    // Example: "abcdefghij" with maxRun 4 gets a break after "abcd" and after "efgh", leaving
    // "ij". A run of exactly 4 gets no break, and the Hangul and emoji text is unchanged. A space
    // or newline restarts the count, so "abc" stays whole while "defg" breaks after "def". The
    // last case expects the listed bytes dropped.
    const Case cases[] = {
        {"short words", "a short line, 짧은 줄", 8, "a short line, 짧은 줄"},
        {"a run of exactly the limit", "abcd efgh", 4, "abcd efgh"},
        {"a long run", "abcdefghij", 4, "abcd" + zw + "efgh" + zw + "ij"},
        {"an address", "https://x.kr/aaaa", 8, "https://" + zw + "x.kr/aaa" + zw + "a"},
        {"Hangul and emoji are left alone", "가나다라마바사아자차 😀👍🏽🇰🇷", 4, "가나다라마바사아자차 😀👍🏽🇰🇷"},
        {"a space or a line break ends a run", "abc\ndefg hij", 3, "abc\ndef" + zw + "g hij"},
        {"empty", "", 4, ""},
        {"an override and controls are not shown", "결제\xE2\x80\xAEgnp.exe\xE2\x80\xAC 안내\x07\x1B", 24,
         "결제gnp.exe 안내"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardText::wrappableText(c.text, c.maxRun), c.expected) << c.name;
}

} // namespace
} // namespace pelimo
