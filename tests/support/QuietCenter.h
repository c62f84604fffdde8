#pragma once

// A notification centre that is always there and allowed, takes every request and shows nothing.
// Tests and benchmarks that watch some of the traffic derive from it and override only that.

#include "core/notify/NotificationCenter.h"

#include <string>
#include <vector>

namespace pelimo::testing {

class QuietCenter : public NotificationCenter {
public:
    bool serviceAvailable() const override { return true; }
    NotifAuthStatus authorizationStatus() const override { return NotifAuthStatus::authorized; }
    void requestAuthorization() override {}
    void add(const NotificationRequest&) override {}
    std::vector<NotificationRequest> pendingRequests() const override { return {}; }
    std::vector<DeliveredNotification> deliveredNotifications() const override { return {}; }
    void removePendingRequests(const std::vector<std::string>&) override {}
    void removeDeliveredNotifications(const std::vector<std::string>&) override {}
};

} // namespace pelimo::testing
