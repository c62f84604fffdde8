#include "app/console/MyChannelStore.h"

#include "app/console/AccountStore.h"
#include "app/console/ConsoleCall.h"
#include "app/console/ConsolePaging.h"
#include "core/api/APIClient.h"
#include "core/api/Url.h"
#include "core/calendar/Calendar.h"
#include "core/calendar/DateFormatting.h"
#include "core/console/ComposerValidation.h"
#include "core/console/ConsoleTexts.h"
#include "core/console/MyChannelLogic.h"
#include "core/model/DateCoding.h"
#include "core/settings/KeyValueStore.h"
#include "core/threads/ThreadRefresh.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace pelimo {

namespace {

Timestamp systemNow()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

template <class T>
std::optional<T> valueOf(ConsoleOutcome<T>&& outcome)
{
    return std::move(outcome.value);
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
    autoRefreshTimer_.setInterval(std::chrono::seconds(AutoRefresh::intervalSeconds));
    connect(&autoRefreshTimer_, &QTimer::timeout, this, &MyChannelStore::autoRefreshTick);
}

MyChannelStore::~MyChannelStore() = default;

std::optional<std::string> MyChannelStore::session() const
{
    return account_ ? account_->session() : std::nullopt;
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

// ---- Last seen ----------------------------------------------------------------------------------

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

// ---- Loading ------------------------------------------------------------------------------------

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

QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::streamMembers(std::string session, std::string appId,
                                                                       std::uint64_t generation, bool progressive,
                                                                       std::shared_ptr<bool> abandoned)
{
    QPointer<MyChannelStore> self(this);
    ConsolePaging::CursorWalk walk(ConsolePaging::memberCeiling);
    std::vector<ConsoleSubscriber> gathered;
    bool first = true;
    while (true) {
        auto fetching = call([api = api_, session, appId, cursor = walk.cursor()] {
            return api->listSubscribers(session, appId, cursor);
        });
        auto page = co_await fetching;
        if (!self || generation != loadGeneration_ || *abandoned)
            co_return MembersWalk{};
        if (!page.ok()) {
            if (progressive && !first)
                subscribersTruncated_.set(true); // what is shown is not the whole list
            co_return MembersWalk{false, page.error, page.unreadable};
        }
        std::vector<ConsoleSubscriber>& members = page.value->subscribers;
        const std::size_t count = members.size();
        if (!progressive) {
            gathered.insert(gathered.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
        } else if (first) {
            subscribers_.set(std::move(members));
        } else {
            subscribers_.edit([&](std::vector<ConsoleSubscriber>& list) {
                list.insert(list.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
            });
        }
        first = false;
        if (!walk.advance(count, std::move(page.value->nextCursor)))
            break;
    }
    if (!progressive)
        subscribers_.set(std::move(gathered));
    subscribersTruncated_.set(walk.truncated());
    co_return MembersWalk{true, std::nullopt};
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

QCoro::Task<> MyChannelStore::load(std::string appId)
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
    // is replaced once, whole. The figures do not wait for them.
    const std::string s = *session;
    auto abandoned = std::make_shared<bool>(false);
    auto members = streamMembers(s, appId, generation, subscribers().empty(), abandoned);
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

// ---- Operations ---------------------------------------------------------------------------------

QCoro::Task<bool> MyChannelStore::operate(std::function<void(APIClient&, const std::string& session)> operation,
                                          bool sameChannel)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return false;
    const std::uint64_t channel = channelGeneration_;
    auto sending = call([api = api_, s = *s, operation = std::move(operation)] { operation(*api, s); });
    auto answer = co_await sending;
    if (!self || (sameChannel && channel != channelGeneration_))
        co_return false;
    if (!answer.ok()) {
        errorMessage_.set(ConsoleTexts::errorText(answer.error, answer.unreadable));
        co_return false;
    }
    co_return true;
}

QCoro::Task<> MyChannelStore::approveReleaseRequest(ReleaseRequest request)
{
    auto approving = operate([id = request.id](APIClient& api, const std::string& s) { api.approveReleaseRequest(s, id); },
                             false);
    if (!co_await approving)
        co_return;
    if (const auto id = appId()) {
        auto reloading = load(*id);
        co_await reloading;
    }
}

QCoro::Task<> MyChannelStore::dismissReleaseRequest(ReleaseRequest request)
{
    auto dismissing = operate([id = request.id](APIClient& api, const std::string& s) { api.dismissReleaseRequest(s, id); },
                              true);
    if (!co_await dismissing)
        co_return;
    releaseRequests_.edit([&](auto& list) { std::erase_if(list, [&](const ReleaseRequest& r) { return r.id == request.id; }); });
}

std::optional<ReleaseRequest> MyChannelStore::findReleaseRequest(const ConsoleSubscriber& member) const
{
    if (!member.externalId)
        return std::nullopt;
    for (const ReleaseRequest& request : releaseRequests()) {
        if (request.externalId == *member.externalId)
            return request;
    }
    return std::nullopt;
}

QCoro::Task<> MyChannelStore::updateMember(ConsoleSubscriber member, std::optional<std::string> displayName,
                                           std::optional<std::string> note)
{
    auto updating = operate(
        [id = member.subscriptionId, displayName, note](APIClient& api, const std::string& s) {
            api.updateSubscriber(s, id, displayName, note);
        },
        false);
    if (!co_await updating)
        co_return;
    if (const auto id = appId()) {
        auto reloading = load(*id);
        co_await reloading;
    }
}

QCoro::Task<> MyChannelStore::removeMember(ConsoleSubscriber member)
{
    auto removing = operate(
        [id = member.subscriptionId](APIClient& api, const std::string& s) { api.removeSubscriber(s, id); }, true);
    if (!co_await removing)
        co_return;
    subscribers_.edit([&](auto& list) {
        std::erase_if(list, [&](const ConsoleSubscriber& m) { return m.subscriptionId == member.subscriptionId; });
    });
}

QCoro::Task<bool> MyChannelStore::saveSettings(std::map<std::string, std::optional<std::string>> fields)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return false;
    auto saving = call([api = api_, s = *s, id = *id, fields = std::move(fields)] {
        return api->updateChannel(s, id, fields);
    });
    auto answer = co_await saving;
    if (!self)
        co_return false;
    if (!answer.ok()) {
        errorMessage_.set(ConsoleTexts::errorText(answer.error, answer.unreadable));
        co_return false;
    }
    // The operator may have moved to another channel meanwhile: its settings stay its own.
    if (appId() == id)
        channel_.set(std::move(*answer.value));
    if (account_) {
        auto reloading = account_->reloadChannels();
        co_await reloading;
        if (!self)
            co_return true;
    }
    if (onChannelUpdated_)
        onChannelUpdated_();
    co_return true;
}

QCoro::Task<> MyChannelStore::loadScheduled()
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return;
    auto listing = call([api = api_, s = *s, id = *id] { return api->listScheduledMessages(s, id); });
    auto answer = co_await listing;
    if (!self || appId() != id)
        co_return;
    if (answer.ok()) {
        scheduled_.set(std::move(*answer.value));
        scheduledError_.set(std::nullopt);
    } else {
        // The list keeps what it showed: a failed load is not an empty schedule.
        scheduledError_.set(ConsoleTexts::errorText(answer.error, answer.unreadable));
    }
}

QCoro::Task<std::optional<std::string>> MyChannelStore::cancelScheduled(std::string scheduledId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return std::string(ConsoleTexts::loginRequired);
    auto cancelling = call([api = api_, s = *s, scheduledId] { api->cancelScheduledMessage(s, scheduledId); });
    auto answer = co_await cancelling;
    if (!answer.ok())
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    if (self)
        scheduled_.edit([&](auto& list) { std::erase_if(list, [&](const ScheduledMessage& m) { return m.id == scheduledId; }); });
    co_return std::nullopt;
}

QCoro::Task<> MyChannelStore::loadHistoryPage(HistoryPager* pager, HistoryPager::Direction direction)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id || !pager)
        co_return;
    auto loading = pager->load(direction, *s, *id);
    const auto text = co_await loading;
    if (self && text)
        showToast(*text);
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

QCoro::Task<> MyChannelStore::uploadImage(std::string data, std::string displayName)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return;
    // This intake's token: a later intake, a cleared attachment or another channel makes its
    // answer stale.
    const std::uint64_t intake = ++uploadGeneration_;
    attachment_.set(AttachmentState::preparing());
    auto preparing = QtConcurrent::run(pool_, [preparer = preparer_, data = std::move(data), displayName] {
        return preparer ? preparer(data, displayName) : std::optional<Prepared>();
    });
    std::optional<Prepared> prepared = co_await preparing;
    if (!self || intake != uploadGeneration_)
        co_return;
    if (!prepared) {
        attachment_.set(AttachmentState::failed("이미지를 읽을 수 없습니다."));
        co_return;
    }
    attachment_.set(AttachmentState::uploading(*prepared));
    auto uploading = uploadTo(*s, *id, prepared->jpeg);
    const Uploaded uploaded = co_await uploading;
    if (!self || intake != uploadGeneration_)
        co_return;
    if (uploaded.url)
        attachment_.set(AttachmentState::ready(*prepared, *uploaded.url));
    else
        attachment_.set(AttachmentState::failed(uploaded.error.value_or(std::string())));
}

