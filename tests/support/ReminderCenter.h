#pragma once

// A notification centre that keeps what a desktop centre would: the waiting requests by identifier
// and what is shown at once, and every identifier it was asked to withdraw, of waiting and of shown
// notifications.

#include "tests/support/QuietCenter.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace pelimo::testing {

class ReminderCenter : public QuietCenter {
public:
    void add(const NotificationRequest& request) override
    {
        if (request.trigger)
            pending[request.identifier] = request;
        else
            shown.push_back(request);
    }
    void removePendingRequests(const std::vector<std::string>& ids) override
    {
        withdrawnPending.insert(withdrawnPending.end(), ids.begin(), ids.end());
        for (const auto& id : ids)
            pending.erase(id);
    }
    void removeDeliveredNotifications(const std::vector<std::string>& ids) override
    {
        withdrawnShown.insert(withdrawnShown.end(), ids.begin(), ids.end());
    }

    std::vector<std::string> pendingIds() const
    {
        std::vector<std::string> ids;
        for (const auto& [id, request] : pending)
            ids.push_back(id);
        return ids;
    }
    bool withdrewPending(const std::string& id) const
    {
        return std::find(withdrawnPending.begin(), withdrawnPending.end(), id) != withdrawnPending.end();
    }
    bool withdrewShown(const std::string& id) const
    {
        return std::find(withdrawnShown.begin(), withdrawnShown.end(), id) != withdrawnShown.end();
    }

    std::map<std::string, NotificationRequest> pending;
    std::vector<NotificationRequest> shown;
    std::vector<std::string> withdrawnPending;
    std::vector<std::string> withdrawnShown;
};

} // namespace pelimo::testing
