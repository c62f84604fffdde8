#pragma once

// What the console's automatic refreshes cover, what counts as a change, and when a failure
// means the channel is gone.

#include "core/console/ConsoleScreen.h"

#include <cstdint>
#include <optional>

namespace pelimo::AutoRefresh {

inline constexpr int intervalSeconds = 15;

enum class RefreshScope { periodic, focus };

// The loop refreshes the dashboard, a response and a thread; a focus refresh (the window became
// active again) also the members and the history. Settings are never refreshed.
bool shouldRefresh(ConsoleScreen::Kind kind, RefreshScope scope);

// A 404: the channel no longer exists.
bool isChannelGone(std::optional<std::int64_t> status);

// A fetched value replaces the old one only when it arrived and differs.
template <class T>
bool hasChanged(const std::optional<T>& old, const std::optional<T>& fetched)
{
    if (!fetched)
        return false;
    if (!old)
        return true;
    return !(*old == *fetched);
}

} // namespace pelimo::AutoRefresh
