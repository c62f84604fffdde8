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
        for (const InboxItem& item : newItems) {
            if (!onScreen(item))
                plan.toNotify.push_back(item);
        }
    }
    if (std::any_of(newItems.begin(), newItems.end(), onScreen))
        plan.markRead = context.viewingApp;
    return plan;
}

} // namespace pelimo
