#include "core/sync/InboxTick.h"

#include <algorithm>

namespace pelimo {

TickPlan planTick(const std::vector<InboxItem>& newItems, const TickContext& context)
{
    const auto onScreen = [&context](const InboxItem& item) {
        return context.windowVisible && context.viewingApp && item.application.id == *context.viewingApp;
    };
    TickPlan plan;
    if (context.primed) {
        std::vector<const InboxItem*> announced;
        for (const InboxItem& item : newItems) {
            if (!onScreen(item))
                announced.push_back(&item);
        }
        // The newest few one by one (in the order they came), the rest counted per channel.
        std::vector<const InboxItem*> newest = announced;
        std::stable_sort(newest.begin(), newest.end(),
                         [](const InboxItem* a, const InboxItem* b) { return a->createdAt > b->createdAt; });
        if (newest.size() > TickPlan::maxSingleNotifications)
            newest.resize(TickPlan::maxSingleNotifications);
        for (const InboxItem* item : announced) {
            if (std::find(newest.begin(), newest.end(), item) != newest.end()) {
                plan.toNotify.push_back(*item);
                continue;
            }
            const auto summary = std::find_if(plan.summaries.begin(), plan.summaries.end(),
                                              [item](const ChannelSummary& s) { return s.channel.id == item->application.id; });
            if (summary == plan.summaries.end())
                plan.summaries.push_back({item->application, 1});
            else
                ++summary->count;
        }
    }
    if (std::any_of(newItems.begin(), newItems.end(), onScreen))
        plan.markRead = context.viewingApp;
    return plan;
}

} // namespace pelimo
