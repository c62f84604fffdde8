#pragma once

#include "core/model/Json.h"

#include <optional>
#include <string>

namespace pelimo {

// One subscription of this device to a channel. Identity is the subscription, not the channel:
// two subscriptions to one channel are two rows.
struct SubscriptionSummary
{
    std::string applicationId{};
    std::string subscriptionId{};
    std::string applicationName{};
    std::optional<std::string> applicationIcon{};
    std::optional<std::string> applicationDescription{};
    std::string subscribeCode{};
    bool externalBound = false;
    std::optional<std::string> externalId{};
    std::optional<std::string> externalIdMode{}; // "off", "optional", "required" or whatever the service sends
    Timestamp createdAt{};

    const std::string &id() const { return subscriptionId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("applicationId", &SubscriptionSummary::applicationId),
            coding::field("subscriptionId", &SubscriptionSummary::subscriptionId),
            coding::field("applicationName", &SubscriptionSummary::applicationName),
            coding::field("applicationIcon", &SubscriptionSummary::applicationIcon),
            coding::field("applicationDescription", &SubscriptionSummary::applicationDescription),
            coding::field("subscribeCode", &SubscriptionSummary::subscribeCode),
            coding::field("externalBound", &SubscriptionSummary::externalBound),
            coding::field("externalId", &SubscriptionSummary::externalId),
            coding::field("externalIdMode", &SubscriptionSummary::externalIdMode),
            coding::field("createdAt", &SubscriptionSummary::createdAt),
        };
    }
};

} // namespace pelimo
