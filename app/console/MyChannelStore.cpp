// The store's own state: construction, the owner's hooks, the screen on show, the session, the
// last-seen date, the change of channel and the toast. Each screen's data path has a file of its
// own beside this one (MyChannelLoad, MyChannelMembers, MyChannelOperations, MyChannelSending,
// MyChannelResponses, MyChannelThreads) and the refresh loop is in MyChannelRefresh.

#include "app/console/MyChannelStore.h"

#include "app/console/AccountStore.h"
#include "core/api/Url.h"
#include "core/model/DateCoding.h"
#include "core/settings/KeyValueStore.h"

#include <QPointer>
#include <QTimer>

namespace pelimo {

namespace {

Timestamp systemNow()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

MyChannelStore::MyChannelStore(Setup setup, QObject* parent)
    : QObject(parent)
    , api_(std::move(setup.api))
    , account_(setup.account)
    , pool_(setup.pool ? setup.pool : QThreadPool::globalInstance())
    , defaults_(setup.defaults)
    , environment_(std::move(setup.environment))
    , clock_(systemNow)
{
    if (setup.codec) {
        preparer_ = [codec = setup.codec](const std::string& data, const std::string& name) {
            return ImageAttachment::prepare(*codec, data, name).takePrepared();
        };
    }
    dashboardPager_ = new HistoryPager(api_, dashboardPageSize, pool_, this);
    historyPager_ = new HistoryPager(api_, historyPageSize, pool_, this);
    for (HistoryPager* pager : {dashboardPager_, historyPager_})
        pager->setOnSessionGone([this] { sessionGone(); });
    connect(this, &MyChannelStore::subscribersChanged, this, [this] { ++membersVersion_; });
    autoRefreshTimer_.setInterval(std::chrono::seconds(AutoRefresh::intervalSeconds));
    connect(&autoRefreshTimer_, &QTimer::timeout, this, &MyChannelStore::autoRefreshTick);
}

MyChannelStore::~MyChannelStore() = default;


std::optional<std::string> MyChannelStore::session() const
{
    return account_ ? account_->session() : std::nullopt;
}

std::optional<MyChannelStore::Signed> MyChannelStore::signedIn() const
{
    const auto s = session();
    if (!s || !appId())
        return std::nullopt;
    return Signed{*s, *appId()};
}

void MyChannelStore::setOnChannelUpdated(Callback callback)
{
    onChannelUpdated_ = std::move(callback);
    Q_EMIT onChannelUpdatedChanged();
}

void MyChannelStore::setOnChannelGone(ChannelCallback callback)
{
    onChannelGone_ = std::move(callback);
    Q_EMIT onChannelGoneChanged();
}

void MyChannelStore::setOnAckChanged(Callback callback)
{
    onAckChanged_ = std::move(callback);
    Q_EMIT onAckChangedChanged();
}

void MyChannelStore::ackChanged()
{
    if (onAckChanged_)
        onAckChanged_();
}

void MyChannelStore::setScreen(ConsoleScreen screen)
{
    const bool changed = screen_.set(std::move(screen));
    // A screen that is on show is kept up to date: back on the dashboard, the loop starts again.
    if (changed && screen_.get().kind == ConsoleScreen::Kind::dashboard && autoRefreshStarted_ && appId())
        startAutoRefresh();
}

void MyChannelStore::setAttachment(AttachmentState value)
{
    ++uploadGeneration_;
    attachment_.set(std::move(value));
}

void MyChannelStore::sessionGone()
{
    // Signed out at once, whichever screen asked: no old figures stay on show as if current, and
    // the log-in says why.
    if (account_)
        account_->expireSession();
}

std::string MyChannelStore::lastSeenKey() const
{
    // QSettings reads "/" as a group separator: the id goes in encoded.
    return lastSeenPrefix + (appId() ? percentEncode(*appId()) : std::string());
}

std::optional<Timestamp> MyChannelStore::lastSeenDate() const
{
    if (!defaults_ || !appId())
        return std::nullopt;
    const auto text = defaults_->string(lastSeenKey());
    return text ? parseInternetDateTime(*text) : std::nullopt;
}

void MyChannelStore::markDashboardSeen()
{
    if (defaults_ && appId())
        defaults_->setValue(lastSeenKey(), formatInternetDateTime(now(), true));
    newMemberCount_.set(0);
}

void MyChannelStore::switchChannel(const std::string& appId)
{
    // A load of the previous channel still running is over: nothing of it shows.
    ++loadGeneration_;
    loading_.set(false);
    ++channelGeneration_;
    // What was shown or on its way for the previous channel is out of date.
    ++responseGeneration_;
    ++remindGeneration_;
    ++threadGeneration_;
    ++uploadGeneration_;
    appId_.set(appId);
    screen_.set(ConsoleScreen::dashboard());
    channel_.set(std::nullopt);
    subscribers_.set({});
    subscribersTruncated_.set(false);
    membersWhole_ = false;
    history_.set({});
    releaseRequests_.set({});
    activeAskId_.set(std::nullopt);
    askDetails_.set({});
    askStats_.set({});
    selecting_.set(false);
    selectedSubs_.set({});
    // Nothing of the previous channel may be sent to, or shown under, this one.
    composerOpen_.set(false);
    composerPrefill_.set(std::nullopt);
    attachment_.set(AttachmentState{});
    remindOpen_.set(false);
    remindMessageId_.set(std::nullopt);
    remindDetail_.set(std::nullopt);
    remindTargets_.set({});
    remindLoading_.set(false);
    remindLoadFailed_.set(false);
    responseDetail_.set(std::nullopt);
    responseStats_.set(std::nullopt);
    responseLoadFailed_.set(false);
    recipients_.set({});
    recipientsTruncated_.set(false);
    recipientsError_.set(std::nullopt);
    unseenRecipients_.set({});
    threadTurns_.set({});
    threadSummaries_.set({});
    threadSummariesMessageId_.reset();
    threadSummariesError_.set(std::nullopt);
    threadLoading_.set(false);
    threadLoadFailed_.set(false);
    scheduled_.set({});
    scheduledError_.set(std::nullopt);
    weeklySent_.set(0);
    avgReadRate_.set(std::nullopt);
    newMemberCount_.set(0);
    errorMessage_.set(std::nullopt);
    autoRefreshTimer_.stop();
    autoRefreshStarted_ = false;
    dashboardPager_->reset();
    historyPager_->reset();
}

void MyChannelStore::channelGoneReset(const std::string& appId)
{
    channel_.set(std::nullopt);
    subscribers_.set({});
    membersWhole_ = false;
    history_.set({});
    releaseRequests_.set({});
    activeAskId_.set(std::nullopt);
    askDetails_.set({});
    askStats_.set({});
    autoRefreshTimer_.stop();
    autoRefreshStarted_ = false;
    if (onChannelGone_)
        onChannelGone_(appId);
}

void MyChannelStore::showToast(std::string text)
{
    toastGen_.edit([](std::int64_t& gen) { ++gen; });
    toast_.set(std::move(text));
    const std::int64_t generation = toastGen();
    QTimer::singleShot(toastTime, this, [this, generation] {
        if (toastGen() == generation)
            toast_.set(std::nullopt);
    });
}

std::vector<std::string> MyChannelStore::subscriptionIds(const std::vector<ConsoleSubscriber>& members)
{
    std::vector<std::string> ids;
    for (const ConsoleSubscriber& member : members)
        ids.push_back(member.subscriptionId);
    return ids;
}

void MyChannelStore::clearSelection()
{
    selectedSubs_.set({});
}

} // namespace pelimo