QCoro::Task<std::optional<std::string>> MyChannelStore::send(std::string kind, std::optional<std::string> title,
                                                             std::string body,
                                                             std::optional<std::vector<std::string>> choices,
                                                             std::optional<Timestamp> deadline)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return std::string(ConsoleTexts::loginRequired);
    ConsoleSendBody message = composedBody(std::move(kind), std::move(title), std::move(body), std::move(choices), deadline);
    const std::uint64_t channel = channelGeneration_;
    auto sending = call([api = api_, s = *s, id = *id, message = std::move(message)] {
        return api->sendMessage(s, id, message);
    });
    auto answer = co_await sending;
    if (!answer.ok())
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    if (!self)
        co_return std::nullopt;
    if (channel == channelGeneration_) {
        selecting_.set(false);
        selectedSubs_.set({});
        setAttachment(AttachmentState{});
        // The history, figures and open question follow behind; the composer closes now.
        reloadInBackground(*id);
    }
    co_return std::nullopt;
}

ConsoleSendBody MyChannelStore::composedBody(std::string kind, std::optional<std::string> title, std::string body,
                                             std::optional<std::vector<std::string>> choices,
                                             std::optional<Timestamp> deadline) const
{
    ConsoleSendBody message;
    // An empty prefill is the members screen's empty choice, never "everyone".
    message.to = composerPrefill() ? SendTarget::subs(subscriptionIds(*composerPrefill())) : SendTarget::broadcast();
    message.kind = std::move(kind);
    message.title = std::move(title);
    message.body = std::move(body);
    message.choices = std::move(choices);
    message.expiresAt = deadline;
    message.image = attachment().url();
    return message;
}

