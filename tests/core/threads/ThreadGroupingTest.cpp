/*
 * Tests how ThreadGrouping turns inbox items into cards and how a ThreadCard answers questions
 * about its turns. Small helpers build items that differ only in id, thread id, time and, for
 * asks, reply state. The tests fix the order of turns and cards, the choice of root, independence
 * from input order, duplicates, collapsing of long threads and each card query.
 */
#include "core/threads/ThreadGrouping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

Timestamp at(int seconds)
{
    // All times sit at one fixed base plus the given seconds, so tests compare small offsets.
    return Timestamp{} + std::chrono::seconds(1'700'000'000 + seconds);
}

// An item whose thread id equals its own id is the opener of that thread; body and application are
// the same in every item.
InboxItem item(std::string id, std::string thread, int seconds)
{
    InboxItem it;
    it.messageId = std::move(id);
    it.threadId = std::move(thread);
    it.createdAt = at(seconds);
    it.body = "본문";
    it.application = {"ch1", "채널", std::nullopt};
    return it;
}

std::vector<std::string> ids(const std::vector<InboxItem> &items)
{
    std::vector<std::string> result;
    for (const InboxItem &it : items)
        result.push_back(it.messageId);
    return result;
}

std::vector<std::string> cardIds(const std::vector<ThreadCard> &cards)
{
    std::vector<std::string> result;
    for (const ThreadCard &card : cards)
        result.push_back(card.id());
    return result;
}

TEST(ThreadGrouping, EmptyAndSingleItem)
{
    EXPECT_TRUE(ThreadGrouping::groupIntoCards({}).empty());

    // One item that opens its own thread makes a one-turn card that is not a thread.
    const auto cards = ThreadGrouping::groupIntoCards({item("m1", "m1", 0)});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].root.messageId, "m1");
    EXPECT_EQ(ids(cards[0].turns), std::vector<std::string>{"m1"});
    EXPECT_FALSE(cards[0].isThread());
    EXPECT_EQ(cards[0].turnCount(), 1u);
}

TEST(ThreadGrouping, TurnsOldestFirstWithMessageIdTieBreakAndOpenerAsRoot)
{
    // The opener "t" is not the earliest turn here: the root is still the turn named by the
    // thread id.
    const auto cards = ThreadGrouping::groupIntoCards({
        item("t", "t", 20),
        item("b", "t", 10),
        item("a", "t", 10),
        item("c", "t", 30),
    });
    ASSERT_EQ(cards.size(), 1u);
    // a and b share time 10 and are ordered by message id; the root stays t although it is third.
    EXPECT_EQ(ids(cards[0].turns), (std::vector<std::string>{"a", "b", "t", "c"}));
    EXPECT_EQ(cards[0].root.messageId, "t");
    EXPECT_EQ(cards[0].latest().messageId, "c");
    EXPECT_EQ(cards[0].latestAt(), at(30));
}

TEST(ThreadGrouping, ThreadWithoutItsOpenerTakesEarliestTurnAsRoot)
{
    // No item has id gone, so the earliest turn, z at 1, becomes root, while the card id remains
    // the thread id.
    const auto cards = ThreadGrouping::groupIntoCards({item("y", "gone", 5), item("x", "gone", 5), item("z", "gone", 1)});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].root.messageId, "z");
    EXPECT_EQ(cards[0].id(), "gone");
}

TEST(ThreadGrouping, CardsNewestConversationFirstThenDescendingThreadId)
{
    const auto cards = ThreadGrouping::groupIntoCards({
        item("old", "old", 0),
        item("a", "a", 50),
        item("b", "b", 50),
        item("follow", "old", 100), // a late follow-up brings the old thread to the top
        item("mid", "mid", 40),
    });
    // Cards go by latest turn time, newest first: old reaches 100 through follow; a and b tie at
    // 50, so descending thread id puts b before a; mid at 40 is last.
    EXPECT_EQ(cardIds(cards), (std::vector<std::string>{"old", "b", "a", "mid"}));
}

TEST(ThreadGrouping, ResultDoesNotDependOnInputOrder)
{
    // Several items share a time (f1, f3 and r2 at 5; f2 and r3 at 9), so only the tie-breaks keep
    // the result fixed; the fixed seed makes the 20 shuffles repeatable.
    std::vector<InboxItem> items = {
        item("r1", "r1", 0), item("f1", "r1", 5), item("r2", "r2", 5), item("f2", "r2", 9),
        item("r3", "r3", 9), item("solo", "solo", 1), item("f3", "r1", 5),
    };
    const auto expected = ThreadGrouping::groupIntoCards(items);
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(items.begin(), items.end(), random);
        EXPECT_EQ(ThreadGrouping::groupIntoCards(items), expected);
    }
}

TEST(ThreadGrouping, DuplicateMessageIdsStayTwoTurns)
{
    const auto cards = ThreadGrouping::groupIntoCards({item("m", "m", 0), item("m", "m", 0)});
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_EQ(cards[0].turnCount(), 2u);
}

TEST(ThreadGrouping, CompareCardsIsFalseForTheSameThreadAtTheSameTime)
{
    const ThreadCard a{item("t", "t", 0), {item("t", "t", 0)}};
    // A card must not compare before itself, as a strict ordering requires.
    EXPECT_FALSE(ThreadGrouping::compareCards(a, a));
}

