#pragma once

#include "core/model/InboxItem.h"
#include "core/notify/NotifAuthStatus.h"

namespace pelimo {

// What the inbox poller needs to announce new messages. Calls return without waiting for the
// desktop and never fail towards the caller.
class Notifier {
public:
    virtual ~Notifier() = default;

    virtual void requestAuthorization() = 0;
    // Posts one notification for the message, unless one for it is already shown.
    virtual void notify(const InboxItem& item) = 0;
    virtual NotifAuthStatus authorizationStatus() = 0;
};

} // namespace pelimo
