#include "app/inbox/InboxFeedController.h"

#include "core/calendar/Localized.h"
#include "core/inbox/InboxAccess.h"
#include "core/inbox/InboxSearch.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

InboxFeedController::InboxFeedController(std::shared_ptr<InboxAccess> access, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , access_(std::move(access))
    , pool_(pool ? pool : QThreadPool::globalInstance())
{
    searchTimer_.setSingleShot(true);
    searchTimer_.setInterval(searchDelay);
    connect(&searchTimer_, &QTimer::timeout, this, [this] { reloadFeed(); });
}

InboxFeedController::~InboxFeedController() = default;

std::optional<std::string> InboxFeedController::selectedChannelId() const
{
    if (selection() && selection()->isApp())
        return selection()->id;
    return std::nullopt;
}

void InboxFeedController::setSelection(std::optional<SidebarItem> item)
{
    selection_.set(std::move(item));
}

void InboxFeedController::setQuery(std::string query)
{
    if (query_.set(std::move(query)))
        scheduleReload();
}

void InboxFeedController::scheduleReload()
{
    // A newer edit ends the previous wait early, and that edit's reload still happens: every
    // change of the text is applied, the last one after a quiet 250 ms.
    if (searchTimer_.isActive()) {
        searchTimer_.stop();
        reloadFeed();
    }
    searchTimer_.start();
}

void InboxFeedController::handleSelectionChange()
{
    if (selection() && detailNotice())
        detailNotice_.set(std::nullopt);
    const auto channel = selectedChannelId();
    Q_EMIT viewingChannelChanged(channel);
    if (channel) {
        reloadThenMarkRead(*channel);
        return;
    }
    // The feed belongs to a subscribed channel only: nothing of the last one stays behind.
    stopFeed();
    feedItems_.set({});
    if (selection() && selection()->kind == SidebarItem::Kind::myChannel)
        Q_EMIT operatedChannelSelected(selection()->id);
}

QCoro::Task<> InboxFeedController::reloadThenMarkRead(std::string channelId)
{
    QPointer<InboxFeedController> self(this);
    // Awaited tasks and futures are named values: GCC 12 destroys temporaries of a co_await
    // expression twice.
    auto reloading = reloadFeed();
    co_await reloading;
    if (!self)
        co_return;
    auto marking = runBlocking([access = access_, channelId] { access->markAppRead(channelId); });
    co_await marking;
}

QCoro::Task<> InboxFeedController::reloadFeed()
{
    const auto channel = selectedChannelId();
    if (!channel) {
        stopFeed();
        feedItems_.set({});
        co_return;
    }
    if (rawChannelId_ != *channel) {
        // What is loaded belongs to the channel shown before: never show it under this one.
        rawFeedItems_.clear();
        rawChannelId_ = *channel;
    }
    loading_.set(feedItems().empty());
    feedItems_.set(search_.filter(rawFeedItems_, query()));
    loadFeed(*channel);
    QPointer<InboxFeedController> self(this);
    auto fetching = runBlocking([access = access_, id = *channel] { access->refreshLatest(id, latestPageSize); });
    co_await fetching;
    if (self)
        loading_.set(false);
}

void InboxFeedController::loadFeed(const std::string& channelId)
{
    stopFeed();
    startFeed(channelId, ++feedGeneration_);
}

QCoro::Task<> InboxFeedController::startFeed(std::string channelId, quint64 generation)
{
    // The observation reads its first list while it starts; with a window of thousands of messages
    // that read must not hold up the GUI thread, so the observation is started on the pool. Its
    // deliveries arrive on the GUI thread through the store's dispatcher.
    QPointer<InboxFeedController> self(this);
    auto starting = QtConcurrent::run(pool_, [self, access = access_, channelId, window = feedWindow_, generation] {
        return std::make_shared<Observation>(access->observeItems(
            channelId, window,
            [self, channelId, generation](std::vector<InboxItem> items) {
                if (self && self->feedGeneration_ == generation)
                    self->deliverFeed(channelId, std::move(items));
            },
            [](const DatabaseError&) {}));
    });
    std::shared_ptr<Observation> observation = co_await starting;
    if (!self || generation != feedGeneration_)
        co_return; // superseded: dropping the handle ends the observation
    feedObservation_ = std::move(*observation);
}

void InboxFeedController::deliverFeed(const std::string& channelId, std::vector<InboxItem> items)
{
    if (!selection() || !selection()->isApp(channelId)) {
        // Another item was selected meanwhile: this observation has nothing more to show.
        stopFeed();
        return;
    }
    rawFeedItems_ = std::move(items);
    rawChannelId_ = channelId;
    // Observed::set compares the lists item by item and notifies only on a difference.
    feedItems_.set(search_.filter(rawFeedItems_, query()));
    if (shownGeneration_ != feedGeneration_) {
        shownGeneration_ = feedGeneration_;
        Q_EMIT feedShown(channelId);
    }
}

void InboxFeedController::stopFeed()
{
    ++feedGeneration_; // deliveries already on their way are dropped
    feedObservation_.cancel();
}

void InboxFeedController::loadMoreFeed()
{
    const auto channel = selectedChannelId();
    if (!channel)
        return;
    feedWindow_ += feedWindowStep;
    loadFeed(*channel);
}

void InboxFeedController::openMessage(const std::string& channelId, const std::string& messageId)
{
    Q_EMIT openInboxRequested();
    highlightId_.set(messageId);
    pendingScroll_.set(messageId);
    showMessage(channelId, messageId);
}

void InboxFeedController::openChannel(const std::string& channelId)
{
    Q_EMIT openInboxRequested();
    if (selection() && selection()->isApp(channelId))
        return;
    setSelection(SidebarItem::app(channelId));
    Q_EMIT viewingChannelChanged(channelId);
}

QCoro::Task<> InboxFeedController::showMessage(std::string channelId, std::string messageId)
{
    QPointer<InboxFeedController> self(this);
    if (selection() && selection()->isApp(channelId)) {
        auto reloading = reloadFeed();
        co_await reloading;
        if (!self)
            co_return;
    } else {
        setSelection(SidebarItem::app(channelId));
        Q_EMIT viewingChannelChanged(channelId);
    }
    QTimer::singleShot(highlightTime, this, [this, messageId] {
        if (highlightId() == messageId)
            highlightId_.set(std::nullopt);
    });
}

QCoro::Task<> InboxFeedController::deleteMessage(const std::string& messageId)
{
    // The card leaves the feed when the observation delivers the channel without it.
    auto deleting = runBlocking([access = access_, ids = std::vector<std::string>{messageId}] { access->deleteMessages(ids); });
    co_await deleting;
}

QCoro::Task<> InboxFeedController::unsubscribe(SubscriptionSummary subscription)
{
    const bool wasSelected = selection() && selection()->isApp(subscription.applicationId);
    const auto prior = selection();
    unsubscribeError_.set(std::nullopt);
    QPointer<InboxFeedController> self(this);
    bool accepted = false;
    if (unsubscribeHook_) {
        auto sending = unsubscribeHook_(subscription);
        accepted = co_await sending;
    }
    if (!self)
        co_return;
    if (accepted) {
        // Still on the channel, or on nothing because the refresh took the channel away: the
        // notice says the user's own act. Another item chosen meanwhile stays as it is.
        if (wasSelected && (selection() == prior || !selection())) {
            setSelection(std::nullopt);
            detailNotice_.set(DetailNoticeKind::unsubscribed());
        }
    } else {
        detailNotice_.set(DetailNoticeKind::unsubscribeFailed());
        unsubscribeError_.set(localized("연결을 확인한 뒤 다시 시도해 주십시오."));
    }
}

QCoro::Task<> InboxFeedController::runBlocking(std::function<void()> work)
{
    // Failures of these actions are silent by design (a failed delete leaves the card, a failed
    // mark-read is tried again at the next selection); nothing may escape into the pool.
    auto running = QtConcurrent::run(pool_, [work = std::move(work)] {
        try {
            work();
        } catch (...) {
        }
    });
    co_await running;
}

} // namespace pelimo
