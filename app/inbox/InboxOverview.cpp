#include "app/inbox/InboxOverview.h"

#include "core/inbox/InboxAccess.h"
#include "core/inbox/SidebarRules.h"

#include <QPointer>

namespace pelimo {

InboxOverview::InboxOverview(std::shared_ptr<InboxAccess> access, QObject* parent)
    : QObject(parent)
    , access_(std::move(access))
{
    // The total counts what the sidebar shows: unread messages of channels no longer subscribed
    // cannot be read there.
    connect(this, &InboxOverview::subscriptionsChanged, this, &InboxOverview::updateUnreadTotal);
}

void InboxOverview::start()
{
    QPointer<InboxOverview> self(this);
    unreadObservation_ = access_->observeUnread([self](UnreadSnapshot snapshot) {
        if (!self)
            return;
        self->unread_.set(std::move(snapshot.perApp));
        self->updateUnreadTotal();
    });
    recentObservation_ = access_->observeItems(std::nullopt, recentLimit, [self](std::vector<InboxItem> items) {
        if (self)
            self->recentInbox_.set(std::move(items)); // compared item by item; notifies only on a change
    });
}

void InboxOverview::updateUnreadTotal()
{
    unreadTotal_.set(SidebarRules::shownUnreadTotal(unread(), subscriptions()));
}

std::int64_t InboxOverview::unreadCount(const std::string& channelId) const
{
    const auto it = unread().find(channelId);
    return it == unread().end() ? 0 : it->second;
}

std::vector<SubscriptionSummary> InboxOverview::filteredSubscriptions() const
{
    return SidebarRules::filterSubscriptions(subscriptions(), appQuery());
}

const SubscriptionSummary* InboxOverview::subscriptionFor(const std::string& channelId) const
{
    for (const SubscriptionSummary& subscription : subscriptions())
        if (subscription.applicationId == channelId)
            return &subscription;
    return nullptr;
}

std::vector<ConsoleChannel> InboxOverview::filteredOperatedChannels() const
{
    if (!loggedIn())
        return {};
    return SidebarRules::filterOperatedChannels(operatedChannels(), appQuery());
}

} // namespace pelimo
