#include "core/sync/InboxTick.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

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

} // namespace
} // namespace pelimo