QCoro::Task<std::optional<std::string>> MyChannelStore::schedule(std::string kind, std::optional<std::string> title,
                                                                 std::string body,
                                                                 std::optional<std::vector<std::string>> choices,
                                                                 std::optional<Timestamp> deadline, Timestamp at)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return std::string(ConsoleTexts::loginRequired);
    ConsoleSendBody message = composedBody(std::move(kind), std::move(title), std::move(body), std::move(choices), deadline);
    const std::uint64_t channel = channelGeneration_;
    auto scheduling = call([api = api_, s = *s, id = *id, message = std::move(message), at] {
        return api->scheduleMessage(s, id, message, at);
    });
    auto answer = co_await scheduling;
    if (!answer.ok())
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    if (!self || channel != channelGeneration_)
        co_return std::nullopt;
    selecting_.set(false);
    selectedSubs_.set({});
    setAttachment(AttachmentState{});
    showToast(MyChannelLogic::scheduledSendLine(at, Calendar::system(), currentLocaleId()));
    auto listing = loadScheduled();
    co_await listing;
    co_return std::nullopt;
}

QCoro::Task<MyChannelStore::Uploaded> MyChannelStore::upload(std::string jpeg)
{
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return Uploaded{std::nullopt, std::string(ConsoleTexts::loginRequired)};
    auto uploading = uploadTo(*s, *id, std::move(jpeg));
    co_return co_await uploading;
}

QCoro::Task<MyChannelStore::Uploaded> MyChannelStore::uploadTo(std::string session, std::string appId, std::string jpeg)
{
    auto uploading = call([api = api_, session = std::move(session), appId = std::move(appId), jpeg = std::move(jpeg)] {
        return api->uploadImage(session, appId, jpeg);
    });
    auto answer = co_await uploading;
    if (answer.ok())
        co_return Uploaded{answer.value->url, std::nullopt};
    co_return Uploaded{std::nullopt, answer.error || answer.unreadable
                                         ? ConsoleTexts::errorText(answer.error, answer.unreadable)
                                         : std::string("이미지를 올리지 못했습니다.")};
}

