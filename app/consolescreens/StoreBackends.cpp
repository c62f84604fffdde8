/*
 * Adapters that let the composer, re-notify, response and thread views run against a
 * MyChannelStore held through a QPointer. Each member checks that pointer first. Reads fall back
 * to function-local static empty values, so a returned reference stays valid after the store is
 * destroyed; void operations then do nothing, and task-returning operations hand back an already
 * finished task. Change notification differs per adapter: the composer and remind adapters connect
 * store signals straight to their one change signal. The response adapter funnels bursts of store
 * signals through coalesce(), so a view rebuilds once per event-loop pass.
 */
#include "app/consolescreens/StoreBackends.h"

#include "app/console/MyChannelStore.h"
#include "core/composer/ComposerRules.h"
#include "core/console/ConsoleTexts.h"
#include "core/console/MyChannelLogic.h"

#include <QTimer>

namespace pelimo {

namespace {

// The answer of an operation that cannot run (the store is gone with the application).
QCoro::Task<std::optional<std::string>> refused()
{
    // The returned optional holds the login-required text, which in the send, schedule, reminder
    // and follow-up signatures is the failure text shown to the user.
    co_return std::string(ConsoleTexts::loginRequired);
}

// A finished task for loads, so callers can co_await the result whether or not a store is
// attached.
QCoro::Task<> nothing()
{
    co_return;
}

// One emission of `signal` per burst of store changes: a response load writes a handful of
// fields in a row, and each view rebuild reads them all.
template <class Backend>
void coalesce(Backend* backend, MyChannelStore* store, std::initializer_list<void (MyChannelStore::*)()> changes,
              void (Backend::*signal)())
{
    // The timer is a child of the backend, so it and its connections go away with the backend.
    auto* timer = new QTimer(backend);
    // Zero interval plus single shot: every store signal restarts the same pending timer, so a
    // burst yields one timeout once control returns to the event loop. For example, a load that
    // emits responseDetailChanged, responseStatsChanged and recipientsChanged in a row starts the
    // timer three times, and views get a single responseChanged.
    timer->setSingleShot(true);
    timer->setInterval(0);
    // The signal arrives as a pointer to member and is emitted through ->*. Using backend as the
    // context object keeps the lambda from running after the backend is destroyed.
    QObject::connect(timer, &QTimer::timeout, backend, [backend, signal] { Q_EMIT(backend->*signal)(); });
    // qOverload<> selects the argument-less QTimer::start, matching the store's change signals,
    // which take no arguments.
    for (auto change : changes)
        QObject::connect(store, change, timer, qOverload<>(&QTimer::start));
}

} // namespace

// ---- Composer -----------------------------------------------------------------------------------

StoreComposerBackend::StoreComposerBackend(MyChannelStore* store, QObject* parent)
    : ComposerBackend(parent)
    , store_(store)
{
    // The attachment has a signal of its own, passed through one-to-one with no coalescing.
    connect(store, &MyChannelStore::attachmentChanged, this, &ComposerBackend::attachmentChanged);
    // All three store signals map to channelChanged because recipientsLabel reads subscribers and
    // the prefill, and channelName and channelIcon read the channel.
    for (auto change : {&MyChannelStore::channelChanged, &MyChannelStore::subscribersChanged,
                        &MyChannelStore::composerPrefillChanged})
        connect(store, change, this, &ComposerBackend::channelChanged);
}

const AttachmentState& StoreComposerBackend::attachment() const
{
    // A static empty value, so the returned reference never dangles when the store is gone.
    static const AttachmentState none;
    return store_ ? store_->attachment() : none;
}

void StoreComposerBackend::setAttachment(AttachmentState state)
{
    if (store_)
        store_->setAttachment(std::move(state));
}

QCoro::Task<UploadOutcome> StoreComposerBackend::upload(std::string jpeg)
{
    // The coroutine takes its own guarded copy of the pointer, so the frame reads no member of
    // this adapter.
    QPointer<MyChannelStore> store = store_;
    if (!store)
        co_return UploadOutcome{std::nullopt, std::string(ConsoleTexts::loginRequired)};
    // The store's upload task is created before it is awaited. Its url and error then move
    // unchanged into UploadOutcome.
    auto uploading = store->upload(std::move(jpeg));
    MyChannelStore::Uploaded uploaded = co_await uploading;
    co_return UploadOutcome{std::move(uploaded.url), std::move(uploaded.error)};
}

// This is not a coroutine: it returns either the store's own task or refused(). The message is
// taken by value so its fields can be moved into the store call.
QCoro::Task<std::optional<std::string>> StoreComposerBackend::send(ComposedMessage message)
{
    if (!store_)
        return refused();
    return store_->send(std::move(message.kind), std::move(message.title), std::move(message.body),
                        std::move(message.choices), message.expiresAt);
}

QCoro::Task<std::optional<std::string>> StoreComposerBackend::schedule(ComposedMessage message, Timestamp at)
{
    if (!store_)
        return refused();
    return store_->schedule(std::move(message.kind), std::move(message.title), std::move(message.body),
                            std::move(message.choices), message.expiresAt, at);
}

// Only a prefill supplies names. ComposerRules gets the full subscriber count, those names and
// whether a prefill exists at all, so a present but empty prefill still counts as a prefill.
std::string StoreComposerBackend::recipientsLabel() const
{
    if (!store_)
        return {};
    const auto& prefill = store_->composerPrefill();
    std::vector<std::string> names;
    if (prefill) {
        for (const ConsoleSubscriber& member : *prefill)
            names.push_back(MyChannelLogic::memberDisplayName(member));
    }
    return ComposerRules::recipientsLabel(std::int64_t(store_->subscribers().size()), names, prefill.has_value());
}

std::string StoreComposerBackend::channelName() const
{
    // Empty when there is no store or no loaded channel; channelIcon below falls back the same
    // way.
    return store_ && store_->channel() ? store_->channel()->name : std::string();
}

std::optional<std::string> StoreComposerBackend::channelIcon() const
{
    return store_ && store_->channel() ? store_->channel()->defaultIcon : std::nullopt;
}

void StoreComposerBackend::clearPrefill()
{
    // Writes to the store only when a prefill is actually set.
    if (store_ && store_->composerPrefill())
        store_->setComposerPrefill(std::nullopt);
}

void StoreComposerBackend::showToast(const std::string& text)
{
    if (store_)
        store_->showToast(text);
}

// ---- Re-notify ----------------------------------------------------------------------------------

StoreRemindBackend::StoreRemindBackend(MyChannelStore* store, QObject* parent)
    : RemindBackend(parent)
    , store_(store)
{
    // All five remind fields signal remindChanged directly, so each field change triggers its own
    // notification.
    for (auto change : {&MyChannelStore::remindLoadingChanged, &MyChannelStore::remindLoadFailedChanged,
                        &MyChannelStore::remindTargetsChanged,
                        &MyChannelStore::remindDetailChanged, &MyChannelStore::remindMessageIdChanged})
        connect(store, change, this, &RemindBackend::remindChanged);
}

bool StoreRemindBackend::remindLoading() const
{
    return store_ && store_->remindLoading();
}

bool StoreRemindBackend::remindLoadFailed() const
{
    return store_ && store_->remindLoadFailed();
}

std::int64_t StoreRemindBackend::remindTargetCount() const
{
    if (!store_)
        return 0;
    // Those the reminder goes to: a removed member is silent too but can no longer be reached.
    return std::int64_t(store_->remindTargets().size());
}

const std::optional<ConsoleMessageDetail>& StoreRemindBackend::remindDetail() const
{
    static const std::optional<ConsoleMessageDetail> none;
    return store_ ? store_->remindDetail() : none;
}

const std::optional<std::string>& StoreRemindBackend::remindMessageId() const
{
    static const std::optional<std::string> none;
    return store_ ? store_->remindMessageId() : none;
}

void StoreRemindBackend::openRemind(const std::string& messageId)
{
    if (store_)
        store_->openRemind(messageId);
}

QCoro::Task<std::optional<std::string>> StoreRemindBackend::sendReminder(std::string title, std::string body)
{
    if (!store_)
        return refused();
    return store_->sendReminder(std::move(title), std::move(body));
}

void StoreRemindBackend::showToast(const std::string& text)
{
    if (store_)
        store_->showToast(text);
}

// ---- Responses and threads ----------------------------------------------------------------------

StoreResponseBackend::StoreResponseBackend(MyChannelStore* store, QObject* parent)
    : ResponseBackend(parent)
    , store_(store)
{
    // Response-side fields share one coalescing timer. channelChanged is included because
    // channelName feeds the response view.
    coalesce<ResponseBackend>(this, store,
                              {&MyChannelStore::responseDetailChanged, &MyChannelStore::responseStatsChanged,
                               &MyChannelStore::responseLoadFailedChanged, &MyChannelStore::recipientsChanged,
                               &MyChannelStore::recipientsTruncatedChanged, &MyChannelStore::recipientsErrorChanged,
                               &MyChannelStore::recipientFilterChanged, &MyChannelStore::unseenRecipientsChanged,
                               &MyChannelStore::threadSummariesChanged, &MyChannelStore::channelChanged},
                              &ResponseBackend::responseChanged);
    // Thread fields get a separate timer and signal, so loading a thread does not rebuild the
    // response view, and the reverse holds too.
    coalesce<ResponseBackend>(this, store,
                              {&MyChannelStore::threadTurnsChanged, &MyChannelStore::threadLoadingChanged,
                               &MyChannelStore::threadLoadFailedChanged},
                              &ResponseBackend::threadChanged);
}

const std::optional<ConsoleMessageDetail>& StoreResponseBackend::responseDetail() const
{
    static const std::optional<ConsoleMessageDetail> none;
    return store_ ? store_->responseDetail() : none;
}

const std::optional<ResponseStats>& StoreResponseBackend::responseStats() const
{
    static const std::optional<ResponseStats> none;
    return store_ ? store_->responseStats() : none;
}

bool StoreResponseBackend::responseLoadFailed() const
{
    return store_ && store_->responseLoadFailed();
}

const std::vector<ConsoleRecipient>& StoreResponseBackend::recipients() const
{
    static const std::vector<ConsoleRecipient> none;
    return store_ ? store_->recipients() : none;
}

bool StoreResponseBackend::recipientsLoadFailed() const
{
    // Failure is read only from whether recipientsError holds text; the text itself is not passed
    // on.
    return store_ && store_->recipientsError().has_value();
}

const std::optional<std::string>& StoreResponseBackend::recipientFilter() const
{
    static const std::optional<std::string> none;
    return store_ ? store_->recipientFilter() : none;
}

const std::set<std::string>& StoreResponseBackend::unseenRecipients() const
{
    static const std::set<std::string> none;
    return store_ ? store_->unseenRecipients() : none;
}

std::optional<ConsoleThreadSummary> StoreResponseBackend::findThreadSummary(const std::string& subscriptionId) const
{
    return store_ ? store_->findThreadSummary(subscriptionId) : std::nullopt;
}

std::string StoreResponseBackend::channelName() const
{
    return store_ && store_->channel() ? store_->channel()->name : std::string();
}

std::string StoreResponseBackend::responseSummary() const
{
    // The summary stays empty until both the message detail and the stats have loaded.
    if (!store_ || !store_->responseDetail() || !store_->responseStats())
        return {};
    const ResponseStats& stats = *store_->responseStats();
    const DeliveryCounts& d = stats.deliveries;
    // The delivery total is queued plus sent plus failed. For example, 5 queued, 90 sent and 5
    // failed pass 100.
    return MyChannelLogic::responseSummary(store_->responseDetail()->kind, stats, d.queued + d.sent + d.failed);
}

std::optional<std::string> StoreResponseBackend::responseReadSummary() const
{
    return store_ ? store_->responseReadSummary() : std::nullopt;
}

QCoro::Task<> StoreResponseBackend::loadResponse(std::string messageId)
{
    return store_ ? store_->loadResponse(std::move(messageId)) : nothing();
}

QCoro::Task<> StoreResponseBackend::loadThreadSummaries(std::string messageId)
{
    return store_ ? store_->loadThreadSummaries(std::move(messageId)) : nothing();
}

QCoro::Task<> StoreResponseBackend::loadRecipients(std::optional<std::string> filter)
{
    return store_ ? store_->loadRecipients(std::move(filter)) : nothing();
}

void StoreResponseBackend::openRemind(const std::string& messageId)
{
    if (store_)
        store_->openRemind(messageId);
}

void StoreResponseBackend::openThread(const std::string& messageId, const std::string& subscriptionId)
{
    // The thread view that comes up loads the thread.
    if (store_)
        store_->showThread(messageId, subscriptionId);
}

QCoro::Task<std::optional<std::string>> StoreResponseBackend::fetchRecipientsCSV(std::string messageId)
{
    if (!store_) {
        // A finished task with no CSV text, unlike refused(), which would yield the login-required
        // text.
        return []() -> QCoro::Task<std::optional<std::string>> { co_return std::nullopt; }();
    }
    return store_->fetchRecipientsCSV(std::move(messageId));
}

void StoreResponseBackend::showToast(const std::string& text)
{
    if (store_)
        store_->showToast(text);
}

const std::vector<ConsoleThreadTurn>& StoreResponseBackend::threadTurns() const
{
    static const std::vector<ConsoleThreadTurn> none;
    return store_ ? store_->threadTurns() : none;
}

bool StoreResponseBackend::threadLoading() const
{
    return store_ && store_->threadLoading();
}

bool StoreResponseBackend::threadLoadFailed() const
{
    return store_ && store_->threadLoadFailed();
}

QCoro::Task<> StoreResponseBackend::loadThread(std::string messageId, std::string subscriptionId)
{
    return store_ ? store_->loadThread(std::move(messageId), std::move(subscriptionId)) : nothing();
}

QCoro::Task<std::optional<std::string>> StoreResponseBackend::sendFollowUp(std::string kind, std::string body,
                                                                           std::optional<std::vector<std::string>> choices)
{
    if (!store_)
        return refused();
    return store_->sendFollowUp(std::move(kind), std::move(body), std::move(choices));
}

} // namespace pelimo
