#pragma once

#include "app/common/Observed.h"
#include "core/model/DevicePairing.h"
#include "core/pairing/DevicePairingFlow.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class APIClient;

// How often the store polls and how long it waits past a code's expiry (tests shorten them).
struct DevicePairingTiming {
    std::chrono::milliseconds pollInterval = DevicePairingFlow::pollInterval;
    std::chrono::milliseconds expiryGrace = DevicePairingFlow::expiryGrace;
    std::chrono::milliseconds assumedCodeLife = DevicePairingFlow::assumedCodeLife;
};

// Device pairing for the whole process: the issuing side (this device shows a code another device
// enters, then approves or rejects it), the joining side (this device enters another device's
// code and waits for its decision), and the list of the person's devices.
//
// One poll task serves both sides: starting a flow on one side stops the other side's polling and
// leaves that side's phase where it was. Every flow has a generation; an answer that arrives after
// its flow was stopped or replaced writes nothing (a code that arrives that late is withdrawn at
// the service). List writes carry a request number, and an older request's list never replaces a
// newer one's. A flow waits for the service's verdict until the code's expiry on this device's
// clock lies DevicePairingFlow::expiryGrace behind, then ends with the expiry text.
//
// Lives on the GUI thread; the blocking service calls run on the pool and are awaited.
class DevicePairingStore : public QObject {
    Q_OBJECT
public:
    using Timing = DevicePairingTiming;

    DevicePairingStore(std::shared_ptr<APIClient> api, QThreadPool* pool, Timing timing = {}, QObject* parent = nullptr);
    ~DevicePairingStore() override;

    // ---- Observed fields ----------------------------------------------------------------------
    const std::vector<PairedDevice>& devices() const { return devices_.get(); }
    const std::optional<std::string>& listError() const { return listError_.get(); }
    const IssuerPhase& issuer() const { return issuer_.get(); }
    const JoinerPhase& joiner() const { return joiner_.get(); }

    // Whether the poll task is running, and for which side.
    bool issuerPolling() const { return side_ == Side::issuer; }
    bool joinerPolling() const { return side_ == Side::joiner; }

    // ---- Issuer -------------------------------------------------------------------------------
    // Stops any polling, shows `issuing` and asks for a new code; then polls for a submission.
    void startIssuing();
    // Withdraws a code still waiting or under review (fire and forget), stops polling, `issuing`.
    void cancelIssuing();
    // Links the device that submitted `code`; the approval's device list replaces `devices`.
    QCoro::Task<> approve(std::string code);
    // Refuses the submission: `rejecting` while the request runs (both answers disabled), then the
    // rejection text. When the service cannot be told, the code is withdrawn instead; when that
    // fails too, the phase returns to `reviewing` with the error in its message, to try again.
    QCoro::Task<> reject(std::string code);

    // ---- Joiner -------------------------------------------------------------------------------
    // Stops any polling, then submits the code (trimmed, upper-cased; 6 characters or the
    // invalid-code text) and follows the issuer's decision.
    void submitJoin(const std::string& typed);
    // Stops the joiner's polling and returns to `entering`.
    void resetJoiner();
    // Whether a joiner sheet shows the joiner side. A submitted request that nobody watches is
    // still followed to its end, and its outcome is announced by joinerConcluded, after which the
    // joiner side returns to `entering`: closing the sheet must not leave a request the other
    // device can still approve without this device telling its user.
    void setJoinerWatched(bool watched) { joinerWatched_ = watched; }

    // ---- Device list --------------------------------------------------------------------------
    // Fetches the person's devices into `devices`, or the error text into `listError`.
    QCoro::Task<> loadDevices();
    // Unlinks a device at the service, then lists the devices again.
    QCoro::Task<> unlink(PairedDevice device);

    // Stops the poll task (its phase stays as it is).
    void stopPolling();

Q_SIGNALS:
    void devicesChanged();
    void listErrorChanged();
    void issuerChanged();
    void joinerChanged();
    // A request followed without a sheet came to an end: what the user should be told.
    void joinerConcluded(const QString& title, const QString& message);

private:
    enum class Side { none, issuer, joiner };
    template<typename T>
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    QCoro::Task<> runIssuer(quint64 flow);
    QCoro::Task<> runJoiner(quint64 flow, std::string code);
    void concludeJoiner(JoinerPhase phase);
    void sendCancel(std::string code);
    quint64 beginFlow(Side side);
    bool current(quint64 flow) const { return flow == flow_; }
    quint64 beginListRequest() { return ++listIssued_; }
    void writeDevices(quint64 request, std::vector<PairedDevice> devices);
    void writeListError(quint64 request, std::exception_ptr error);
    // The devices or the error of a listing, whichever it brought.
    void writeListing(quint64 request, Outcome<std::vector<PairedDevice>> listed);
    template<typename T>
    QCoro::Task<Outcome<T>> call(std::function<T(APIClient&)> work);

    std::shared_ptr<APIClient> api_;
    QThreadPool* pool_;
    Timing timing_;
    quint64 flow_ = 0;
    Side side_ = Side::none;
    quint64 listIssued_ = 0;
    quint64 listWritten_ = 0;
    bool joinerWatched_ = false;

    Observed<std::vector<PairedDevice>> devices_{this, &DevicePairingStore::devicesChanged};
    Observed<std::optional<std::string>> listError_{this, &DevicePairingStore::listErrorChanged};
    Observed<IssuerPhase> issuer_{this, &DevicePairingStore::issuerChanged};
    Observed<JoinerPhase> joiner_{this, &DevicePairingStore::joinerChanged};
};

} // namespace pelimo