QCoro::Task<> MyChannelStore::reloadInBackground(std::string appId)
{
    auto reloading = load(std::move(appId));
    co_await reloading;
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

void MyChannelStore::openRemind(std::string messageId)
{
    const std::uint64_t generation = ++remindGeneration_;
    remindMessageId_.set(messageId);
    std::optional<ConsoleMessageDetail> detail;
    if (const auto it = askDetails().find(messageId); it != askDetails().end())
        detail = it->second;
    else if (responseDetail() && responseDetail()->id == messageId)
        detail = responseDetail();
    remindDetail_.set(std::move(detail));
    remindTargets_.set({});
    remindLoading_.set(true);
    remindLoadFailed_.set(false);
    remindOpen_.set(true);
    remindLoad(std::move(messageId), generation);
}

QCoro::Task<> MyChannelStore::remindLoad(std::string messageId, std::uint64_t generation)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s) {
        remindLoading_.set(false);
        co_return;
    }
    const auto stale = [&] { return !self || generation != remindGeneration_ || remindMessageId() != messageId; };
    if (!remindDetail()) {
        auto fetching = call([api = api_, s = *s, messageId] { return api->fetchMessageDetail(s, messageId); });
        auto detail = co_await fetching;
        if (stale())
            co_return;
        if (!detail.ok()) {
            remindLoadFailed_.set(true);
            remindLoading_.set(false);
            co_return;
        }
        remindDetail_.set(std::move(*detail.value));
    }
    auto listing = call([api = api_, s = *s, messageId] {
        return ConsolePaging::allRecipients(*api, s, messageId, std::string("none"));
    });
    auto recipients = co_await listing;
    if (stale())
        co_return;
    if (recipients.ok())
        remindTargets_.set(MyChannelLogic::remindTargetIds(recipients.value->items));
    else
        remindLoadFailed_.set(true);
    remindLoading_.set(false);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::sendReminder(std::string title, std::string body)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    if (!s || !id)
        co_return std::string(ConsoleTexts::loginRequired);
    if (auto invalid = ComposerValidation::validateContent("notify", body, std::nullopt, std::nullopt, false, now()))
        co_return invalid;
    const std::vector<std::string> targets = remindTargets();
    // An empty list would be a send to nobody reported as done.
    if (targets.empty())
        co_return std::string("다시 알릴 구성원이 없습니다.");
    ConsoleSendBody message;
    message.to = SendTarget::subs(targets);
    message.kind = "notify";
    if (!title.empty())
        message.title = std::move(title);
    message.body = std::move(body);
    auto sending = call([api = api_, s = *s, id = *id, message = std::move(message)] {
        return api->sendMessage(s, id, message);
    });
    auto answer = co_await sending;
    if (!answer.ok())
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    if (self) {
        remindOpen_.set(false);
        showToast("미응답 " + std::to_string(targets.size()) + "명에게 다시 알렸습니다");
    }
    co_return std::nullopt;
}

std::optional<ConsoleThreadSummary> MyChannelStore::findThreadSummary(const std::optional<std::string>& subscriptionId) const
{
    if (!subscriptionId)
        return std::nullopt;
    for (const ConsoleThreadSummary& summary : threadSummaries()) {
        if (summary.subscriptionId == *subscriptionId)
            return summary;
    }
    return std::nullopt;
}

std::vector<std::string> MyChannelStore::mineThreadIds() const
{
    std::vector<std::string> ids;
    for (const ConsoleThreadSummary& summary : threadSummaries()) {
        if (summary.state == "mine")
            ids.push_back(summary.subscriptionId);
    }
    return ids;
}

void MyChannelStore::stepMineThread(int offset)
{
    if (screen().kind != ConsoleScreen::Kind::thread)
        return;
    const std::vector<std::string> ids = mineThreadIds();
    if (ids.empty())
        return;
    const auto found = std::find(ids.begin(), ids.end(), screen().subscriptionId);
    const long count = long(ids.size());
    const long i = found == ids.end() ? 0 : long(found - ids.begin());
    const long j = ((i + offset) % count + count) % count;
    // The thread view on screen loads the thread it is switched to.
    showThread(screen().messageId, ids[std::size_t(j)]);
}

// ---- Responses and threads ----------------------------------------------------------------------

QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::streamRecipients(std::string session, std::string messageId,
                                                                          std::optional<std::string> filter,
                                                                          std::uint64_t generation,
                                                                          std::shared_ptr<RecipientGate> gate)
{
    QPointer<MyChannelStore> self(this);
    ConsolePaging::CursorWalk walk(ConsolePaging::recipientCeiling);
    while (true) {
        auto fetching = call([api = api_, session, messageId, filter, cursor = walk.cursor()] {
            return ConsolePaging::recipientPage(*api, session, messageId, filter, cursor);
        });
        auto page = co_await fetching;
        // Another load, another screen or another filter took over.
        if (!self || gate->abandoned || generation != responseGeneration_ || !screen().isResponse(messageId)
            || recipientFilter() != filter)
            co_return MembersWalk{};
        if (!page.ok()) {
            if (!recipients().empty())
                recipientsTruncated_.set(true); // what is shown is not the whole list
            co_return MembersWalk{false, page.error, page.unreadable};
        }
        std::vector<ConsoleRecipient>& items = page.value->first;
        const std::size_t count = items.size();
        std::vector<ConsoleRecipient>& into = gate->held;
        into.insert(into.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        if (gate->open && !gate->held.empty()) {
            recipients_.edit([&](std::vector<ConsoleRecipient>& list) {
                list.insert(list.end(), std::make_move_iterator(gate->held.begin()), std::make_move_iterator(gate->held.end()));
            });
            gate->held.clear();
        }
        if (!walk.advance(count, std::move(page.value->second)))
            break;
    }
    recipientsTruncated_.set(walk.truncated());
    co_return MembersWalk{true, std::nullopt};
}

QCoro::Task<> MyChannelStore::loadResponse(std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    const std::uint64_t generation = ++responseGeneration_;
    // Applied only while this load is the newest and its message's screen is on show.
    const auto current = [&] { return self && generation == responseGeneration_ && screen().isResponse(messageId); };
    responseDetail_.set(std::nullopt);
    responseStats_.set(std::nullopt);
    recipients_.set({});
    unseenRecipients_.set({});
    responseLoadFailed_.set(false);
    responseListPending_ = false;
    recipientsTruncated_.set(false);
    recipientsError_.set(std::nullopt);
    // The message, its statistics and the first page of recipients go out at once; the
    // recipients show once the message and statistics do, page by page.
    const std::optional<std::string> filter = recipientFilter();
    auto gate = std::make_shared<RecipientGate>();
    auto detailFuture = call([api = api_, s = *s, messageId] { return api->fetchMessageDetail(s, messageId); });
    auto statsFuture = call([api = api_, s = *s, messageId] { return api->fetchResponseStats(s, messageId); });
    auto listing = streamRecipients(*s, messageId, filter, generation, gate);
    const auto fail = [&](const std::optional<APIError>& error, bool unreadable) {
        errorMessage_.set(ConsoleTexts::errorText(error, unreadable));
        responseLoadFailed_.set(true);
        // Nothing more of this load shows; the recipients still coming are dropped.
        gate->abandoned = true;
    };
    auto detail = co_await detailFuture;
    if (!current())
        co_return;
    if (!detail.ok()) {
        fail(detail.error, detail.unreadable);
        co_return;
    }
    responseDetail_.set(std::move(*detail.value));
    auto stats = co_await statsFuture;
    if (!current())
        co_return;
    if (!stats.ok()) {
        fail(stats.error, stats.unreadable);
        co_return;
    }
    responseStats_.set(std::move(*stats.value));
    gate->open = true;
    if (!gate->held.empty()) {
        recipients_.set(std::move(gate->held));
        gate->held.clear();
    }
    const MembersWalk list = co_await listing;
    if (!current())
        co_return;
    if (recipientFilter() != filter) {
        // The operator picked another filter meanwhile: its own load shows that list; the
        // answers are acknowledged by the refresh that shows them.
        responseListPending_ = true;
        co_return;
    }
    if (!list.ok) {
        fail(list.error, list.unreadable);
        recipientsError_.set(ConsoleTexts::errorText(list.error, list.unreadable));
        responseListPending_ = true;
        co_return;
    }
    // Taken before the acknowledgement, so the answers it acknowledges stay marked as new here.
    unseenRecipients_.set(UnseenReplySnapshot::unseenRecipientIds(unseenRecipients(), recipients()));
    auto acknowledging = call([api = api_, s = *s, messageId] { api->ackResponses(s, messageId); });
    co_await acknowledging;
    if (self)
        ackChanged();
}

QCoro::Task<> MyChannelStore::loadRecipients(std::optional<std::string> filter)
{
    QPointer<MyChannelStore> self(this);
    recipientFilter_.set(filter);
    const auto s = session();
    if (!s || screen().kind != ConsoleScreen::Kind::response)
        co_return;
    const ConsoleScreen shown = screen();
    const std::uint64_t generation = responseGeneration_;
    auto listing = call([api = api_, s = *s, messageId = shown.messageId, filter] {
        return ConsolePaging::allRecipients(*api, s, messageId, filter);
    });
    auto list = co_await listing;
    if (!self || screen() != shown || generation != responseGeneration_ || recipientFilter() != filter)
        co_return;
    if (list.ok()) {
        recipients_.set(std::move(list.value->items));
        recipientsTruncated_.set(list.value->truncated);
        recipientsError_.set(std::nullopt);
    } else {
        // The rows of the filter before would stand under the new chip as if they were its own.
        recipients_.set({});
        recipientsTruncated_.set(false);
        recipientsError_.set(ConsoleTexts::errorText(list.error, list.unreadable));
    }
}

std::optional<std::string> MyChannelStore::responseReadSummary() const
{
    if (!responseDetail() || !responseStats())
        return std::nullopt;
    const DeliveryCounts& d = responseStats()->deliveries;
    return MyChannelLogic::readLine(responseDetail()->title, responseDetail()->body, responseDetail()->kind,
                                    *responseStats(), d.queued + d.sent + d.failed);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::fetchRecipientsCSV(std::string messageId)
{
    const auto s = session();
    if (!s)
        co_return std::nullopt;
    auto downloading = call([api = api_, s = *s, messageId] { return api->downloadRecipientsCSV(s, messageId); });
    auto csv = co_await downloading;
    co_return valueOf(std::move(csv));
}

QCoro::Task<> MyChannelStore::loadThreadSummaries(std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    const std::uint64_t channel = channelGeneration_;
    auto listing = call([api = api_, s = *s, messageId] { return api->listThreads(s, messageId); });
    auto list = co_await listing;
    if (!self || channel != channelGeneration_)
        co_return;
    if (list.ok()) {
        threadSummaries_.set(std::move(*list.value));
        threadSummariesMessageId_ = messageId;
        threadSummariesError_.set(std::nullopt);
    } else {
        // The threads shown stay when they are this message's; another message's never show here.
        if (threadSummariesMessageId_ != messageId) {
            threadSummaries_.set({});
            threadSummariesMessageId_ = messageId;
        }
        threadSummariesError_.set(ConsoleTexts::errorText(list.error, list.unreadable));
    }
}

void MyChannelStore::openThread(std::string messageId, std::string subscriptionId)
{
    showThread(messageId, subscriptionId);
    loadThread(messageId, subscriptionId);
}

void MyChannelStore::showThread(const std::string& messageId, const std::string& subscriptionId)
{
    screen_.set(ConsoleScreen::thread(messageId, subscriptionId));
    unseenRecipients_.edit([&](auto& set) { set.erase(subscriptionId); });
    startAutoRefresh();
}

QCoro::Task<> MyChannelStore::loadThread(std::string messageId, std::string subscriptionId)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return;
    const std::uint64_t generation = ++threadGeneration_;
    threadLoading_.set(true);
    threadLoadFailed_.set(false);
    threadTurns_.set({});
    auto fetching = call([api = api_, s = *s, messageId, subscriptionId] {
        return api->fetchThread(s, messageId, subscriptionId);
    });
    auto page = co_await fetching;
    if (!self)
        co_return;
    const bool onScreen = screen().isThread(messageId, subscriptionId);
    const bool newest = generation == threadGeneration_;
    if (page.ok()) {
        if (onScreen) {
            threadTurns_.set(std::move(page.value->turns));
            auto marking = call([api = api_, s = *s, messageId, subscriptionId] {
                api->markThreadSeen(s, messageId, subscriptionId);
            });
            co_await marking;
            if (!self)
                co_return;
            ackChanged();
        }
    } else if (page.hasStatus(401)) {
        // Signed out already, when the answer came (sessionGone).
    } else if (onScreen && newest) {
        threadLoadFailed_.set(true);
    }
    if (generation == threadGeneration_)
        threadLoading_.set(false);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::sendFollowUp(std::string kind, std::string body,
                                                                     std::optional<std::vector<std::string>> choices)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    const auto id = appId();
    const ConsoleScreen shown = screen();
    if (!s || !id || shown.kind != ConsoleScreen::Kind::thread)
        co_return std::string(ConsoleTexts::loginRequired);
    if (auto invalid = ComposerValidation::validateContent(kind, body, choices, std::nullopt, true, now()))
        co_return invalid;
    ConsoleSendBody message;
    message.to = SendTarget::subs({shown.subscriptionId});
    message.kind = std::move(kind);
    message.body = std::move(body);
    message.choices = std::move(choices);
    message.parentMessageId = shown.messageId;
    auto sending = call([api = api_, s = *s, id = *id, message = std::move(message)] {
        return api->sendMessage(s, id, message);
    });
    auto answer = co_await sending;
    if (!answer.ok())
        co_return ConsoleTexts::errorText(answer.error, answer.unreadable);
    if (!self)
        co_return std::nullopt;
    auto reloading = loadThread(shown.messageId, shown.subscriptionId);
    co_await reloading;
    if (!self)
        co_return std::nullopt;
    auto listing = loadThreadSummaries(shown.messageId);
    co_await listing;
    co_return std::nullopt;
}

QCoro::Task<> MyChannelStore::runOpenHook()
{
    const auto it = environment_.find("PELIMO_OPEN");
    if (it == environment_.end() || it->second != "thread" || !activeAskId())
        co_return;
    QPointer<MyChannelStore> self(this);
    const std::string ask = *activeAskId();
    auto listing = loadThreadSummaries(ask);
    co_await listing;
    if (self && !threadSummaries().empty())
        showThread(ask, threadSummaries().front().subscriptionId);
}

// ---- Auto-refresh -------------------------------------------------------------------------------

void MyChannelStore::startAutoRefresh()
{
    autoRefreshScreen_ = screen();
    autoRefreshAppId_ = appId();
    autoRefreshStarted_ = true;
    autoRefreshTimer_.start();
}

void MyChannelStore::autoRefreshTick()
{
    if (screen() != autoRefreshScreen_ || appId() != autoRefreshAppId_) {
        autoRefreshTimer_.stop();
        return;
    }
    if (windowActive_ && !refreshing_)
        refresh(AutoRefresh::RefreshScope::periodic);
}

QCoro::Task<> MyChannelStore::refresh(AutoRefresh::RefreshScope scope)
{
    if (!AutoRefresh::shouldRefresh(screen().kind, scope))
        co_return;
    const auto s = session();
    if (!s)
        co_return;
    QPointer<MyChannelStore> self(this);
    refreshing_ = true;
    const ConsoleScreen shown = screen();
    QCoro::Task<> work = [&]() -> QCoro::Task<> { co_return; }();
    switch (shown.kind) {
    case ConsoleScreen::Kind::response:
        work = refreshResponse(*s, shown.messageId);
        break;
    case ConsoleScreen::Kind::thread:
        work = refreshThread(*s, shown.messageId, shown.subscriptionId);
        break;
    case ConsoleScreen::Kind::dashboard:
        work = refreshDashboard(*s);
        break;
    case ConsoleScreen::Kind::members:
        work = refreshMembers(*s);
        break;
    case ConsoleScreen::Kind::history:
        work = refreshHistory(*s);
        break;
    case ConsoleScreen::Kind::settings:
        break;
    }
    co_await work;
    if (self)
        refreshing_ = false;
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
        std::optional<ResponseStats> fresh = valueOf(std::move(stats));
        if (AutoRefresh::hasChanged(old, fresh))
            askStats_.edit([&](auto& map) { map[*open] = std::move(*fresh); });
    }
    auto paging = dashboardPager_->refreshFirstPage(s, *id);
    co_await paging;
}

