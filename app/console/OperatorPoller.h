#pragma once

#include "core/model/ConsoleThread.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;

// Asks the service every 30 seconds which operated channels have member replies the operator has
// not seen, reports the counts (onCounts, after every successful poll) and the channels whose
// count rose since the previous successful poll (onAlerts). The first successful poll after
// start, stop or a poll without a session only primes: replies already waiting raise nothing.
//
// One request at a time: a poll asked for while one is on its way (window activation, an
// acknowledgement) is folded into one more poll after it, at least `minimumGap` after the
// previous start. stop() and every poll move a generation on, so an answer that arrives after a
// stop or from an earlier session changes nothing. Lives on the GUI thread.
class OperatorPoller : public QObject {
    Q_OBJECT
public:
    using SessionProvider = std::function<std::optional<std::string>()>;
    using CountsHandler = std::function<void(const std::vector<OperatorUnseenChannel>&, std::int64_t total)>;
    using AlertsHandler = std::function<void(const std::vector<OperatorUnseenChannel>&)>;

    static constexpr std::chrono::seconds defaultInterval{30};
    static constexpr std::chrono::milliseconds minimumGap{1000};

    OperatorPoller(std::shared_ptr<APIClient> api, SessionProvider sessionProvider, QThreadPool* pool,
                   QObject* parent = nullptr);

    void setOnCounts(CountsHandler handler) { onCounts_ = std::move(handler); }
    void setOnAlerts(AlertsHandler handler) { onAlerts_ = std::move(handler); }
    // Told when a poll finds the session gone (401).
    void setOnSessionGone(std::function<void()> handler) { onSessionGone_ = std::move(handler); }
    // The main window is active; with it, alerts for the channel on screen are left out.
    void setWindowVisible(bool visible) { windowVisible_ = visible; }
    bool windowVisible() const { return windowVisible_; }
    void setViewingChannel(std::optional<std::string> channelId) { viewingChannel_ = std::move(channelId); }
    const std::optional<std::string>& viewingChannel() const { return viewingChannel_; }
    void setInterval(std::chrono::milliseconds interval);

    // Polls at once, then every interval; does nothing while running.
    void start();
    // Ends the loop and forgets the counts (the next poll primes again).
    void stop();
    bool running() const { return timer_.isActive(); }
    // One poll now; while one is on its way, one more is folded in after it and this call ends
    // when the one on its way has ended.
    QCoro::Task<> pollOnce();

    bool primed() const { return primed_; }
    const std::map<std::string, std::int64_t>& previous() const { return previous_; }

Q_SIGNALS:
    // A poll's answer was applied or dropped (tests and the folded polls wait for it).
    void pollFinished();

private:
    QCoro::Task<> runPoll(std::string session);
    void apply(const OperatorUnseen& answer);
    void scheduleFolded();

    std::shared_ptr<APIClient> api_;
    SessionProvider sessionProvider_;
    QThreadPool* pool_;
    QTimer timer_;
    QTimer foldTimer_;
    QElapsedTimer sinceStart_;
    CountsHandler onCounts_;
    AlertsHandler onAlerts_;
    std::function<void()> onSessionGone_;
    std::map<std::string, std::int64_t> previous_;
    bool primed_ = false;
    bool windowVisible_ = true;
    std::optional<std::string> viewingChannel_;
    bool inFlight_ = false;
    bool pollAgain_ = false;
    quint64 generation_ = 0;
};

} // namespace pelimo
