/*
 * Tests InboxState, which remembers the message ids already seen, and two functions from
 * InboxTick: planTick and unreadFromService. collectNew returns only items whose ids were not seen
 * before, and it also drops repeats within a single call. The remembered set is bounded to the
 * newest 5000 ids, and the oldest id is forgotten first. The tick table runs planTick through
 * combinations of priming, push availability, window visibility and the channel on screen.
 */
#include "core/sync/InboxState.h"
#include "core/sync/InboxTick.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Builds a minimal item; only the id and channel vary between tests, and the other fields are
// fixed text.
InboxItem item(std::string id, std::string channel = "ch-a")
{
    InboxItem made;
    made.messageId = std::move(id);
    made.body = "본문";
    made.application = AppRef{std::move(channel), "채널", std::nullopt};
    return made;
}

std::vector<std::string> ids(const std::vector<InboxItem>& items)
{
    std::vector<std::string> result;
    for (const auto& entry : items)
        result.push_back(entry.messageId);
    return result;
}

TEST(InboxState, CollectsEachIdOnce)
{
    InboxState state;
    // The second "a" in the same batch is dropped, and the order of first occurrence is kept.
    EXPECT_EQ(ids(state.collectNew({item("a"), item("b"), item("a")})), (std::vector<std::string>{"a", "b"}));
    // b was already seen, so only c is new, and three distinct ids are remembered in all.
    EXPECT_EQ(ids(state.collectNew({item("b"), item("c")})), (std::vector<std::string>{"c"}));
    EXPECT_EQ(state.size(), 3u);
}

TEST(InboxState, KeepsTheNewest5000Ids)
{
    InboxState state;
    std::vector<InboxItem> many;
    for (int i = 0; i < 5000; ++i)
        many.push_back(item("m" + std::to_string(i)));
    EXPECT_EQ(state.collectNew(many).size(), 5000u);
    EXPECT_EQ(state.size(), 5000u);

    // A 5001st id evicts the oldest one, m0, and the count stays at 5000.
    EXPECT_EQ(state.collectNew({item("newest")}).size(), 1u);
    EXPECT_EQ(state.size(), 5000u);
    EXPECT_FALSE(state.contains("m0"));
    EXPECT_TRUE(state.contains("m1"));
    EXPECT_TRUE(state.contains("newest"));
    // The forgotten id counts as new again.
    EXPECT_EQ(state.collectNew({item("m0")}).size(), 1u);
    // Re-adding m0 made it the newest id and pushed out m1, which had become the oldest.
    EXPECT_FALSE(state.contains("m1"));
}

// One row of the planTick table: the TickContext inputs, the ids expected to be notified, and the
// channel expected to be marked read.
struct TickCase {
    const char* label;
    bool primed;
    bool apnsActive;
    bool windowVisible;
    const char* viewingApp; // none when null
    std::vector<std::string> expectedNotified;
    const char* expectedMarkRead; // none when null
};

// Turns the table's null pointers into nullopt.
std::optional<std::string> optionalText(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

TEST(InboxTick, PlansNotificationsAndTheChannelOnScreen)
{
    const std::vector<InboxItem> fresh = {item("a1", "A"), item("b1", "B"), item("a2", "A")};
    // In these rows, the on-screen channel's items go unnotified only while the window is visible.
    // With apnsActive nothing is notified here, yet the visible channel is still marked read. An
    // unprimed tick notifies nothing.
    const TickCase cases[] = {
        {"priming tick", false, false, true, "A", {}, "A"},
        {"window shows A", true, false, true, "A", {"b1"}, "A"},
        {"window not key", true, false, false, "A", {"a1", "b1", "a2"}, nullptr},
        {"nothing on screen", true, false, true, nullptr, {"a1", "b1", "a2"}, nullptr},
        {"other channel on screen", true, false, true, "C", {"a1", "b1", "a2"}, nullptr},
        {"pushes arrive otherwise", true, true, true, "B", {}, "B"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        TickContext context;
        context.primed = entry.primed;
        context.apnsActive = entry.apnsActive;
        context.windowVisible = entry.windowVisible;
        context.viewingApp = optionalText(entry.viewingApp);
        const TickPlan plan = planTick(fresh, context);
        EXPECT_EQ(ids(plan.toNotify), entry.expectedNotified);
        EXPECT_EQ(plan.markRead, optionalText(entry.expectedMarkRead));
    }
    TickContext primedOnA;
    primedOnA.primed = true;
    primedOnA.viewingApp = "A";
    // An empty batch marks nothing read, even with A on screen.
    EXPECT_EQ(planTick({}, primedOnA).markRead, std::nullopt);
}

TEST(InboxTick, ServiceUnreadCountsLaterEntryWins)
{
    const UnreadCounts counts{{{"A", 2}, {"B", 1}, {"A", 5}}, 6};
    // Channel A appears twice and the later 5 replaces the 2; the total of 6 is passed through as
    // given.
    EXPECT_EQ(unreadFromService(counts), (UnreadSnapshot{{{"A", 5}, {"B", 1}}, 6}));
}

} // namespace
} // namespace pelimo
