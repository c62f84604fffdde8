#include "core/store/SubscriptionRow.h"

#include "core/store/PelDate.h"

namespace pelimo {

SubscriptionRow SubscriptionRow::fromSummary(const SubscriptionSummary& summary, bool locallyRemoved)
{
    SubscriptionRow row;
    row.subscription_id = summary.subscriptionId;
    row.app_id = summary.applicationId;
    row.app_name = summary.applicationName;
    row.app_icon = summary.applicationIcon;
    row.app_description = summary.applicationDescription;
    row.subscribe_code = summary.subscribeCode;
    row.external_bound = summary.externalBound;
    row.external_id = summary.externalId;
    row.external_id_mode = summary.externalIdMode;
    row.created_at = PelDate::string(summary.createdAt);
    row.locally_removed = locallyRemoved;
    return row;
}

SubscriptionSummary SubscriptionRow::toSummary() const
{
    SubscriptionSummary summary;
    summary.applicationId = app_id;
    summary.subscriptionId = subscription_id;
    summary.applicationName = app_name;
    summary.applicationIcon = app_icon;
    summary.applicationDescription = app_description;
    summary.subscribeCode = subscribe_code;
    summary.externalBound = external_bound;
    summary.externalId = external_id;
    summary.externalIdMode = external_id_mode;
    summary.createdAt = PelDate::date(created_at).value_or(Timestamp{});
    return summary;
}

} // namespace pelimo
