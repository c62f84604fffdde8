#include "app/inbox/InboxOverview.h"

#include "core/inbox/InboxAccess.h"
#include "core/inbox/SidebarRules.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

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
    startObserving(++startGeneration_);
}

QCoro::Task<> InboxOverview::startObserving(quint64 generation)
{
    // Each observation reads its first value while it starts; that read goes to the pool, so a
    // large inbox does not hold up the GUI thread at start-up. The values arrive on the GUI
    // thread through the store's dispatcher.
    QPointer<InboxOverview> self(this);
    auto starting = QtConcurrent::run([self, access = access_, generation] {
        auto current = [self, generation] { return self && self->startGeneration_ == generation; };
        auto unread = std::make_shared<Observation>(access->observeUnread([self, current](UnreadSnapshot snapshot) {
            if (!current())
                return;
            self->unread_.set(std::move(snapshot.perApp));
            self->updateUnreadTotal();
        }));
        auto recent = std::make_shared<Observation>(
            access->observeItems(std::nullopt, recentLimit, [self, current](std::vector<InboxItem> items) {
                if (current())
                    self->recentInbox_.set(std::move(items)); // compared item by item; notifies only on a change
            }));
        return std::make_pair(std::move(unread), std::move(recent));
    });
    auto observations = co_await starting;
    if (!self || generation != startGeneration_)
        co_return; // superseded: dropping the handles ends the observations
    unreadObservation_ = std::move(*observations.first);
    recentObservation_ = std::move(*observations.second);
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
