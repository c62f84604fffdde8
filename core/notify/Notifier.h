#pragma once

#include "core/model/InboxItem.h"
#include "core/notify/NotifAuthStatus.h"

#include <cstdint>

namespace pelimo {

// What the inbox poller needs to announce new messages. Calls return without waiting for the
// desktop and never fail towards the caller.
class Notifier {
public:
    virtual ~Notifier() = default;

    virtual void requestAuthorization() = 0;
    // Posts one notification for the message, unless one for it is already shown.
    virtual void notify(const InboxItem& item) = 0;
    // Posts one notification for `count` new messages of a channel, in place of one each.
    virtual void notifyChannelSummary(const AppRef& channel, std::int64_t count) = 0;
    virtual NotifAuthStatus authorizationStatus() = 0;
};

} // namespace pelimo
