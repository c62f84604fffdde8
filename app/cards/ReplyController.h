#pragma once

#include "core/cards/AskReply.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QThreadPool;

namespace pelimo {

class APIClient;
class LocalStore;

// Sends answers to ask messages and records what came of them. Each reply runs its blocking work
// (the service call, then the local store) on a thread pool and is awaited on the GUI thread.
//
// Busy state: the ids of the messages whose answer is in flight. Each reply removes only its own
// id when it ends, so a reply that finishes first never clears another reply's busy state; a
// second answer to a message already in flight is refused without sending.
class ReplyController : public QObject {
    Q_OBJECT
public:
    // Sends the answer; throws what the API client throws (APIError for a refusal).
    using Send = std::function<void(const ReplyRequest&)>;
    // Records the classified outcome; must not throw (a failure to record is dropped).
    using Record = std::function<void(const ReplyRequest&, AskReplyOutcome)>;
    // Brings the feed up to date after the outcome was recorded.
    using Reload = std::function<QCoro::Task<>()>;

    struct Setup {
        Send send;
        Record record;         // none: nothing is recorded
        Reload reload;         // none: the store's observation alone updates the feed
        QThreadPool* pool = nullptr; // none: the global pool
    };

    explicit ReplyController(Setup setup, QObject* parent = nullptr);

    // The application's wiring: the API client's choice or free-text reply, and the local store.
    static Send sendThrough(std::shared_ptr<APIClient> api);
    static Record recordIn(std::shared_ptr<LocalStore> store);

    // Sends one answer, records its outcome, reloads, then clears this message's busy state and
    // gives the outcome. Nothing (and nothing sent) when an answer to that message is in flight.
    QCoro::Task<std::optional<AskReplyOutcome>> reply(ReplyRequest request);

    bool isBusy(const std::string& messageId) const { return busy_.count(messageId) != 0; }
    const std::set<std::string>& busyIds() const { return busy_; }

Q_SIGNALS:
    void busyChanged();
    void replyFinished(const QString& messageId, pelimo::AskReplyOutcome outcome);

private:
    Setup setup_;
    std::set<std::string> busy_;
};

} // namespace pelimo
