/*
 * Checks ResponseFigures and RecipientRows. ResponseFigures reduces a message's kind, delivery
 * counters and choice tallies to the numbers and texts of a response summary. RecipientRows words
 * each recipient's status line, name, filter chips and conversation line. The helpers build a
 * detail from a kind and an optional deadline, and stats from counters and per-choice counts. The
 * fixed now serves every deadline comparison.
 */
#include "core/responses/ResponseFigures.h"

#include <gtest/gtest.h>

using namespace pelimo;
using namespace std::chrono;

namespace {

// A fixed current time, 1000 days after the clock's epoch, that the deadline cases compare
// against.
const Timestamp now = Timestamp{} + hours(24 * 1000);

ConsoleMessageDetail detail(std::string kind, std::optional<Timestamp> expires = std::nullopt)
{
    ConsoleMessageDetail d;
    d.kind = std::move(kind);
    d.expiresAt = expires;
    return d;
}

// Counters fill deliveries in the order queued, sent, failed, read. Each count becomes a choice
// with index i and label "C" plus i.
ResponseStats stats(std::int64_t queued, std::int64_t sent, std::int64_t failed, std::int64_t read,
                    std::vector<std::int64_t> counts, std::int64_t freeText)
{
    ResponseStats s;
    s.deliveries = {queued, sent, failed, read};
    for (std::size_t i = 0; i < counts.size(); ++i)
        s.choices.push_back({static_cast<std::int64_t>(i), "C" + std::to_string(i), counts[i]});
    s.freeTextCount = freeText;
    return s;
}

} // namespace

