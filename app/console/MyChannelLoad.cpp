// The channel load behind the dashboard: the channel's record, recent messages, release requests,
// figures and open question, with its members streaming in beside them; and the dashboard's
// refresh.

#include "app/console/MyChannelStore.h"

#include "core/api/APIClient.h"
#include "core/calendar/Calendar.h"
#include "core/console/MyChannelLogic.h"

#include <QPointer>

namespace pelimo {

QCoro::Task<> MyChannelStore::load(std::string appId)
{
    return loadChannel(std::move(appId), MemberReading::whole);
}

QCoro::Task<> MyChannelStore::loadChannel(std::string appId, MemberReading reading)
{
    QPointer<MyChannelStore> self(this);
    if (!this->appId() || *this->appId() != appId)
        switchChannel(appId);
    const auto session = this->session();
    if (!session)
        co_return;
    const std::uint64_t generation = ++loadGeneration_;
    // Applied only while this is the newest load and its channel is on screen.
    const auto current = [&] { return self && generation == loadGeneration_ && this->appId() == appId; };
    loading_.set(true);
    errorMessage_.set(std::nullopt);

    // Every request goes out at once. The members come page after page: for a list not shown yet
    // each page appears as it arrives (the first after one round trip); a list already on screen
    // is replaced once, whole, or, after one of the store's own operations, only caught up from
    // its start. The figures do not wait for them.
    const std::string s = *session;
    auto abandoned = std::make_shared<bool>(false);
    auto members = reading == MemberReading::catchUp && membersWhole_
        ? catchUpMembers(s, appId,
                         [self, generation, abandoned] {
                             return self && generation == self->loadGeneration_ && !*abandoned;
                         })
        : streamMembers(s, appId, generation, subscribers().empty(), abandoned);
    auto channelFuture = call([api = api_, s, appId] { return api->fetchChannel(s, appId); });
    auto historyFuture = call([api = api_, s, appId] {
        return api->fetchHistory(s, appId, std::nullopt, recentHistoryLimit);
    });
    auto requestsFuture = call([api = api_, s, appId] { return api->listReleaseRequests(s, appId); });
    auto usageFuture = call([api = api_, s, appId] { return api->fetchUsage(s, appId); });
    auto outcomesFuture = call([api = api_, s, appId] { return api->fetchOutcomes(s, appId); });
    auto dashboardPage = dashboardPager_->load(HistoryPager::Direction::first, s, appId);

    std::optional<APIError> failure;
    bool unreadable = false;
    bool failed = false;
    const auto take = [&](auto& outcome) {
        if (!outcome.ok()) {
            failed = true;
            failure = outcome.error;
            unreadable = outcome.unreadable;
        }
        return outcome.ok();
    };

    auto channel = co_await channelFuture;
    if (!current())
        co_return;
    if (take(channel))
        channel_.set(std::move(*channel.value));
    if (!failed) {
        auto recent = co_await historyFuture;
        if (!current())
            co_return;
        if (take(recent))
            history_.set(std::move(recent.value->messages));
    }
    if (!failed) {
        auto requests = co_await requestsFuture;
        if (!current())
            co_return;
        if (take(requests))
            releaseRequests_.set(std::move(*requests.value));
    }
    if (!failed) {
        co_await dashboardPage;
        if (!current())
            co_return;
        auto usage = co_await usageFuture;
        if (!current())
            co_return;
        if (take(usage))
            weeklySent_.set(MyChannelLogic::weeklySent(*usage.value, now(), Calendar::system()));
    }
    if (!failed) {
        auto outcomes = co_await outcomesFuture;
        if (!current())
            co_return;
        if (take(outcomes))
            avgReadRate_.set(MyChannelLogic::avgReadRate(*outcomes.value));
    }
    if (failed) {
        // A signed-out session or a vanished channel ends the members too; any other failure
        // lets them finish, as they do not depend on what failed.
        if (failure && (failure->status() == 401 || failure->status() == 404)) {
            *abandoned = true;
        } else {
            co_await members;
            if (!current())
                co_return;
        }
        auto ending = endFailedLoad(failure, unreadable, appId, generation);
        co_await ending;
        co_return;
    }

    // Question details, one at a time, cached for the channel (follow-up questions included).
    auto detailing = fetchAskDetails(s, history(), true, current);
    if (!co_await detailing)
        co_return;
    activeAskId_.set(MyChannelLogic::activeAskId(history(), askDetails(), now()));
    if (const auto open = activeAskId()) {
        auto fetching = call([api = api_, s, id = *open] { return api->fetchResponseStats(s, id); });
        auto stats = co_await fetching;
        if (!current())
            co_return;
        if (stats.ok())
            askStats_.edit([&](auto& map) { map[*open] = std::move(*stats.value); });
        else
            askStats_.edit([&](auto& map) { map.erase(*open); });
    }

    const MembersWalk walked = co_await members;
    if (!current())
        co_return;
    if (!walked.ok) {
        auto ending = endFailedLoad(walked.error, walked.unreadable, appId, generation);
        co_await ending;
        co_return;
    }
    newMemberCount_.set(MyChannelLogic::newMemberCount(subscribers(), lastSeenDate()));

    startAutoRefresh();
    auto hook = runOpenHook();
    co_await hook;
    if (current())
        loading_.set(false);
}

QCoro::Task<> MyChannelStore::endFailedLoad(std::optional<APIError> failure, bool unreadable, std::string appId,
                                            std::uint64_t generation)
{
    if (failure && failure->status() == 401) {
        // Signed out already, when the answer came (sessionGone).
    } else if (failure && failure->status() == 404) {
        channelGoneReset(appId);
    } else {
        errorMessage_.set(ConsoleTexts::errorText(failure, unreadable));
    }
    if (generation == loadGeneration_)
        loading_.set(false);
    co_return;
}

QCoro::Task<> MyChannelStore::reloadInBackground(std::string appId)
{
    auto reloading = loadChannel(std::move(appId), MemberReading::catchUp);
    co_await reloading;
}

QCoro::Task<bool> MyChannelStore::fetchAskDetails(std::string session, std::vector<ConsoleHistoryItem> items,
                                                 bool withFollowUps, std::function<bool()> current)
{
    for (const ConsoleHistoryItem& item : items) {
        if (item.kind != "ask" || (!withFollowUps && item.parentMessageId) || askDetails().count(item.messageId))
            continue;
        auto fetching = call([api = api_, session, id = item.messageId] {
            return api->fetchMessageDetail(session, id);
        });
        auto detail = co_await fetching;
        if (!current())
            co_return false;
        if (detail.ok())
            askDetails_.edit([&](auto& map) { map[item.messageId] = std::move(*detail.value); });
    }
    co_return true;
}

QCoro::Task<> MyChannelStore::refreshDashboard(std::string s)
{
    QPointer<MyChannelStore> self(this);
    const auto id = appId();
    if (!id || screen().kind != ConsoleScreen::Kind::dashboard)
        co_return;
    const auto current = [&] { return self && screen().kind == ConsoleScreen::Kind::dashboard && appId() == id; };
    auto fetching = call([api = api_, s, id = *id] {
        return api->fetchHistory(s, id, std::nullopt, recentHistoryLimit);
    });
    auto page = co_await fetching;
    if (!current())
        co_return;
    if (!page.ok()) {
        if (page.error && AutoRefresh::isChannelGone(page.error->status()))
            channelGoneReset(*id);
        co_return;
    }
    std::optional<std::vector<ConsoleHistoryItem>> fetched = std::move(page.value->messages);
    if (AutoRefresh::hasChanged(std::optional(history()), fetched)) {
        history_.set(*fetched);
        // A refresh leaves follow-up questions out, unlike a load.
        auto detailing = fetchAskDetails(s, *fetched, false, current);
        if (!co_await detailing)
            co_return;
    }
    // Every refresh: a question whose deadline passed is no longer featured.
    activeAskId_.set(MyChannelLogic::activeAskId(history(), askDetails(), now()));
    if (const auto open = activeAskId()) {
        auto counting = call([api = api_, s, mid = *open] { return api->fetchResponseStats(s, mid); });
        auto stats = co_await counting;
        if (!current())
            co_return;
        const auto known = askStats().find(*open);
        const std::optional<ResponseStats> old = known == askStats().end() ? std::nullopt : std::optional(known->second);
        std::optional<ResponseStats> fresh = std::move(stats.value);
        if (AutoRefresh::hasChanged(old, fresh))
            askStats_.edit([&](auto& map) { map[*open] = std::move(*fresh); });
    }
    auto paging = dashboardPager_->refreshFirstPage(s, *id);
    co_await paging;
}

} // namespace pelimo
