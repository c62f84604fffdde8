#include "app/console/OperatorPoller.h"

#include "app/console/ConsoleCall.h"
#include "core/api/APIClient.h"
#include "core/console/OperatorAlert.h"

#include <QPointer>
#include <QCoroSignal>

#include <algorithm>

namespace pelimo {

OperatorPoller::OperatorPoller(std::shared_ptr<APIClient> api, SessionProvider sessionProvider, QThreadPool* pool,
                               QObject* parent)
    : QObject(parent)
    , api_(std::move(api))
    , sessionProvider_(std::move(sessionProvider))
    , pool_(pool ? pool : QThreadPool::globalInstance())
{
    timer_.setInterval(defaultInterval);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // The loop never adds a request to one still on its way.
        if (!inFlight_)
            pollOnce();
    });
    foldTimer_.setSingleShot(true);
    connect(&foldTimer_, &QTimer::timeout, this, [this] { pollOnce(); });
}

void OperatorPoller::setInterval(std::chrono::milliseconds interval)
{
    timer_.setInterval(interval);
}

void OperatorPoller::start()
{
    if (timer_.isActive())
        return;
    timer_.start();
    pollOnce();
}

void OperatorPoller::stop()
{
    timer_.stop();
    foldTimer_.stop();
    pollAgain_ = false;
    ++generation_;
    previous_.clear();
    primed_ = false;
}

QCoro::Task<> OperatorPoller::pollOnce()
{
    const std::optional<std::string> session = sessionProvider_ ? sessionProvider_() : std::nullopt;
    if (!session) {
        ++generation_;
        primed_ = false;
        if (!previous_.empty()) {
            previous_.clear();
            if (onCounts_)
                onCounts_({}, 0);
        }
        co_return;
    }
    if (inFlight_) {
        pollAgain_ = true;
        auto finishing = qCoro(this, &OperatorPoller::pollFinished);
        co_await finishing;
        co_return;
    }
    auto polling = runPoll(*session);
    co_await polling;
}

QCoro::Task<> OperatorPoller::runPoll(std::string session)
{
    QPointer<OperatorPoller> self(this);
    inFlight_ = true;
    const quint64 generation = ++generation_;
    sinceStart_.start();
    auto fetching = runConsoleCall(pool_, [api = api_, session] { return api->fetchUnseenReplies(session); });
    ConsoleOutcome<OperatorUnseen> answer = co_await fetching;
    if (!self)
        co_return;
    inFlight_ = false;
    // Applied only when nothing moved on meanwhile (a stop, a poll without a session) and the
    // session is still the one asked about. A failed poll keeps the state.
    const bool current = generation == generation_ && sessionProvider_ && sessionProvider_() == session;
    if (current && answer.ok())
        apply(*answer.value);
    if (current && answer.hasStatus(401) && onSessionGone_)
        onSessionGone_();
    if (pollAgain_)
        scheduleFolded();
    Q_EMIT pollFinished();
}

void OperatorPoller::scheduleFolded()
{
    pollAgain_ = false;
    const auto elapsed = std::chrono::milliseconds(sinceStart_.isValid() ? sinceStart_.elapsed() : minimumGap.count());
    foldTimer_.start(std::max(std::chrono::milliseconds(0), minimumGap - elapsed));
}

void OperatorPoller::apply(const OperatorUnseen& answer)
{
    std::vector<OperatorUnseenChannel> alerts = OperatorAlert::newAlerts(primed_, previous_, answer.channels);
    // The counts of the channel on screen become known before it is left out of the alerts, so
    // its replies do not alert later when the window is left.
    previous_ = OperatorAlert::countsByChannel(answer.channels);
    primed_ = true;
    if (onCounts_)
        onCounts_(answer.channels, OperatorAlert::clampCount(answer.total));
    if (windowVisible_ && viewingChannel_) {
        std::erase_if(alerts, [&](const OperatorUnseenChannel& channel) { return channel.applicationId == *viewingChannel_; });
    }
    if (!alerts.empty() && onAlerts_)
        onAlerts_(alerts);
}

} // namespace pelimo
