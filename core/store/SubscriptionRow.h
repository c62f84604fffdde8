#pragma once

#include "core/model/Json.h"
#include "core/model/SubscriptionSummary.h"

#include <optional>
#include <string>

namespace pelimo {

// One row of "subscriptions": a subscription of this device as stored.
struct SubscriptionRow {
    static constexpr const char* tableName = "subscriptions";

    std::string subscription_id;
    std::string app_id;
    std::string app_name;
    std::optional<std::string> app_icon;
    std::optional<std::string> app_description;
    std::string subscribe_code;
    bool external_bound = false;
    std::optional<std::string> external_id;
    std::optional<std::string> external_id_mode; // passed through unchecked
    std::string created_at;
    bool locally_removed = false; // kept when the list is replaced; hides the row from reads

    static SubscriptionRow fromSummary(const SubscriptionSummary& summary, bool locallyRemoved);

    // The summary back; an unreadable creation time reads as 1970-01-01T00:00:00Z.
    SubscriptionSummary toSummary() const;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscription_id", &SubscriptionRow::subscription_id),
            coding::field("app_id", &SubscriptionRow::app_id),
            coding::field("app_name", &SubscriptionRow::app_name),
            coding::field("app_icon", &SubscriptionRow::app_icon),
            coding::field("app_description", &SubscriptionRow::app_description),
            coding::field("subscribe_code", &SubscriptionRow::subscribe_code),
            coding::field("external_bound", &SubscriptionRow::external_bound),
            coding::field("external_id", &SubscriptionRow::external_id),
            coding::field("external_id_mode", &SubscriptionRow::external_id_mode),
            coding::field("created_at", &SubscriptionRow::created_at),
            coding::field("locally_removed", &SubscriptionRow::locally_removed),
        };
    }
};

} // namespace pelimo
