/*
 * Tests planTick, which decides three things for a batch of newly fetched items. It picks which
 * items to announce one by one, which channels get a summary with a count, and which on-screen
 * channel to mark read. The table covers the priming tick and combinations of window visibility
 * and the channel on screen. The burst test checks that a large batch gives at most five single
 * notifications, the newest by createdAt whatever the input order. It also checks that the burst
 * gives one summary for each channel not on screen, checked in the order A, then C.
 */
#include "core/sync/InboxTick.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// The createdAt field is left at its default here and set only in the burst test.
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

struct TickCase {
    const char* label;
    bool primed;
    bool windowVisible;
    const char* viewingApp; // none when null
    std::vector<std::string> expectedNotified;
    const char* expectedMarkRead; // none when null
};

std::optional<std::string> optionalText(const char* text)
{
    return text ? std::optional<std::string>(text) : std::nullopt;
}

TEST(InboxTick, PlansNotificationsAndTheChannelOnScreen)
{
    const std::vector<InboxItem> fresh = {item("a1", "A"), item("b1", "B"), item("a2", "A")};
    // The on-screen channel's items are withheld only while the window is visible; the priming
    // tick notifies nothing but still marks the visible channel read.
    const TickCase cases[] = {
        {"priming tick", false, true, "A", {}, "A"},
        {"window shows A", true, true, "A", {"b1"}, "A"},
        {"window not key", true, false, "A", {"a1", "b1", "a2"}, nullptr},
        {"nothing on screen", true, true, nullptr, {"a1", "b1", "a2"}, nullptr},
        {"other channel on screen", true, true, "C", {"a1", "b1", "a2"}, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        TickContext context;
        context.primed = entry.primed;
        context.windowVisible = entry.windowVisible;
        context.viewingApp = optionalText(entry.viewingApp);
        const TickPlan plan = planTick(fresh, context);
        EXPECT_EQ(ids(plan.toNotify), entry.expectedNotified);
        EXPECT_EQ(plan.markRead, optionalText(entry.expectedMarkRead));
    }
    TickContext primedOnA;
    primedOnA.primed = true;
    primedOnA.viewingApp = "A";
    EXPECT_EQ(planTick({}, primedOnA).markRead, std::nullopt);
}

TEST(InboxTick, ABurstIsAnnouncedAsTheNewestFewAndOneSummaryPerChannel)
{
    // 10,000 items of three channels, oldest first as a catch-up brings them; B is on screen.
    std::vector<InboxItem> burst;
    const char* channels[] = {"A", "B", "C"};
    // Channels rotate A, B, C by i % 3 and createdAt grows by one second per item, so a higher
    // index always means a newer item.
    for (int i = 0; i < 10'000; ++i) {
        InboxItem made = item("m" + std::to_string(i), channels[i % 3]);
        made.createdAt = Timestamp(std::chrono::seconds(1'700'000'000 + i));
        burst.push_back(std::move(made));
    }
    TickContext context;
    context.primed = true;
    // With B on screen, its items are neither notified nor summarised, and B becomes the channel
    // to mark read.
    context.viewingApp = "B";

    // Going down from the newest: m9999 (A), m9998 (C), m9997 (B, skipped), m9996 (A), m9995 (C),
    // m9994 (B, skipped), m9993 (A) gives the five newest items outside B.
    const TickPlan plan = planTick(burst, context);
    // The newest five not on screen, in the order they came.
    EXPECT_EQ(ids(plan.toNotify), (std::vector<std::string>{"m9993", "m9995", "m9996", "m9998", "m9999"}));
    // Only A and C get summaries; B is covered by marking it read.
    ASSERT_EQ(plan.summaries.size(), 2u);
    EXPECT_EQ(plan.summaries[0].channel.id, "A");
    EXPECT_EQ(plan.summaries[1].channel.id, "C");
    // A holds indices 0, 3, … 9999, which is 3334 items; the three sent one by one are not counted
    // again.
    EXPECT_EQ(plan.summaries[0].count, 3334 - 3); // A: m9993, m9996 and m9999 went one by one
    // C holds indices 2, 5, … 9998, which is 3333 items, less m9995 and m9998.
    EXPECT_EQ(plan.summaries[1].count, 3333 - 2);
    EXPECT_EQ(plan.markRead, std::optional<std::string>("B"));

    // Newest first, as a backfill brings them: the same five, in that order.
    std::vector<InboxItem> reversed(burst.rbegin(), burst.rend());
    // The output order follows the input order, so reversed input gives the same five, newest
    // first.
    EXPECT_EQ(ids(planTick(reversed, context).toNotify),
              (std::vector<std::string>{"m9999", "m9998", "m9996", "m9995", "m9993"}));

    // Five or fewer: one by one, no summary; the priming tick: neither.
    const std::vector<InboxItem> few(burst.end() - 5, burst.end());
    context.viewingApp.reset();
    // With B no longer on screen, all of the last five items are notified one by one.
    EXPECT_EQ(planTick(few, context).toNotify.size(), 5u);
    EXPECT_TRUE(planTick(few, context).summaries.empty());
    context.primed = false;
    // An unprimed tick leaves the whole burst silent.
    EXPECT_TRUE(planTick(burst, context).toNotify.empty());
    EXPECT_TRUE(planTick(burst, context).summaries.empty());
}

} // namespace
} // namespace pelimo
