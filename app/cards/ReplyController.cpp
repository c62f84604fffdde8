/*
 * Sends one answer per message on a worker pool, classifies and records the outcome there, then on
 * the GUI thread reloads the feed and releases the message's busy mark. sendThrough and recordIn
 * turn an API client and a local store into the Send and Record callables that Setup takes.
 * reply() emits busyChanged when it adds the id and again when it removes it, then emits
 * replyFinished.
 */
#include "app/cards/ReplyController.h"

#include "core/api/APIClient.h"
#include "core/store/LocalStore.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

ReplyController::ReplyController(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
{
    // A null pool becomes the global pool, so reply() always has a pool to hand to
    // QtConcurrent::run.
    if (!setup_.pool)
        setup_.pool = QThreadPool::globalInstance();
}

ReplyController::Send ReplyController::sendThrough(std::shared_ptr<APIClient> api)
{
    return [api = std::move(api)](const ReplyRequest& request) {
        // Any kind other than choice goes to the free-text reply.
        if (request.kind == ReplyRequest::Kind::choice)
            api->replyChoice(request.messageId, request.answer);
        else
            api->replyText(request.messageId, request.answer);
    };
}

ReplyController::Record ReplyController::recordIn(std::shared_ptr<LocalStore> store)
{
    return [store = std::move(store)](const ReplyRequest& request, AskReplyOutcome outcome) {
        AskReplyLogic::recordOutcome(*store, request, outcome);
    };
}

QCoro::Task<std::optional<AskReplyOutcome>> ReplyController::reply(ReplyRequest request)
{
    // insert(...).second is false when the id is already in flight, so nothing is sent for it. A
    // missing send callable also returns nullopt, and then no busy mark is set.
    if (!setup_.send || !busy_.insert(request.messageId).second)
        co_return std::nullopt;
    Q_EMIT busyChanged();

    // The coroutine can resume after the controller is destroyed. The guarded pointer lets it
    // return the outcome without touching members in that case.
    QPointer<ReplyController> self(this);
    // Named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<AskReplyOutcome> sending = QtConcurrent::run(setup_.pool, [send = setup_.send, record = setup_.record, request] {
        std::exception_ptr error;
        try {
            send(request);
        } catch (...) {
            error = std::current_exception();
        }
        // On success error stays null. A thrown exception is classified here instead of escaping
        // the worker.
        const AskReplyOutcome outcome = AskReplyLogic::classifyError(error);
        if (record)
            record(request, outcome);
        return outcome;
    });
    const AskReplyOutcome outcome = co_await sending;
    if (!self)
        co_return outcome;

    // The busy mark is held until the reload has finished, so the feed is current when the id is
    // released.
    if (setup_.reload) {
        auto reloading = setup_.reload();
        co_await reloading;
        if (!self)
            co_return outcome;
    }
    busy_.erase(request.messageId);
    Q_EMIT busyChanged();
    Q_EMIT replyFinished(QString::fromStdString(request.messageId), outcome);
    co_return outcome;
}

} // namespace pelimo
