/*
 * Runs both pairing flows and the device list as QCoro coroutines on the GUI thread, sending every
 * blocking APIClient call to the pool through call, which turns a result or an exception into an
 * Outcome. A flow counter guards each awaited step: beginFlow and stopPolling bump it, and a
 * coroutine that finds its number stale stops writing. side_ records which loop, if any, owns
 * polling. List writes are ordered by request numbers from beginListRequest, so an older answer
 * never overwrites a newer one.
 */
#include "app/pairing/DevicePairingStore.h"

#include "app/common/QtText.h"
#include "core/api/APIClient.h"
#include "core/calendar/Localized.h"
#include "core/pairing/DevicePairingLabels.h"
#include "core/pairing/DevicePairingMessage.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace pelimo {

namespace {

Timestamp now()
{
    // Truncated to milliseconds so it can be compared with and added to the millisecond expiry
    // times and timings.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

DevicePairingStore::DevicePairingStore(std::shared_ptr<APIClient> api, QThreadPool* pool, Timing timing, QObject* parent)
    : QObject(parent)
    , api_(std::move(api))
    , pool_(pool ? pool : QThreadPool::globalInstance())
    , timing_(timing)
{
}

DevicePairingStore::~DevicePairingStore() = default;

template<typename T>
QCoro::Task<DevicePairingStore::Outcome<T>> DevicePairingStore::call(std::function<T(APIClient&)> work)
{
    // The lambda holds its own shared_ptr to the APIClient, so the client stays alive while a pool
    // task runs even if the store is destroyed meanwhile; an empty value in the Outcome marks
    // failure and error carries the caught exception.
    auto running = QtConcurrent::run(pool_, [api = api_, work = std::move(work)]() -> Outcome<T> {
        try {
            return {work(*api), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    co_return co_await running;
}

quint64 DevicePairingStore::beginFlow(Side side)
{
    // Every coroutine started under an earlier number fails current() from now on and stops at its
    // next check.
    ++flow_;
    side_ = side;
    return flow_;
}

void DevicePairingStore::stopPolling()
{
    // Bumping the generation ends any running loop at its next check without touching the issuer
    // or joiner phase.
    ++flow_;
    side_ = Side::none;
}

// ---- Issuer ---------------------------------------------------------------------------------------

void DevicePairingStore::startIssuing()
{
    const quint64 flow = beginFlow(Side::issuer);
    issuer_.set(IssuerPhase::issuing());
    runIssuer(flow);
}

QCoro::Task<> DevicePairingStore::runIssuer(quint64 flow)
{
    // The QPointer tells whether the store was destroyed while the coroutine was suspended; every
    // resumption checks it before touching members.
    QPointer<DevicePairingStore> self(this);
    auto creating = call<DevicePairingSession>([](APIClient& api) { return api.createDevicePairing(); });
    const Outcome<DevicePairingSession> created = co_await creating;
    if (!self)
        co_return;
    if (!current(flow)) {
        // Stopped or replaced meanwhile: a code issued that late must not stay usable.
        if (created.value)
            sendCancel(created.value->code);
        co_return;
    }
    if (!created.value) {
        side_ = Side::none;
        issuer_.set(IssuerPhase::failed(DevicePairingMessage::text(created.error)));
        co_return;
    }
    const std::string code = created.value->code;
    // The expiry is taken from the created session and this device's clock.
    issuer_.set(IssuerPhase::waiting(code, DevicePairingLabels::expiry(*created.value, now())));

    while (true) {
        // Each round sleeps first, so the first fetch comes one poll interval after the code is
        // shown.
        auto sleeping = QCoro::sleepFor(timing_.pollInterval);
        co_await sleeping;
        if (!self || !current(flow))
            co_return;
        if (issuer().kind == IssuerPhase::Kind::approving || issuer().kind == IssuerPhase::Kind::rejecting)
            continue;
        if (DevicePairingFlow::endsIssuerPolling(issuer()))
            break;
        // With, say, a grace of 5 s, a code expiring at 10:00:00 fails at the first check after
        // 10:00:05, even if the service never reports expiry.
        if (now() > issuer().expiresAt + timing_.expiryGrace) {
            issuer_.set(IssuerPhase::failed(localized(DevicePairingFlow::expiryText())));
            break;
        }
        auto fetching = call<DevicePairingState>([code](APIClient& api) { return api.fetchDevicePairing(code); });
        const Outcome<DevicePairingState> state = co_await fetching;
        if (!self || !current(flow))
            co_return;
        if (!state.value)
            continue; // a failed poll is tried again at the next interval
        issuer_.set(DevicePairingFlow::issuerAfterPoll(issuer(), *state.value));
        if (DevicePairingFlow::endsIssuerPolling(issuer()))
            break;
    }
    // side_ is cleared only when the loop ends itself; a loop that finds its flow stale leaves
    // side_ to whichever flow replaced it.
    side_ = Side::none;
}

void DevicePairingStore::cancelIssuing()
{
    // The live code is read before the phase is reset to issuing, which would otherwise lose it.
    const auto code = issuer().liveCode();
    // A joiner request followed in the background is not this sheet's to stop.
    if (side_ != Side::joiner)
        stopPolling();
    // The phase goes back to issuing even though no new code is requested here; a later
    // startIssuing asks for one.
    issuer_.set(IssuerPhase::issuing());
    if (code)
        sendCancel(*code);
}

void DevicePairingStore::sendCancel(std::string code)
{
    // Fire and forget: nothing waits for it and its failure shows nowhere.
    pool_->start([api = api_, code = std::move(code)] {
        try {
            api->cancelDevicePairing(code);
        } catch (...) {
        }
    });
}

QCoro::Task<> DevicePairingStore::approve(std::string code)
{
    // A new generation ends the issuer's poll loop, so no poll answer can overwrite approving or
    // the outcome.
    const quint64 flow = beginFlow(Side::none);
    issuer_.set(IssuerPhase::approving());
    // The request number is taken before awaiting, so a listing started after this approval still
    // wins over it.
    const quint64 request = beginListRequest();
    QPointer<DevicePairingStore> self(this);
    auto approving = call<std::vector<PairedDevice>>([code](APIClient& api) { return api.approveDevicePairing(code); });
    Outcome<std::vector<PairedDevice>> approved = co_await approving;
    if (!self)
        co_return;
    if (approved.value)
        writeDevices(request, std::move(*approved.value));
    if (!current(flow))
        co_return;
    issuer_.set(approved.value ? IssuerPhase::approved() : IssuerPhase::failed(DevicePairingMessage::text(approved.error)));
}

QCoro::Task<> DevicePairingStore::reject(std::string code)
{
    // The phase under review is copied before it is replaced, so a failed rejection can restore it
    // with its code.
    const IssuerPhase reviewed = issuer();
    const quint64 flow = beginFlow(Side::none);
    IssuerPhase rejecting = reviewed;
    rejecting.kind = IssuerPhase::Kind::rejecting;
    rejecting.message.clear();
    issuer_.set(rejecting);
    QPointer<DevicePairingStore> self(this);
    auto rejectingCall = call<bool>([code](APIClient& api) {
        api.rejectDevicePairing(code);
        return true;
    });
    const Outcome<bool> rejected = co_await rejectingCall;
    if (!self || !current(flow))
        co_return;
    if (!rejected.value) {
        // The service may still hold the submission, which could be approved later: withdraw the
        // code instead, and only when that fails too, say so and offer another try.
        auto cancelling = call<bool>([code](APIClient& api) {
            api.cancelDevicePairing(code);
            return true;
        });
        const Outcome<bool> cancelled = co_await cancelling;
        if (!self || !current(flow))
            co_return;
        if (!cancelled.value) {
            IssuerPhase again = reviewed;
            again.kind = IssuerPhase::Kind::reviewing;
            again.message = DevicePairingMessage::text(rejected.error);
            issuer_.set(again);
            co_return;
        }
    }
    // A successful rejection and a successful withdrawal both end in the failed phase with the
    // rejection text.
    issuer_.set(IssuerPhase::failed(localized(DevicePairingFlow::rejectionText())));
}

// ---- Joiner ---------------------------------------------------------------------------------------

void DevicePairingStore::submitJoin(const std::string& typed)
{
    // Whatever ran before ends here, also when the code is refused: an old poll must not
    // overwrite the refusal with its next answer.
    stopPolling();
    // joinCode yields no value for a code it does not accept; the refusal then needs no service
    // call.
    const auto code = DevicePairingFlow::joinCode(typed);
    if (!code) {
        joiner_.set(JoinerPhase::failed(localized(DevicePairingFlow::invalidCodeText())));
        return;
    }
    const quint64 flow = beginFlow(Side::joiner);
    joiner_.set({JoinerPhase::Kind::submitting, {}});
    runJoiner(flow, *code);
}

void DevicePairingStore::resetJoiner()
{
    if (side_ == Side::joiner)
        stopPolling();
    joiner_.set(JoinerPhase::entering());
}

QCoro::Task<> DevicePairingStore::runJoiner(quint64 flow, std::string code)
{
    QPointer<DevicePairingStore> self(this);
    // No expiry is known before the first poll answer, so the deadline starts from the assumed
    // code life and is replaced by the service's expiry once a poll succeeds.
    Timestamp deadline = now() + timing_.assumedCodeLife;
    auto submitting = call<bool>([code](APIClient& api) {
        api.submitDevicePairing(code);
        return true;
    });
    const Outcome<bool> submitted = co_await submitting;
    if (!self || !current(flow))
        co_return;
    if (!submitted.value) {
        side_ = Side::none;
        concludeJoiner(JoinerPhase::failed(DevicePairingMessage::text(submitted.error)));
        co_return;
    }
    joiner_.set({JoinerPhase::Kind::waiting, {}});

    while (true) {
        auto sleeping = QCoro::sleepFor(timing_.pollInterval);
        co_await sleeping;
        if (!self || !current(flow))
            co_return;
        if (now() > deadline + timing_.expiryGrace) {
            side_ = Side::none;
            concludeJoiner(JoinerPhase::failed(localized(DevicePairingFlow::expiryText())));
            co_return;
        }
        auto fetching = call<DevicePairingState>([code](APIClient& api) { return api.fetchDevicePairing(code); });
        const Outcome<DevicePairingState> state = co_await fetching;
        if (!self || !current(flow))
            co_return;
        if (!state.value)
            continue;
        deadline = DevicePairingLabels::expiry(*state.value, now());
        const auto next = DevicePairingFlow::joinerAfterPoll(*state.value);
        // An empty answer means the issuer has not decided yet; polling goes on.
        if (!next)
            continue;
        // side_ is cleared before awaiting the list, so the joiner reads as no longer polling
        // while the refresh runs.
        side_ = Side::none;
        if (next->kind == JoinerPhase::Kind::approved) {
            // The list first, so that whoever reacts to the approval already sees the new device.
            auto refreshing = loadDevices();
            co_await refreshing;
            if (!self)
                co_return;
        }
        concludeJoiner(*next);
        co_return;
    }
}

void DevicePairingStore::concludeJoiner(JoinerPhase phase)
{
    // A watching sheet shows the outcome itself from the joiner phase.
    if (joinerWatched_) {
        joiner_.set(std::move(phase));
        return;
    }
    // Nobody looks at the joiner side: tell the user what became of the request, and start over.
    QString title;
    QString message;
    switch (phase.kind) {
    case JoinerPhase::Kind::approved:
        title = localizedText("연결되었습니다.");
        message = localizedText("이제 두 기기가 같은 사람의 기기로 등록되었습니다.");
        break;
    case JoinerPhase::Kind::rejected:
        title = localizedText("기존 기기에서 거절했습니다.");
        message = localizedText("다시 시도하려면 기존 기기에서 새 코드를 받아 주십시오.");
        break;
    // Failures and any other phase use a generic title with the phase's own message.
    default:
        title = localizedText("기기 연결");
        message = qString(phase.message);
        break;
    }
    // The reset to entering happens before the signal, so handlers already see the joiner side
    // ready for a new code.
    joiner_.set(JoinerPhase::entering());
    Q_EMIT joinerConcluded(title, message);
}

// ---- Device list ----------------------------------------------------------------------------------

void DevicePairingStore::writeDevices(quint64 request, std::vector<PairedDevice> devices)
{
    // Example: a listing numbered 3 and an unlink numbered 4 run at once; if 4 writes first,
    // listWritten_ becomes 4 and 3's later answer is dropped. An equal number still writes.
    if (request < listWritten_)
        return; // a newer request already wrote the list
    listWritten_ = request;
    devices_.set(std::move(devices));
    listError_.set(std::nullopt);
}

void DevicePairingStore::writeListError(quint64 request, std::exception_ptr error)
{
    // Errors follow the same order; an error from a newer request replaces listError but leaves
    // the last devices in place.
    if (request < listWritten_)
        return;
    listWritten_ = request;
    listError_.set(DevicePairingMessage::text(error));
}

void DevicePairingStore::writeListing(quint64 request, Outcome<std::vector<PairedDevice>> listed)
{
    if (listed.value)
        writeDevices(request, std::move(*listed.value));
    else
        writeListError(request, listed.error);
}

QCoro::Task<> DevicePairingStore::loadDevices()
{
    const quint64 request = beginListRequest();
    QPointer<DevicePairingStore> self(this);
    auto listing = call<std::vector<PairedDevice>>([](APIClient& api) { return api.listPairedDevices(); });
    Outcome<std::vector<PairedDevice>> listed = co_await listing;
    if (self)
        writeListing(request, std::move(listed));
}

QCoro::Task<> DevicePairingStore::unlink(PairedDevice device)
{
    const quint64 request = beginListRequest();
    QPointer<DevicePairingStore> self(this);
    // Unlinking and listing run in the same pool task, one after the other, so the list is fetched
    // only after the unlink returns; if the unlink throws, no list is fetched and the error is
    // written instead.
    auto unlinking = call<std::vector<PairedDevice>>([id = device.id](APIClient& api) {
        api.unlinkPairedDevice(id);
        return api.listPairedDevices();
    });
    Outcome<std::vector<PairedDevice>> listed = co_await unlinking;
    if (self)
        writeListing(request, std::move(listed));
}

} // namespace pelimo