QCoro::Task<> MyChannelStore::refreshResponse(std::string s, std::string messageId)
{
    QPointer<MyChannelStore> self(this);
    if (!screen().isResponse(messageId))
        co_return;
    const std::uint64_t generation = responseGeneration_;
    const auto current = [&] { return self && generation == responseGeneration_ && screen().isResponse(messageId); };
    // An idle screen costs two requests: the statistics and the threads. The message and its
    // recipients (possibly thousands) are fetched again only when those moved.
    auto counting = call([api = api_, s, messageId] { return api->fetchResponseStats(s, messageId); });
    auto threading = call([api = api_, s, messageId] { return api->listThreads(s, messageId); });
    auto stats = co_await counting;
    auto threads = co_await threading;
    if (!current())
        co_return;
    const bool statsMoved = AutoRefresh::hasChanged(responseStats(), stats.value);
    const bool threadsMoved = AutoRefresh::hasChanged(std::optional(threadSummaries()), threads.value);
    if (threadsMoved) {
        threadSummaries_.set(std::move(*threads.value));
        threadSummariesMessageId_ = messageId;
    }
    if (!statsMoved && !threadsMoved && !responseListPending_ && responseDetail())
        co_return;
    if (statsMoved)
        responseStats_.set(std::move(*stats.value));
    auto detailing = call([api = api_, s, messageId] { return api->fetchMessageDetail(s, messageId); });
    auto detail = co_await detailing;
    if (!current())
        co_return;
    if (AutoRefresh::hasChanged(responseDetail(), detail.value))
        responseDetail_.set(std::move(*detail.value));
    const std::optional<std::string> filter = recipientFilter();
    auto listing = call([api = api_, s, messageId, filter] {
        return ConsolePaging::allRecipients(*api, s, messageId, filter);
    });
    auto list = co_await listing;
    // A list for a filter the operator has left is not what the screen shows.
    if (!current() || recipientFilter() != filter)
        co_return;
    if (!list.ok()) {
        // Nothing shown that was not there before: nothing to acknowledge. The next tick lists
        // again even when the statistics no longer move.
        responseListPending_ = true;
        co_return;
    }
    responseListPending_ = false;
    if (AutoRefresh::hasChanged(std::optional(recipients()), std::optional(list.value->items)))
        recipients_.set(list.value->items);
    recipientsTruncated_.set(list.value->truncated);
    recipientsError_.set(std::nullopt);
    unseenRecipients_.set(UnseenReplySnapshot::unseenRecipientIds(unseenRecipients(), list.value->items));
    // Acknowledged only now that the answers are on screen.
    auto acknowledging = call([api = api_, s, messageId] { api->ackResponses(s, messageId); });
    co_await acknowledging;
    if (self)
        ackChanged();
}

