#pragma once

#include "app/common/Observed.h"
#include "core/dday/DDay.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleThread.h"
#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/store/Observation.h"
#include "core/todo/Todo.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pelimo {

class InboxAccess;

// What the sidebar and the menu-bar window summarise: the subscriptions with their unread counts,
// the newest received messages, the sidebar's channel search, the operator's channels with their
// unseen replies, and the personal D-Days and to-dos. The unread counts and the recent messages
// follow the local inbox live (start()); the rest is handed in by the services that own it.
class InboxOverview : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t recentLimit = 30;

    explicit InboxOverview(std::shared_ptr<InboxAccess> access, QObject* parent = nullptr);

    // Starts following the unread counts and the 30 newest received messages.
    void start();

    const std::vector<SubscriptionSummary>& subscriptions() const { return subscriptions_.get(); }
    void setSubscriptions(std::vector<SubscriptionSummary> value) { subscriptions_.set(std::move(value)); }
    const std::map<std::string, std::int64_t>& unread() const { return unread_.get(); }
    std::int64_t unreadCount(const std::string& channelId) const;
    std::int64_t unreadTotal() const { return unreadTotal_.get(); }
    const std::vector<InboxItem>& recentInbox() const { return recentInbox_.get(); }

    const std::string& appQuery() const { return appQuery_.get(); }
    void setAppQuery(std::string query) { appQuery_.set(std::move(query)); }
    std::vector<SubscriptionSummary> filteredSubscriptions() const;
    const SubscriptionSummary* subscriptionFor(const std::string& channelId) const;

    // The console account's side.
    bool loggedIn() const { return loggedIn_.get(); }
    void setLoggedIn(bool value) { loggedIn_.set(value); }
    const std::vector<ConsoleChannel>& operatedChannels() const { return operatedChannels_.get(); }
    void setOperatedChannels(std::vector<ConsoleChannel> value) { operatedChannels_.set(std::move(value)); }
    std::vector<ConsoleChannel> filteredOperatedChannels() const;
    const std::vector<OperatorUnseenChannel>& operatorChannels() const { return operatorChannels_.get(); }
    void setOperatorChannels(std::vector<OperatorUnseenChannel> value) { operatorChannels_.set(std::move(value)); }
    std::int64_t operatorUnseenTotal() const { return operatorUnseenTotal_.get(); }
    void setOperatorUnseenTotal(std::int64_t value) { operatorUnseenTotal_.set(value); }

    // The personal features' lists; dayTick() moves on at each change of calendar day so that
    // day-relative texts are computed again.
    const std::vector<DDay>& ddays() const { return ddays_.get(); }
    void setDDays(std::vector<DDay> value) { ddays_.set(std::move(value)); }
    const std::vector<Todo>& todos() const { return todos_.get(); }
    void setTodos(std::vector<Todo> value) { todos_.set(std::move(value)); }
    std::int64_t dayTick() const { return dayTick_.get(); }
    void advanceDay() { dayTick_.set(dayTick_.get() + 1); }

Q_SIGNALS:
    void subscriptionsChanged();
    void unreadChanged();
    void unreadTotalChanged();
    void recentInboxChanged();
    void appQueryChanged();
    void loggedInChanged();
    void operatedChannelsChanged();
    void operatorChannelsChanged();
    void operatorUnseenTotalChanged();
    void ddaysChanged();
    void todosChanged();
    void dayTickChanged();

private:
    void updateUnreadTotal();
    QCoro::Task<> startObserving(quint64 generation);

    std::shared_ptr<InboxAccess> access_;
    quint64 startGeneration_ = 0; // the newest start(); older starts' handles are dropped
    Observation unreadObservation_;
    Observation recentObservation_;

    Observed<std::vector<SubscriptionSummary>> subscriptions_{this, &InboxOverview::subscriptionsChanged};
    Observed<std::map<std::string, std::int64_t>> unread_{this, &InboxOverview::unreadChanged};
    Observed<std::int64_t> unreadTotal_{this, &InboxOverview::unreadTotalChanged};
    Observed<std::vector<InboxItem>> recentInbox_{this, &InboxOverview::recentInboxChanged};
    Observed<std::string> appQuery_{this, &InboxOverview::appQueryChanged};
    Observed<bool> loggedIn_{this, &InboxOverview::loggedInChanged};
    Observed<std::vector<ConsoleChannel>> operatedChannels_{this, &InboxOverview::operatedChannelsChanged};
    Observed<std::vector<OperatorUnseenChannel>> operatorChannels_{this, &InboxOverview::operatorChannelsChanged};
    Observed<std::int64_t> operatorUnseenTotal_{this, &InboxOverview::operatorUnseenTotalChanged};
    Observed<std::vector<DDay>> ddays_{this, &InboxOverview::ddaysChanged};
    Observed<std::vector<Todo>> todos_{this, &InboxOverview::todosChanged};
    Observed<std::int64_t> dayTick_{this, &InboxOverview::dayTickChanged};
};

} // namespace pelimo
