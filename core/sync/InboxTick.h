#pragma once

#include "core/model/InboxItem.h"
#include "core/model/ReceiverRecords.h"
#include "core/store/UnreadSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// What the poller knows about the screen and itself when it handles a tick's new items.
struct TickContext {
    bool primed = false;     // an earlier tick already obtained its items
    bool windowVisible = true; // the main window is the key window
    std::optional<std::string> viewingApp; // the channel the main window shows
};

// What one tick does with its new items.
struct TickPlan {
    // Announced in this order. Nothing on the first tick (it only primes the poller); never the
    // items of the channel on screen while the window is key.
    std::vector<InboxItem> toNotify;
    // The channel on screen, when new items arrived for it while the window is key; marked read
    // once, also on the first tick.
    std::optional<std::string> markRead;
};

TickPlan planTick(const std::vector<InboxItem>& newItems, const TickContext& context);

} // namespace pelimo