TEST(ThreadGrouping, CollapseTurns)
{
    struct Case {
        std::size_t count;
        bool expanded;
        std::size_t hidden;
        std::vector<std::string> shown;
    };
    // Collapsed threads show the last three turns and hide the rest: 10 turns hide 7 and show 7,
    // 8, 9; three or fewer hide nothing; expanded shows every turn with none hidden.
    const Case cases[] = {
        {0, false, 0, {}},
        {3, false, 0, {"0", "1", "2"}},
        {4, false, 1, {"1", "2", "3"}},
        {10, false, 7, {"7", "8", "9"}},
        {4, true, 0, {"0", "1", "2", "3"}},
    };
    for (const Case &c : cases) {
        std::vector<InboxItem> turns;
        for (std::size_t i = 0; i < c.count; ++i)
            turns.push_back(item(std::to_string(i), "t", static_cast<int>(i)));
        const auto collapsed = ThreadGrouping::collapseTurns(turns, c.expanded);
        EXPECT_EQ(collapsed.hidden, c.hidden) << c.count << (c.expanded ? " expanded" : "");
        EXPECT_EQ(ids(collapsed.shown), c.shown) << c.count;
    }
}

// Makes an ask turn in thread root; the state is optional so a test can tell an absent state from
// ReplyState::none.
InboxItem ask(std::string id, int seconds, std::optional<ReplyState> state, std::optional<std::string> reply = {})
{
    InboxItem it = item(std::move(id), "root", seconds);
    it.kind = MessageKind::ask;
    it.replyState = state;
    it.myReply = std::move(reply);
    return it;
}

TEST(ThreadCard, BubbleCountAddsOneForEachAnsweredTurnEvenWithEmptyReply)
{
    // Three turns plus one bubble for b's answer, which counts even though its reply is empty: 4.
    const ThreadCard card{ask("root", 0, ReplyState::none),
                          {ask("root", 0, ReplyState::none), ask("b", 1, ReplyState::answered, ""), item("c", "root", 2)}};
    EXPECT_EQ(card.bubbleCount(), 4u);
}

TEST(ThreadCard, PendingAskIsOnlyAnUnansweredLastAsk)
{
    struct Case {
        const char *name;
        std::vector<InboxItem> turns;
        bool pending;
    };
    // Only the last turn matters, and its state must be present and none; an absent state is not
    // pending.
    const Case cases[] = {
        {"last ask, state none", {item("root", "root", 0), ask("q", 1, ReplyState::none)}, true},
        {"last ask, state absent", {item("root", "root", 0), ask("q", 1, std::nullopt)}, false},
        {"last ask answered", {item("root", "root", 0), ask("q", 1, ReplyState::answered)}, false},
        {"last ask expired", {item("root", "root", 0), ask("q", 1, ReplyState::expired)}, false},
        {"earlier ask unanswered", {ask("q", 0, ReplyState::none), item("n", "root", 1)}, false},
    };
    for (const Case &c : cases) {
        const ThreadCard card{c.turns.front(), c.turns};
        EXPECT_EQ(card.pendingAsk() != nullptr, c.pending) << c.name;
        if (c.pending) {
            EXPECT_EQ(card.pendingAsk()->messageId, "q");
        }
    }
}

TEST(ThreadCard, BubbleTurnsShowTheRootOnlyForItsNonEmptyAnswer)
{
    struct Case {
        const char *name;
        InboxItem root;
        std::vector<std::string> expected;
    };
    // The root's own bubble shows only when it is answered with a non-empty reply.
    const Case cases[] = {
        {"unanswered root", ask("root", 0, ReplyState::none), {}},
        {"answered root", ask("root", 0, ReplyState::answered, "네"), {"root"}},
        {"answered with empty reply", ask("root", 0, ReplyState::answered, ""), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ids(ThreadCard{c.root, {c.root}}.bubbleTurns()), c.expected) << c.name;
    }
    const InboxItem root = ask("root", 0, ReplyState::none);
    // An unanswered root with one follow-up yields only the follow-up.
    EXPECT_EQ(ids(ThreadCard{root, {root, item("f", "root", 1)}}.bubbleTurns()), std::vector<std::string>{"f"});
}

TEST(ThreadCard, UnreadAndEndsWithNotify)
{
    InboxItem read = item("a", "a", 0);
    read.readAt = at(1);
    // hasUnread turns true once any turn lacks readAt, as b does; endsWithNotify holds when the
    // last turn comes from item() and not from ask().
    EXPECT_FALSE((ThreadCard{read, {read}}.hasUnread()));
    EXPECT_TRUE((ThreadCard{read, {read, item("b", "a", 2)}}.hasUnread()));
    EXPECT_TRUE((ThreadCard{read, {read}}.endsWithNotify()));
    EXPECT_FALSE((ThreadCard{read, {read, ask("q", 3, ReplyState::none)}}.endsWithNotify()));
}

TEST(ThreadCard, HasAnsweredChoices)
{
    InboxItem it = ask("q", 0, ReplyState::answered, "A");
    // hasAnsweredChoices needs choices present and non-empty and the reply state answered; each
    // false check below misses one of these.
    EXPECT_FALSE(hasAnsweredChoices(it));
    it.choices = std::vector<std::string>{};
    EXPECT_FALSE(hasAnsweredChoices(it));
    it.choices = std::vector<std::string>{"A", "B"};
    EXPECT_TRUE(hasAnsweredChoices(it));
    it.replyState = ReplyState::none;
    EXPECT_FALSE(hasAnsweredChoices(it));
}

} // namespace
} // namespace pelimo