QCoro::Task<> MyChannelStore::refreshThread(std::string s, std::string messageId, std::string subscriptionId)
{
    QPointer<MyChannelStore> self(this);
    if (!screen().isThread(messageId, subscriptionId))
        co_return;
    auto fetching = call([api = api_, s, messageId, subscriptionId] {
        return api->fetchThread(s, messageId, subscriptionId);
    });
    auto page = co_await fetching;
    if (!self || !page.ok() || !screen().isThread(messageId, subscriptionId))
        co_return;
    if (!ThreadRefresh::checkTurnsChanged(threadTurns(), page.value->turns))
        co_return;
    threadTurns_.set(std::move(page.value->turns));
    auto marking = call([api = api_, s, messageId, subscriptionId] {
        api->markThreadSeen(s, messageId, subscriptionId);
    });
    co_await marking;
    if (self)
        ackChanged();
}

QCoro::Task<> MyChannelStore::refreshMembers(std::string s)
{
    QPointer<MyChannelStore> self(this);
    const auto id = appId();
    if (!id || screen().kind != ConsoleScreen::Kind::members)
        co_return;
    auto listing = call([api = api_, s, id = *id] { return ConsolePaging::allMembers(*api, s, id); });
    auto members = co_await listing;
    if (!self || screen().kind != ConsoleScreen::Kind::members || appId() != id)
        co_return;
    if (!members.ok()) {
        if (members.error && AutoRefresh::isChannelGone(members.error->status()))
            channelGoneReset(*id);
        co_return;
    }
    if (AutoRefresh::hasChanged(std::optional(subscribers()), std::optional(members.value->items))) {
        subscribers_.set(std::move(members.value->items));
        newMemberCount_.set(MyChannelLogic::newMemberCount(subscribers(), lastSeenDate()));
    }
    subscribersTruncated_.set(members.value->truncated);
}

QCoro::Task<> MyChannelStore::refreshHistory(std::string s)
{
    const auto id = appId();
    if (!id || screen().kind != ConsoleScreen::Kind::history)
        co_return;
    auto paging = historyPager_->refreshFirstPage(s, *id);
    co_await paging;
}

} // namespace pelimo
