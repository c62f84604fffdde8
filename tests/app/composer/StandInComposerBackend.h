/*
 * Supplies a ComposerBackend for composer tests that talks to a running standin::Service, along
 * with waitFor for polling the GUI event loop. Each network call goes through callService, which
 * runs it on the given thread pool and folds exceptions into an Outcome whose error text the
 * coroutine methods return. The constructor seeds an account, a session, a channel and twelve
 * subscribed devices. send and schedule read the current attachment when they build the request
 * and reset it only after success.
 */
#pragma once

// The composer's backend over the stand-in service, as the console store would do it: uploads,
// sends and schedules through the API client with a console session, off the GUI thread.

#include "app/composer/ComposerBackend.h"
#include "app/composer/RemindBackend.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/composer/ComposerRules.h"
#include "core/api/CurlTransport.h"
#include "tests/support/StandInService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <functional>
#include <memory>

namespace pelimo::testing {

// Polls done, pumping queued events for up to 20 ms per pass with a 1 ms sleep between passes, and
// returns false once more than timeoutMs has elapsed (15 s by default).
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// An empty error means the call succeeded.
struct Outcome
{
    std::optional<std::string> error;
};

template <class F>
QFuture<Outcome> callService(QThreadPool* pool, F call)
{
    // The callable is moved into the task so the pool thread owns it; any value it returns is
    // discarded.
    return QtConcurrent::run(pool, [call = std::move(call)]() -> Outcome {
        try {
            call();
            return {};
        } catch (const APIError& e) {
            // Service errors become the composer's failure text built from their code and message;
            // any other exception becomes the fixed unreachable text.
            return {ComposerRules::failureText(e.code(), e.message())};
        } catch (...) {
            return {std::string(ComposerRules::unreachableText)};
        }
    });
}

class StandInComposerBackend final : public ComposerBackend
{
public:
    StandInComposerBackend(standin::Service& service, QThreadPool* pool)
        : service_(service)
        , pool_(pool)
    {
        // The third argument is a callable that always yields an empty optional.
        api_ = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                           [] { return std::optional<std::string>(); });
        const auto account = service.addAccount("op@pelimo.test", "password1");
        session_ = service.openSession(account.id);
        standin::Channel channel;
        channel.name = "3학년 2반";
        channel.ownerAccountId = account.id;
        channel_ = service.addChannel(channel);
        // Twelve devices match the count passed to recipientsLabel below.
        for (int i = 0; i < 12; ++i) {
            const auto device = service.addDevice();
            service.subscribe(device.id, channel_.id);
        }
    }

    const AttachmentState& attachment() const override { return attachment_; }
    void setAttachment(AttachmentState state) override
    {
        // Equal states are dropped, so history records each distinct change and attachmentChanged
        // is not emitted twice for the same state.
        if (state == attachment_)
            return;
        attachment_ = std::move(state);
        history.push_back(attachment_);
        Q_EMIT attachmentChanged();
    }

    QCoro::Task<UploadOutcome> upload(std::string jpeg) override
    {
        std::string url;
        // Copying the shared client lets the pool task hold its own reference to it.
        auto api = api_;
        auto future = callService(pool_, [api, session = session_, id = channel_.id, jpeg, &url] {
            url = api->uploadImage(session, id, jpeg).url;
        });
        // `url` is written before the future finishes; it lives in this frame until then.
        const Outcome outcome = co_await future;
        if (outcome.error)
            co_return UploadOutcome{std::nullopt, outcome.error};
        co_return UploadOutcome{url, std::nullopt};
    }

    ConsoleSendBody body(const ComposedMessage& m) const
    {
        ConsoleSendBody b;
        b.kind = m.kind;
        b.title = m.title;
        b.body = m.body;
        b.choices = m.choices;
        b.expiresAt = m.expiresAt;
        // The image comes from the attachment as it is when the request is built, which send and
        // schedule do on the calling thread inside their capture lists.
        b.image = attachment_.url();
        return b;
    }

    QCoro::Task<std::optional<std::string>> send(ComposedMessage message) override
    {
        auto api = api_;
        auto future = callService(pool_, [api, session = session_, id = channel_.id, b = body(message)] {
            api->sendMessage(session, id, b);
        });
        const Outcome outcome = co_await future;
        // Only a successful send clears the attachment; on failure it stays attached.
        if (!outcome.error)
            setAttachment(AttachmentState::empty());
        co_return outcome.error;
    }

    QCoro::Task<std::optional<std::string>> schedule(ComposedMessage message, Timestamp at) override
    {
        auto api = api_;
        auto future = callService(pool_, [api, session = session_, id = channel_.id, b = body(message), at] {
            api->scheduleMessage(session, id, b, at);
        });
        const Outcome outcome = co_await future;
        // Same as send, except that success also raises a toast, which is recorded in toasts.
        if (!outcome.error) {
            setAttachment(AttachmentState::empty());
            showToast("예약했습니다");
        }
        co_return outcome.error;
    }

    std::string recipientsLabel() const override { return ComposerRules::recipientsLabel(12, prefill, hasPrefill); }
    std::string channelName() const override { return channel_.name; }
    std::optional<std::string> channelIcon() const override { return std::nullopt; }
    void clearPrefill() override
    {
        hasPrefill = false;
        prefill.clear();
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }

    const standin::Channel& channel() const { return channel_; }
    const std::string& session() const { return session_; }
    std::shared_ptr<APIClient> api() const { return api_; }

    std::vector<AttachmentState> history;
    std::vector<std::string> toasts;
    std::vector<std::string> prefill;
    bool hasPrefill = false;

private:
    standin::Service& service_;
    QThreadPool* pool_;
    std::shared_ptr<APIClient> api_;
    std::string session_;
    standin::Channel channel_;
    AttachmentState attachment_;
};

} // namespace pelimo::testing
