/*
 * Table-driven checks of the channel console's rules. They cover weekly send counts by local day,
 * average read rate, the active question, new members and names, read lines and summaries,
 * reminders, share links, scheduled-send texts, unseen replies, composer and schedule validation,
 * auto-refresh choices, screen equality and history paging. Small builders at the top make
 * instants, history items, message details and response stats so each row stays one line. The
 * current time and calendar are passed in as arguments, so no row depends on the real clock or
 * zone.
 */
#include "core/console/AutoRefresh.h"
#include "core/console/ComposerValidation.h"
#include "core/console/ConsoleScreen.h"
#include "core/console/HistoryPaging.h"
#include "core/console/MyChannelLogic.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

// Builds a UTC instant from a civil date. The hour defaults to noon and the minute to zero.
Timestamp at(int y, int m, int d, int hh = 12, int mm = 0)
{
    return Timestamp(std::chrono::sys_days(std::chrono::year_month_day(std::chrono::year(y), std::chrono::month(m),
                                                                       std::chrono::day(d)))
                     + std::chrono::hours(hh) + std::chrono::minutes(mm));
}

// Fills only the fields the active-question rule reads. A parent id marks the item as a follow-up.
ConsoleHistoryItem item(std::string id, std::string kind, Timestamp created, std::optional<std::string> parent = {})
{
    ConsoleHistoryItem i;
    i.messageId = std::move(id);
    i.kind = std::move(kind);
    i.createdAt = created;
    i.parentMessageId = std::move(parent);
    return i;
}

// Only the expiry is set; nullopt means the question has no deadline.
ConsoleMessageDetail detail(std::optional<Timestamp> expires)
{
    ConsoleMessageDetail d;
    d.expiresAt = expires;
    return d;
}

