/*
 * Decides which console screens a periodic or focus refresh reloads, and whether a failed fetch's
 * status means the channel is gone.
 */
#include "core/console/AutoRefresh.h"

namespace pelimo::AutoRefresh {

bool shouldRefresh(ConsoleScreen::Kind kind, RefreshScope scope)
{
    using Kind = ConsoleScreen::Kind;
    if (scope == RefreshScope::periodic)
        return kind == Kind::dashboard || kind == Kind::response || kind == Kind::thread;
    return kind != Kind::settings;
}

bool isChannelGone(std::optional<std::int64_t> status)
{
    // A missing status compares unequal, so it never counts as gone.
    return status == 404;
}

} // namespace pelimo::AutoRefresh