TEST(ResponseFiguresTest, Figures)
{
    using F = ResponseFigures::Figures;
    struct Case { ConsoleMessageDetail d; ResponseStats s; F expected; };
    // Worked example for the first case, following its comment. Total is queued + sent + failed
    // (2+7+1=10). Answered is the sum of the choice counts plus the free texts (3+1+1=5). Pending
    // is 10-5=5. For anything other than exactly "ask", answered is 0 and the responded figure is
    // the read count.
    const Case cases[] = {
        // ask to 10, A 3, B 1, one free text: answered 5, pending 5
        {detail("ask"), stats(2, 7, 1, 9, {3, 1}, 1), F{true, 10, 5, 5, 5, false}},
        // notice: responded is read
        {detail("notify"), stats(0, 10, 0, 4, {}, 0), F{false, 10, 0, 10, 4, false}},
        // more answers than recipients: pending floored at 0
        {detail("ask"), stats(0, 2, 0, 0, {3}, 0), F{true, 2, 3, 0, 3, false}},
        // negative counters count as 0
        {detail("ask"), stats(-5, 3, 0, -1, {-2, 1}, -1), F{true, 3, 1, 2, 1, false}},
        // deadline at now is closed; later is open
        {detail("ask", now), stats(0, 1, 0, 0, {}, 0), F{true, 1, 0, 1, 0, true}},
        {detail("ask", now + seconds(1)), stats(0, 1, 0, 0, {}, 0), F{true, 1, 0, 1, 0, false}},
        {detail("Ask"), stats(0, 1, 0, 1, {}, 0), F{false, 1, 0, 1, 1, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResponseFigures::figures(c.d, c.s, now), c.expected) << c.d.kind;

    // With counters at INT64_MAX the sums saturate instead of wrapping. The total stays INT64_MAX,
    // answered also reaches it, and pending is 0.
    const auto big = ResponseFigures::figures(detail("ask"), stats(INT64_MAX, INT64_MAX, 0, 0, {INT64_MAX, 5}, 0), now);
    EXPECT_EQ(big.total, INT64_MAX);
    EXPECT_EQ(big.pending, 0);
}

TEST(ResponseFiguresTest, BarWidthIsClampedToTheTrack)
{
    struct Case { double w; std::int64_t n, total; double expected; };
    // barWidth(track, n, total) is proportional, for example 200*3/10=60. A zero or negative
    // count, or a zero total, gets a minimum of 3. The width never exceeds the track, so the
    // minimum shrinks to a 2-wide track and is 0 on a zero track.
    const Case cases[] = {
        {200, 3, 10, 60}, {200, 1, 10, 20}, {200, 0, 10, 3}, {200, 5, 0, 3},
        {200, 15, 10, 200}, // more than all: never beyond the track
        {200, -4, 10, 3}, {2, 0, 10, 2}, {0, 1, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ResponseFigures::barWidth(c.w, c.n, c.total), c.expected) << c.n << "/" << c.total;
}

TEST(ResponseFiguresTest, RemindAndQuorum)
{
    using F = ResponseFigures::Figures;
    const F open{true, 10, 5, 5, 5, false};
    // Reminding needs an open ask with someone pending. The quorum hint appears only then. The
    // tooltip changes only when the deadline has passed, not when everyone has answered.
    EXPECT_TRUE(ResponseFigures::remindEnabled(open));
    EXPECT_EQ(ResponseFigures::quorumHint(open), "5명이 답하면 확정할 수 있습니다");
    EXPECT_EQ(ResponseFigures::remindTooltip(open), "미응답 구성원에게만 공지를 보냅니다");

    const F closed{true, 10, 5, 5, 5, true};
    EXPECT_FALSE(ResponseFigures::remindEnabled(closed));
    EXPECT_FALSE(ResponseFigures::quorumHint(closed));
    EXPECT_EQ(ResponseFigures::remindTooltip(closed), "마감이 지났습니다");

    const F everyone{true, 10, 10, 0, 10, false};
    EXPECT_FALSE(ResponseFigures::remindEnabled(everyone));
    EXPECT_FALSE(ResponseFigures::quorumHint(everyone));
    EXPECT_EQ(ResponseFigures::remindTooltip(everyone), "미응답 구성원에게만 공지를 보냅니다");

    EXPECT_FALSE(ResponseFigures::quorumHint(F{false, 10, 0, 10, 2, false}));
}

TEST(RecipientRowsTest, Chips)
{
    const ResponseStats s = stats(0, 5, 0, 0, {4, 1}, 0);
    // For an ask, the chips are an all chip, one chip per choice with its label and count and a
    // "choice:" filter, then the no-answer chip, whose last field is true. A notice gets only the
    // all chip. Stats without choices still give the all and no-answer chips.
    const auto ask = RecipientRows::filterChips("ask", s);
    ASSERT_EQ(ask.size(), 4u);
    EXPECT_EQ(ask[0], (RecipientRows::Chip{"전체", std::nullopt, false}));
    EXPECT_EQ(ask[1], (RecipientRows::Chip{"C0 4", std::string("choice:0"), false}));
    EXPECT_EQ(ask[3], (RecipientRows::Chip{"미응답", std::string("none"), true}));
    EXPECT_EQ(RecipientRows::filterChips("notify", s).size(), 1u);
    EXPECT_EQ(RecipientRows::filterChips("ask", ResponseStats{}).size(), 2u);
}

TEST(RecipientRowsTest, StatusPrecedence)
{
    using T = RecipientRows::Tone;
    // Builds a recipient. The read and replied flags set their timestamps to now, and status is
    // stored as given.
    auto r = [](std::optional<std::string> choice, std::optional<std::string> body, bool read, bool replied,
                std::string status) {
        ConsoleRecipient x;
        x.choice = std::move(choice);
        x.body = std::move(body);
        if (read)
            x.readAt = now;
        if (replied)
            x.repliedAt = now;
        x.status = std::move(status);
        return x;
    };
    struct Case { ConsoleRecipient rec; RecipientRows::Line expected; };
    // A choice wins over everything; the time text is added only when a reply time exists. A
    // non-empty body comes next. An empty body counts as no answer. Among unanswered rows, read
    // shows before a failed status, and failed shows before plain unanswered.
    const Case cases[] = {
        {r("참석", "글", true, true, "failed"), {"참석 · 3월 5일 오후 2:00", T::green}},
        {r("참석", std::nullopt, false, false, ""), {"참석", T::green}},
        {r(std::nullopt, "늦어요", true, true, ""), {"늦어요", T::green}},
        {r(std::nullopt, "", true, false, "failed"), {"미응답 · 읽음", T::orange}},
        {r(std::nullopt, std::nullopt, false, false, "failed"), {"전송 실패", T::red}},
        {r(std::nullopt, std::nullopt, false, false, "sent"), {"미응답", T::orange}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecipientRows::statusLine(c.rec, "3월 5일 오후 2:00"), c.expected) << c.expected.text;
}

TEST(RecipientRowsTest, Names)
{
    ConsoleRecipient r;
    // A recipient with no name and no external id gets the placeholder, and its avatar gets "?".
    EXPECT_EQ(RecipientRows::displayName(r).text, "이름 없는 구성원");
    EXPECT_TRUE(RecipientRows::displayName(r).placeholder);
    EXPECT_EQ(RecipientRows::avatarName(r), "?");
    r.externalId = "ext";
    EXPECT_EQ(RecipientRows::displayName(r).text, "ext");
    // An empty name counts as absent: the external id shows, else the placeholder.
    r.ownerDisplayName = "";
    EXPECT_EQ(RecipientRows::displayName(r).text, "ext");
    EXPECT_FALSE(RecipientRows::displayName(r).placeholder);
    EXPECT_EQ(RecipientRows::avatarName(r), "ext");
    r.externalId = "";
    EXPECT_EQ(RecipientRows::displayName(r).text, "이름 없는 구성원");
    EXPECT_TRUE(RecipientRows::displayName(r).placeholder);
    EXPECT_EQ(RecipientRows::avatarName(r), "?");
    r.ownerDisplayName = "민지 엄마";
    EXPECT_EQ(RecipientRows::displayName(r).text, "민지 엄마");
    EXPECT_EQ(RecipientRows::avatarName(r), "민지 엄마");
}

TEST(RecipientRowsTest, ThreadLineBadgeAndButton)
{
    // When the operator spoke last, the line shows a reply arrow and the quoted preview in the
    // secondary tone. When the member spoke last, it shows the quoted preview and the turn count
    // in green. The badge and button label depend only on state.
    ConsoleThreadSummary s;
    s.lastBy = "operator";
    s.lastPreview = "네";
    s.turns = 2;
    EXPECT_EQ(RecipientRows::threadLine(s), (RecipientRows::Line{"↩ \"네\"", RecipientRows::Tone::secondary}));
    s.lastBy = "member";
    s.turns = 3;
    EXPECT_EQ(RecipientRows::threadLine(s), (RecipientRows::Line{"\"네\" (대화 3)", RecipientRows::Tone::green}));
    s.state = "mine";
    EXPECT_EQ(RecipientRows::threadBadge(s), "내 차례");
    EXPECT_EQ(RecipientRows::threadButtonLabel(s), "대화");
    s.state = "theirs";
    EXPECT_EQ(RecipientRows::threadBadge(s), "응답 대기 중");
    EXPECT_EQ(RecipientRows::threadButtonLabel(s), "대화 보기");
}