TEST(MyChannelLogic, WeeklySentCountsFromSixDaysBeforeTodayOn)
{
    const Calendar seoul = *Calendar::forTimeZone("Asia/Seoul");
    // 2026-03-10 01:00 in Seoul is still 03-09 in UTC: the local day decides.
    const Timestamp now = at(2026, 3, 9, 16);
    struct Case {
        std::vector<UsageDay> usage;
        std::int64_t expected;
    };
    // The window is the local today and the six days before it, plus any later day. The row seven
    // days back is excluded. Negative counts do not subtract: the -4 row adds nothing and the 1
    // next to it still counts.
    const std::vector<Case> cases = {
        {{}, 0},
        {{{"2026-03-10", 2, 0}}, 2},          // today
        {{{"2026-03-04", 3, 0}}, 3},          // 6 days before
        {{{"2026-03-03", 5, 0}}, 0},          // 7 days before
        {{{"2026-03-11", 7, 0}}, 7},          // tomorrow (the service's day may run ahead)
        {{{"2026-04-30", 4, 0}, {"2026-03-10", 1, 0}}, 5}, // any later day
        {{{"2026-03-05", -4, 0}, {"2026-03-06", 1, 0}}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyChannelLogic::weeklySent(c.usage, now, seoul), c.expected) << (c.usage.empty() ? "" : c.usage[0].day);
}

TEST(MyChannelLogic, AvgReadRate)
{
    struct Case {
        std::vector<OutcomeDay> days;
        std::optional<std::int64_t> expected;
    };
    // Reads over sends as a rounded percent. 2 of 3 gives 67. 1 of 8 is 12.5 and gives 13. Reads
    // above sends cap at 100. With no sends there is no rate. Two days of 4 sends with 1 and 3
    // reads give 50.
    const std::vector<Case> cases = {
        {{}, std::nullopt},
        {{{"d", 0, 0, 3}}, std::nullopt},
        {{{"d", 3, 0, 2}}, 67},
        {{{"d", 8, 0, 1}}, 13},   // 12.5 rounds away from zero
        {{{"d", 2, 0, 5}}, 100},  // more reads than sends is capped
        {{{"d", 4, 0, 1}, {"e", 4, 0, 3}}, 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyChannelLogic::avgReadRate(c.days), c.expected);
}

TEST(MyChannelLogic, ActiveAskId)
{
    const Timestamp now = at(2026, 1, 1);
    const std::map<std::string, ConsoleMessageDetail> details = {
        {"old", detail(std::nullopt)},
        {"new", detail(now + 1h)},
        {"same", detail(now + 1h)},
        {"closed", detail(now)},
        {"follow", detail(std::nullopt)},
    };
    struct Case {
        const char* name;
        std::vector<ConsoleHistoryItem> history;
        std::optional<std::string> expected;
    };
    // Only top-level "ask" items with a detail count. An item is open if its expiry is later than
    // now or it has no expiry, which is why "old" still qualifies. Among open items the latest
    // createdAt wins, and on equal times the first listed wins.
    const std::vector<Case> cases = {
        {"newer wins", {item("old", "ask", now - 2h), item("new", "ask", now - 1h)}, "new"},
        {"equal times: first listed", {item("same", "ask", now - 1h), item("new", "ask", now - 1h)}, "same"},
        {"deadline equal to now is closed", {item("closed", "ask", now - 1h), item("old", "ask", now - 3h)}, "old"},
        {"no detail is skipped", {item("unknown", "ask", now - 1h), item("old", "ask", now - 3h)}, "old"},
        {"follow-ups never count", {item("follow", "ask", now - 1h, "root")}, std::nullopt},
        {"notices never count", {item("old", "notify", now - 1h)}, std::nullopt},
        {"kind is case-sensitive", {item("old", "Ask", now - 1h)}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyChannelLogic::activeAskId(c.history, details, now), c.expected) << c.name;
}

TEST(MyChannelLogic, MembersAndNames)
{
    const Timestamp seen = at(2026, 1, 1);
    ConsoleSubscriber before, exact, after;
    before.createdAt = seen - 1s;
    exact.createdAt = seen;
    after.createdAt = seen + 1s;
    // Only members created strictly after the seen time count, so the exact match is excluded.
    // Without a seen time nobody counts.
    EXPECT_EQ(MyChannelLogic::newMemberCount({before, exact, after}, seen), 1);
    EXPECT_EQ(MyChannelLogic::newMemberCount({after}, std::nullopt), 0);

    ConsoleSubscriber member;
    // A default member gets the placeholder name. An empty owner name falls back to externalId. A
    // name of spaces is kept as it is, untrimmed.
    EXPECT_EQ(MyChannelLogic::memberDisplayName(member), "이름 없는 구성원");
    member.ownerDisplayName = "";
    member.externalId = "학번1";
    EXPECT_EQ(MyChannelLogic::memberDisplayName(member), "학번1");
    member.ownerDisplayName = "  ";
    EXPECT_EQ(MyChannelLogic::memberDisplayName(member), "  ");
}

// Choice indexes are given in list order from 0. Reads default to 0.
ResponseStats stats(std::vector<std::pair<std::string, std::int64_t>> choices, std::int64_t freeText, std::int64_t read = 0)
{
    ResponseStats s;
    std::int64_t index = 0;
    for (auto& [label, count] : choices)
        s.choices.push_back({index++, label, count});
    s.freeTextCount = freeText;
    s.deliveries.read = read;
    return s;
}

TEST(MyChannelLogic, ReadLineAndSummary)
{
    EXPECT_EQ(MyChannelLogic::readLine(std::nullopt, "질문", "ask", stats({{"A", 3}, {"B", 1}}, 2), 10),
              "질문 — A 3 · B 1 · 미응답 4 (10명 중)");
    EXPECT_EQ(MyChannelLogic::readLine(std::string("제목"), "본문", "ask", stats({{"A", 9}}, 5), 10),
              "제목 — A 9 · 미응답 0 (10명 중)");
    EXPECT_EQ(MyChannelLogic::readLine(std::string(""), "본문", "notify", stats({}, 0, 4), 10), "본문 — 10명 중 4명 읽음");

    struct Case {
        std::string kind;
        ResponseStats stats;
        const char* expected;
    };
    // The majority percent divides by all answers including free text: 2 of 2+1+1 gives 50%, and 2
    // of 3 gives 67%. Equal top counts give the split text. Free text alone, or choices all at
    // zero, counts as no response.
    const std::vector<Case> cases = {
        {"ask", stats({{"A", 2}, {"B", 2}}, 0), "지금까지의 결론: 의견이 팽팽합니다"},
        {"ask", stats({{"A", 2}, {"B", 1}}, 1), "지금까지의 결론: A이(가) 다수 (50%)"},
        {"ask", stats({}, 5), "아직 응답이 없습니다"},
        {"ask", stats({{"A", 0}, {"B", 0}}, 3), "아직 응답이 없습니다"},
        {"ask", stats({{"A", 1}, {"B", 2}}, 0), "지금까지의 결론: B이(가) 다수 (67%)"},
        {"notify", stats({}, 0, 7), "12명 중 7명이 읽었습니다"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MyChannelLogic::responseSummary(c.kind, c.stats, 12), c.expected);
}

TEST(MyChannelLogic, ReminderTargetsLinksAndTexts)
{
    // A blank title gives the fixed reminder title and quotes the body cut to 20 characters. Here
    // the 25-character body keeps its first 20.
    const auto [title, body] = MyChannelLogic::reminderText(std::string(""), "가나다라마바사아자차카타파하가나다라마바사아자차카", std::nullopt);
    EXPECT_EQ(title, "다시 알려드립니다");
    EXPECT_EQ(body, "'가나다라마바사아자차카타파하가나다라마바' — 아직 응답하지 않으셨습니다. 확인 후 답해 주세요.");
    // A given deadline text is appended in parentheses.
    EXPECT_EQ(MyChannelLogic::reminderText(std::string("소풍"), "x", std::string("3월 5일")).second,
              "'소풍' — 아직 응답하지 않으셨습니다. 확인 후 답해 주세요. (마감: 3월 5일까지)");

    auto recipient = [](std::optional<std::string> sub) {
        ConsoleRecipient r;
        r.subscriptionId = std::move(sub);
        r.device = "dev";
        return r;
    };
    const std::vector<std::string> expected{"x", "y"};
    // Recipients without a subscription id are dropped, and repeats keep their first position: x,
    // none, y, x gives x, y.
    EXPECT_EQ(MyChannelLogic::remindTargetIds({recipient("x"), recipient(std::nullopt), recipient("y"), recipient("x")}),
              expected);

    EXPECT_EQ(MyChannelLogic::shareLink("CLASS32"), "https://pelimo.app/s/CLASS32");
    // The code is percent-encoded, so '/' becomes %2F and '?' becomes %3F.
    EXPECT_EQ(MyChannelLogic::shareLink("a/b?c"), "https://pelimo.app/s/a%2Fb%3Fc");

    // Two reasons have their own text. Any other reason, or none, gets the generic failure text.
    EXPECT_EQ(MyChannelLogic::scheduledFailureText(std::string("quota_exceeded")), "발송 한도 초과");
    EXPECT_EQ(MyChannelLogic::scheduledFailureText(std::string("no_recipients")), "받을 구성원 없음");
    EXPECT_EQ(MyChannelLogic::scheduledFailureText(std::string("other")), "발송 실패");
    EXPECT_EQ(MyChannelLogic::scheduledFailureText(std::nullopt), "발송 실패");

    // 05:07 UTC is 14:07 in Seoul, and the Korean locale writes the time as afternoon 2:07.
    const std::string line = MyChannelLogic::scheduledSendLine(at(2026, 3, 5, 5, 7), *Calendar::forTimeZone("Asia/Seoul"), "ko_KR");
    EXPECT_EQ(line, "3월 5일 오후 2:07에 보냅니다");
}

TEST(UnseenReplySnapshot, OnlyAdds)
{
    auto recipient = [](std::string sub, bool replied, bool acked) {
        ConsoleRecipient r;
        r.subscriptionId = std::move(sub);
        if (replied)
            r.repliedAt = Timestamp{};
        if (acked)
            r.ackAt = Timestamp{};
        return r;
    };
    ConsoleRecipient deviceOnly;
    deviceOnly.device = "dev-1";
    deviceOnly.repliedAt = Timestamp{};
    const std::set<std::string> expected{"a", "b", "dev-1"};
    // Ids are added to the previous set for recipients who replied and have no ack. A recipient is
    // keyed by subscription id, or by device when it has none. c replied but acked and d never
    // replied, so both are left out. "a" stays although it is not in the list: the set only grows.
    EXPECT_EQ(UnseenReplySnapshot::unseenRecipientIds(
                  {"a"}, {recipient("b", true, false), recipient("c", true, true), recipient("d", false, false), deviceOnly}),
              expected);
    EXPECT_EQ(UnseenReplySnapshot::unseenRecipientIds({"a"}, {}), std::set<std::string>{"a"});
}

TEST(ComposerValidation, ContentChecksInOrder)
{
    const Timestamp now = at(2026, 1, 1);
    using Choices = std::optional<std::vector<std::string>>;
    struct Case {
        const char* name;
        std::string kind;
        std::string body;
        Choices choices;
        std::optional<Timestamp> deadline;
        bool allowNoChoices;
        std::optional<std::string> expected;
    };
    // Checks run in order. A blank body, including newline and tab, fails first. A notice skips
    // every later check. Choices are trimmed of spaces before the duplicate check, but not of
    // newlines, and comparison is case-sensitive. An empty option or fewer than two fails. No
    // choices at all pass only with the flag. A deadline must be strictly after now.
    const std::vector<Case> cases = {
        {"blank body first", "ask", " \n\t", Choices{{"a", "a"}}, now - 1h, false, "내용을 입력해 주세요."},
        {"notice ignores the rest", "notify", "x", Choices{{""}}, now - 1h, false, std::nullopt},
        {"duplicate after trimming", "ask", "x", Choices{{"a", " a"}}, std::nullopt, false, "같은 선택지가 두 번 들어갔습니다."},
        {"case differs", "ask", "x", Choices{{"A", "a"}}, std::nullopt, false, std::nullopt},
        {"empty option", "ask", "x", Choices{{"", "b"}}, std::nullopt, false, "선택지를 2개 이상 입력해 주세요."},
        {"one option", "ask", "x", Choices{{"a"}}, std::nullopt, false, "선택지를 2개 이상 입력해 주세요."},
        {"no choices without the flag", "ask", "x", std::nullopt, std::nullopt, false, "선택지를 2개 이상 입력해 주세요."},
        {"free text passes to the deadline", "ask", "x", std::nullopt, now, true, "마감 시각은 지금 이후여야 합니다."},
        {"free text", "ask", "x", std::nullopt, now + 1s, true, std::nullopt},
        {"newline is not trimmed from a choice", "ask", "x", Choices{{"a\n", "a"}}, std::nullopt, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposerValidation::validateContent(c.kind, c.body, c.choices, c.deadline, c.allowNoChoices, now),
                  c.expected)
            << c.name;
}

TEST(ComposerValidation, ScheduleBoundsAreInclusive)
{
    const Timestamp now = at(2026, 1, 1);
    struct Case {
        std::optional<Timestamp> scheduled;
        std::string kind;
        std::optional<Timestamp> deadline;
        std::optional<std::string> expected;
    };
    // The schedule must be at least 60 s and at most 2,592,000 s (30 days) after now, both ends
    // inclusive. An ask's deadline must be strictly after the scheduled time, while a notice's
    // deadline is ignored. Without a schedule nothing is checked here, even a deadline equal to
    // now.
    const std::vector<Case> cases = {
        {std::nullopt, "ask", now, std::nullopt},
        {now + 59s, "notify", std::nullopt, "예약 시각은 최소 1분 뒤여야 합니다."},
        {now + 60s, "notify", std::nullopt, std::nullopt},
        {now + 2592000s, "notify", std::nullopt, std::nullopt},
        {now + 2592001s, "notify", std::nullopt, "예약은 30일 이내만 가능합니다."},
        {now + 1h, "ask", now + 1h, "마감 시각은 예약 발송 이후여야 합니다."},
        {now + 1h, "notify", now, std::nullopt},
        {now + 1h, "ask", now + 2h, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposerValidation::validateSchedule(c.scheduled, c.kind, c.deadline, now), c.expected);
}

TEST(AutoRefresh, Rules)
{
    using K = ConsoleScreen::Kind;
    using S = AutoRefresh::RefreshScope;
    // Members and history refresh on focus only, a thread also periodically, and settings not even
    // on focus.
    EXPECT_FALSE(AutoRefresh::shouldRefresh(K::members, S::periodic));
    EXPECT_TRUE(AutoRefresh::shouldRefresh(K::members, S::focus));
    EXPECT_FALSE(AutoRefresh::shouldRefresh(K::settings, S::focus));
    EXPECT_TRUE(AutoRefresh::shouldRefresh(K::thread, S::periodic));
    EXPECT_FALSE(AutoRefresh::shouldRefresh(K::history, S::periodic));
    EXPECT_TRUE(AutoRefresh::shouldRefresh(K::history, S::focus));

    // Only 404 means the channel is gone. 410 or no status does not.
    EXPECT_TRUE(AutoRefresh::isChannelGone(404));
    EXPECT_FALSE(AutoRefresh::isChannelGone(std::nullopt));
    EXPECT_FALSE(AutoRefresh::isChannelGone(410));

    using List = std::optional<std::vector<int>>;
    // An absent new list never counts as a change, so a failed fetch keeps what is shown. A first
    // value, or any unequal list, does count.
    EXPECT_FALSE(AutoRefresh::hasChanged(List{}, List{}));
    EXPECT_FALSE(AutoRefresh::hasChanged(List{{1}}, List{}));
    EXPECT_TRUE(AutoRefresh::hasChanged(List{}, List{{1}}));
    EXPECT_FALSE(AutoRefresh::hasChanged(List{{1, 2}}, List{{1, 2}}));
    EXPECT_TRUE(AutoRefresh::hasChanged(List{{1, 2}}, List{{1, 2, 3}}));
}

TEST(ConsoleScreen, EqualityAndHashing)
{
    // Screens compare by kind and all their ids, so threads of one message differ by member.
    EXPECT_NE(ConsoleScreen::thread("m", "a"), ConsoleScreen::thread("m", "b"));
    EXPECT_EQ(ConsoleScreen::response("m"), ConsoleScreen::response("m"));
    EXPECT_NE(ConsoleScreen::response("m"), ConsoleScreen::response("n"));
    // All five screens hash apart, so none collapses in the set.
    std::unordered_set<ConsoleScreen> set{ConsoleScreen::dashboard(), ConsoleScreen::members(), ConsoleScreen::response("m"),
                                          ConsoleScreen::thread("m", "a"), ConsoleScreen::thread("m", "b")};
    EXPECT_EQ(set.size(), 5u);
    EXPECT_EQ(set.count(ConsoleScreen::thread("m", "b")), 1u);
}

TEST(HistoryPaging, PageCountAndRowText)
{
    struct Case {
        std::optional<std::int64_t> total;
        std::int64_t pageSize;
        std::optional<std::int64_t> expected;
    };
    // The page count rounds up and is at least 1: 21 over 20 gives 2, 11 over 5 gives 3, and 0 or
    // negative totals give 1. An unknown total stays unknown.
    const std::vector<Case> cases = {{0, 20, 1}, {1, 20, 1}, {20, 20, 1}, {21, 20, 2}, {11, 5, 3}, {std::nullopt, 20, std::nullopt}, {-3, 5, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(HistoryPaging::pageCount(c.total, c.pageSize), c.expected);

    // A blank title falls back to the body. A non-blank title is returned untrimmed.
    EXPECT_EQ(HistoryRowText::headline(std::string("  "), "본문"), "본문");
    EXPECT_EQ(HistoryRowText::headline(std::string(" 제목 "), "본문"), " 제목 ");
    // The subline is the body only when a title exists and the body is not blank.
    EXPECT_EQ(HistoryRowText::subline(std::string(" 제목 "), "\n"), std::nullopt);
    EXPECT_EQ(HistoryRowText::subline(std::string("제목"), "본문"), std::string("본문"));
    EXPECT_EQ(HistoryRowText::subline(std::nullopt, "본문"), std::nullopt);
}

} // namespace
} // namespace pelimo
