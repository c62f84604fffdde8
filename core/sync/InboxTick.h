#pragma once

#include "core/model/InboxItem.h"
#include "core/model/ReceiverRecords.h"
#include "core/store/UnreadSnapshot.h"

#include <cstddef>
#include <cstdint>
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

// New items of one channel that a tick announces together, in one notification.
struct ChannelSummary {
    AppRef channel;
    std::int64_t count = 0;

    friend bool operator==(const ChannelSummary&, const ChannelSummary&) = default;
};

// What one tick does with its new items.
struct TickPlan {
    // A burst must not flood the desktop: a tick announces at most this many items one by one.
    static constexpr std::size_t maxSingleNotifications = 5;

    // Announced one by one, in the order they came. Nothing on the first tick (it only primes the
    // poller); never the items of the channel on screen while the window is key. Of more than
    // maxSingleNotifications items to announce, the newest that many.
    std::vector<InboxItem> toNotify;
    // The items to announce beyond those, one summary per channel, in the order their channels
    // first came.
    std::vector<ChannelSummary> summaries;
    // The channel on screen, when new items arrived for it while the window is key; marked read
    // once, also on the first tick.
    std::optional<std::string> markRead;
};

TickPlan planTick(const std::vector<InboxItem>& newItems, const TickContext& context);

} // namespace pelimo
