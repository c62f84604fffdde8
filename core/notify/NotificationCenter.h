#pragma once

#include "core/notify/NotifAuthStatus.h"
#include "core/notify/NotificationRequest.h"

#include <string>
#include <vector>

namespace pelimo {

// The desktop's notification service as the application needs it: post now or on a calendar
// trigger, list and withdraw what is pending or shown, and say whether posting works at all.
//
// Every operation returns without waiting for the desktop (implementations answer from their own
// records and send to the desktop asynchronously), so callers may use it on the GUI thread.
// Implementations may require all calls on one thread; the desktop one does (the GUI thread).
class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    // False when no notification service can be reached at all; the notifier then does nothing.
    virtual bool serviceAvailable() const = 0;
    virtual NotifAuthStatus authorizationStatus() const = 0;
    // Asks for permission where the desktop has such a thing.
    virtual void requestAuthorization() = 0;

    // Shows the request now (no trigger) or keeps it until its trigger fires.
    virtual void add(const NotificationRequest& request) = 0;

    // Requests waiting for their trigger, earliest next firing first.
    virtual std::vector<NotificationRequest> pendingRequests() const = 0;
    // Notifications shown and not yet closed, oldest first.
    virtual std::vector<DeliveredNotification> deliveredNotifications() const = 0;

    // Unknown identifiers are ignored; an empty list changes nothing.
    virtual void removePendingRequests(const std::vector<std::string>& identifiers) = 0;
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
};

} // namespace pelimo
