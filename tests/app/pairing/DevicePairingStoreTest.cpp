/*
 * Tests DevicePairingStore on both sides of pairing two devices. As issuer, the store creates a
 * six-character code, polls until another device submits it, then approves or rejects. As joiner,
 * it submits a code it was given and polls for the issuer's verdict. TwoDevices supplies the
 * store, an API client acting as the other device (otherApi) and the service, whose failNext and
 * delayNext inject errors and latency per method and path. Several tests check that answers
 * arriving after a cancel, a replacement or a newer request leave the phase unchanged, and that
 * expiry ends the wait either when the service reports it or by the store's own clock.
 */
#include "tests/app/pairing/PairingFixture.h"

#include "core/api/APIError.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using testing::TwoDevices;
using testing::waitFor;
using IssuerKind = IssuerPhase::Kind;
using JoinerKind = JoinerPhase::Kind;

// Shown by the issuer and by the joiner alike when a code's lifetime runs out.
const std::string expiredText = "코드가 만료되었습니다. 새 코드를 받아 주십시오.";

TEST(DevicePairingStore, IssuerApprovesTheDeviceThatSubmittedItsCode)
{
    TwoDevices devices;
    // The issued code is six characters long, and its expiry lies in the future.
    const std::string code = devices.waitingCode();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_GT(devices.store->issuer().expiresAt, std::chrono::system_clock::now());

    // The other device submits directly through its API; the store learns of it only by polling,
    // hence the wait for reviewing, which carries the joiner's name, platform and the same code.
    devices.otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));
    EXPECT_EQ(devices.store->issuer().joiner, "민지의 iPhone");
    EXPECT_EQ(devices.store->issuer().joinerPlatform, "iPhone 기기");
    EXPECT_EQ(devices.store->issuer().code, code);

    // Approval puts both devices under one identity, leaves two devices in the list and stops
    // issuer polling.
    QCoro::waitFor(devices.store->approve(code));
    EXPECT_EQ(devices.store->issuer().kind, IssuerKind::approved);
    EXPECT_EQ(devices.store->devices().size(), 2u);
    EXPECT_EQ(devices.identityOf(devices.other.id), devices.identityOf(devices.self.id));
    EXPECT_FALSE(devices.store->issuerPolling());
}

TEST(DevicePairingStore, RejectionEndsTheRequestAtTheService)
{
    TwoDevices devices;
    const std::string code = devices.waitingCode();
    devices.otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));

    // Not awaited yet, so the interim rejecting phase can be seen while the request runs.
    auto rejecting = devices.store->reject(code);
    // Both answers are disabled while the rejection runs.
    EXPECT_EQ(devices.store->issuer().kind, IssuerKind::rejecting);
    QCoro::waitFor(std::move(rejecting));
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::failed("연결을 거절했습니다."));
    // The service marks the request rejected, and the two identities stay separate.
    EXPECT_EQ(devices.otherApi->fetchDevicePairing(code).status, "rejected");
    EXPECT_NE(devices.identityOf(devices.other.id), devices.identityOf(devices.self.id));
}

TEST(DevicePairingStore, AFailedRejectionWithdrawsTheCodeOrSaysItFailed)
{
    TwoDevices devices;
    const std::string code = devices.waitingCode();
    devices.otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));
    const std::string path = "/v1/device-pairings/" + code;

    // The rejection fails, the withdrawal works: the submission can no longer be approved.
    devices.service.failNext("POST", path + "/reject", 1, standin::Response::error(500, "server_error", "down"));
    QCoro::waitFor(devices.store->reject(code));
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::failed("연결을 거절했습니다."));
    EXPECT_EQ(devices.pairingStatus(code), "cancelled");

    // Both fail: the question stays, with the reason and another try.
    const std::string second = devices.waitingCode();
    devices.otherApi->submitDevicePairing(second);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));
    const std::string secondPath = "/v1/device-pairings/" + second;
    // Reject gets 429 and the withdrawal gets 500. The store stays in reviewing with the
    // rate-limit text taken from the 429, keeps the joiner's name and leaves the pairing
    // submitted, so the user can try again; the second try meets no injected failure and rejects.
    devices.service.failNext("POST", secondPath + "/reject", 1, standin::Response::error(429, "rate_limited", "slow"));
    devices.service.failNext("DELETE", secondPath, 1, standin::Response::error(500, "server_error", "down"));
    QCoro::waitFor(devices.store->reject(second));
    EXPECT_EQ(devices.store->issuer().kind, IssuerKind::reviewing);
    EXPECT_EQ(devices.store->issuer().message, "시도가 너무 잦습니다. 잠시 후 다시 시도해 주십시오.");
    EXPECT_EQ(devices.store->issuer().joiner, "민지의 iPhone");
    EXPECT_EQ(devices.pairingStatus(second), "submitted");
    QCoro::waitFor(devices.store->reject(second));
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::failed("연결을 거절했습니다."));
    EXPECT_EQ(devices.pairingStatus(second), "rejected");
}

TEST(DevicePairingStore, AnExpiredCodeEndsBothSides)
{
    TwoDevices devices;
    // A one-second lifetime at the service; the waits allow 5000 ms because the expiry must pass
    // before either side can fail.
    devices.setPairingTtl(1s);
    // Nobody submits: the service reports the expiry.
    devices.waitingCode();
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::failed; }, 5000));
    EXPECT_EQ(devices.store->issuer().message, expiredText);

    // A submitted code that nobody decides expires too, and the waiting joiner is told.
    const auto session = devices.otherApi->createDevicePairing();
    devices.store->setJoinerWatched(true);
    devices.store->submitJoin(session.code);
    ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::waiting; }));
    ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::failed; }, 5000));
    EXPECT_EQ(devices.store->joiner().message, expiredText);
    EXPECT_FALSE(devices.store->joinerPolling());
}

TEST(DevicePairingStore, WithoutAVerdictPollingStopsPastTheExpiry)
{
    // With every poll failing with 503, the service's expiry verdict never arrives, so the wait
    // ends only once the code's expiry plus the 200 ms expiryGrace has passed on this device.
    DevicePairingTiming timing = TwoDevices::fast();
    timing.expiryGrace = 200ms;
    TwoDevices devices(timing);
    devices.setPairingTtl(1s);
    // Every poll fails, so only this device's clock can end the wait.
    devices.service.failNext("GET", "", 1000, standin::Response::error(503, "unavailable", "down"));
    devices.waitingCode();
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::failed; }, 5000));
    EXPECT_EQ(devices.store->issuer().message, expiredText);
    EXPECT_FALSE(devices.store->issuerPolling());
}

TEST(DevicePairingStore, JoinerFollowsTheIssuersDecision)
{
    struct Case {
        const char* what;
        bool approve;
        JoinerKind expected;
    } cases[] = {{"approved", true, JoinerKind::approved}, {"rejected", false, JoinerKind::rejected}};
    // Each case builds fresh TwoDevices, so one verdict cannot carry over into the next case.
    for (const auto& c : cases) {
        TwoDevices devices;
        devices.store->setJoinerWatched(true);
        const auto session = devices.otherApi->createDevicePairing();
        // The code is submitted with surrounding whitespace and a newline, which must still reach
        // the service as a valid code; the phase reads submitting at once, before any answer.
        devices.store->submitJoin(" " + session.code + "\n");
        EXPECT_EQ(devices.store->joiner().kind, JoinerKind::submitting) << c.what;
        ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::waiting; })) << c.what;
        if (c.approve)
            devices.otherApi->approveDevicePairing(session.code);
        else
            devices.otherApi->rejectDevicePairing(session.code);
        // After approval the list already holds both devices; after rejection it stays empty.
        ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == c.expected; })) << c.what;
        // After an approval the list already holds both devices.
        EXPECT_EQ(devices.store->devices().size(), c.approve ? 2u : 0u) << c.what;
    }
}

TEST(DevicePairingStore, WrongCodesAreRefused)
{
    TwoDevices devices;
    devices.store->setJoinerWatched(true);
    // A five-character code fails locally without sending a request; a well-formed but unknown
    // code is sent and refused by the service.
    const struct {
        const char* typed;
        std::string text;
        bool sent;
    } cases[] = {
        {"ab12c", "6자 코드를 입력해 주십시오.", false},
        {"ZZZZZZ", "코드가 만료되었거나 올바르지 않습니다. 새 코드를 받아 주십시오.", true},
    };
    for (const auto& c : cases) {
        // Cleared in each case, so `sent` judges only this case's requests.
        devices.service.clearRequests();
        devices.store->submitJoin(c.typed);
        ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::failed; })) << c.typed;
        EXPECT_EQ(devices.store->joiner().message, c.text) << c.typed;
        EXPECT_EQ(devices.service.requests().empty(), !c.sent) << c.typed;
        // Returns the joiner to entry so the next case starts from a fresh phase.
        devices.store->resetJoiner();
    }

    // Its own code: the service refuses pairing a device with itself.
    const std::string own = devices.waitingCode();
    // The store's own issued code reaches the service, which refuses to pair a device with itself.
    devices.store->submitJoin(own);
    ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::failed; }));
    EXPECT_EQ(devices.store->joiner().message, "같은 기기끼리는 연결할 수 없습니다.");
    // Joining stopped the issuer's polling; its phase stays where it was.
    EXPECT_EQ(devices.store->issuer().kind, IssuerKind::waiting);
    EXPECT_FALSE(devices.store->issuerPolling());
}

TEST(DevicePairingStore, AnInvalidCodeStopsTheRequestFollowedBefore)
{
    TwoDevices devices;
    devices.store->setJoinerWatched(true);
    const auto session = devices.otherApi->createDevicePairing();
    devices.store->submitJoin(session.code);
    ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::waiting; }));
    // An invalid code replaces the request being followed. After the other device approves the old
    // code, the pauses and event processing give any stray poll time to land, and the phase must
    // still show the length error.
    devices.store->submitJoin("abc");
    devices.otherApi->approveDevicePairing(session.code);
    QThread::msleep(200);
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.store->joiner(), JoinerPhase::failed("6자 코드를 입력해 주십시오."));
}

TEST(DevicePairingStore, AnUnwatchedRequestIsFollowedToItsEndAndAnnounced)
{
    TwoDevices devices;
    // The sheet is closed mid-wait, yet the store follows the request to its end: joinerConcluded
    // fires once with its message, the joiner returns to entering, and the list holds two devices.
    QSignalSpy concluded(devices.store.get(), &DevicePairingStore::joinerConcluded);
    const auto session = devices.otherApi->createDevicePairing();
    devices.store->setJoinerWatched(true);
    devices.store->submitJoin(session.code);
    ASSERT_TRUE(waitFor([&] { return devices.store->joiner().kind == JoinerKind::waiting; }));
    // The sheet closes; the other device approves later.
    devices.store->setJoinerWatched(false);
    devices.otherApi->approveDevicePairing(session.code);
    ASSERT_TRUE(waitFor([&] { return concluded.count() == 1; }));
    EXPECT_EQ(concluded.at(0).at(0).toString(), QStringLiteral("연결되었습니다."));
    EXPECT_EQ(devices.store->joiner(), JoinerPhase::entering());
    EXPECT_EQ(devices.store->devices().size(), 2u);
}

// Counts the DELETE requests the service received, which here are code withdrawals.
std::size_t deletes(const standin::Service& service)
{
    std::size_t count = 0;
    for (const auto& request : service.requests())
        count += request.method == "DELETE" ? 1 : 0;
    return count;
}

TEST(DevicePairingStore, ACodeThatArrivesAfterCancellingIsWithdrawn)
{
    TwoDevices devices;
    // Creating the code is held 300 ms, so cancel() lands while it is in flight; the code that
    // arrives late is withdrawn, and the phase stays issuing.
    devices.service.delayNext("POST", "/v1/device-pairings", 1, 300ms);
    devices.store->startIssuing();
    devices.store->cancelIssuing();
    ASSERT_TRUE(waitFor([&] { return deletes(devices.service) == 1; }));
    std::string status;
    devices.service.withState([&](standin::State& state) { status = state.devicePairings.begin()->second.status; });
    EXPECT_EQ(status, "cancelled");
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::issuing());

    // A second start replaces the first: only the second code is shown, the first is withdrawn.
    devices.service.delayNext("POST", "/v1/device-pairings", 1, 300ms);
    // Two starts back to back: the first delayed code is withdrawn, bringing the DELETE count to
    // two, and the second code is shown and still pending.
    devices.store->startIssuing();
    devices.store->startIssuing();
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::waiting; }));
    ASSERT_TRUE(waitFor([&] { return deletes(devices.service) == 2; }));
    EXPECT_EQ(devices.pairingStatus(devices.store->issuer().code), "pending");
}

TEST(DevicePairingStore, CancellingWithdrawsAWaitingCodeAndStopsPolling)
{
    TwoDevices devices;
    const std::string code = devices.waitingCode();
    // Cancelling resets the phase at once, but the withdrawal reaches the service later, so the
    // test waits for its status.
    devices.store->cancelIssuing();
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::issuing());
    ASSERT_TRUE(waitFor([&] { return devices.pairingStatus(code) == "cancelled"; }));
    // A submission now finds nothing to join.
    EXPECT_THROW(devices.otherApi->submitDevicePairing(code), APIError);
}

TEST(DevicePairingStore, AnOlderListAnsweringLateDoesNotReplaceTheApprovalsList)
{
    TwoDevices devices;
    const std::string code = devices.waitingCode();
    devices.otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));

    // A list asked for before the approval, answered after it with what it saw then.
    const nlohmann::json stale = {{"devices",
                                   {{{"id", devices.self.id},
                                     {"platform", "macos"},
                                     {"created_at", "2026-01-01T00:00:00Z"},
                                     {"is_self", true}}}}};
    // The list request is held 400 ms and answered with a one-device snapshot, so it lands after
    // approval has set two devices; the store must keep the newer list.
    devices.service.delayNext("GET", "/v1/identity/devices", 1, 400ms);
    devices.service.failNext("GET", "/v1/identity/devices", 1, standin::Response::json(stale));
    auto loading = devices.store->loadDevices();
    QCoro::waitFor(devices.store->approve(code));
    ASSERT_EQ(devices.store->devices().size(), 2u);
    QCoro::waitFor(std::move(loading));
    EXPECT_EQ(devices.store->devices().size(), 2u);
}

TEST(DevicePairingStore, APollAnsweringAfterCancellingChangesNothing)
{
    TwoDevices devices;
    const std::string code = devices.waitingCode();
    const std::string path = "/v1/device-pairings/" + code;
    devices.otherApi->submitDevicePairing(code);
    devices.service.clearRequests();
    // The next poll is held 400 ms. Once it has been sent, the issuer cancels, and the test waits
    // past its answer while processing events; the phase must remain issuing.
    devices.service.delayNext("GET", path, 1, 400ms);
    ASSERT_TRUE(waitFor([&] { return !devices.service.requestsTo("GET", path).empty(); }));
    devices.store->cancelIssuing();
    QThread::msleep(600);
    QCoreApplication::processEvents();
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::issuing());
}

TEST(DevicePairingStore, ListErrorsAndTheDeviceLimit)
{
    TwoDevices devices;
    // The service allows one device per identity, so approval fails with the device-limit message.
    devices.service.withState([](standin::State& state) { state.devicesPerIdentity = 1; });
    const std::string code = devices.waitingCode();
    devices.otherApi->submitDevicePairing(code);
    ASSERT_TRUE(waitFor([&] { return devices.store->issuer().kind == IssuerKind::reviewing; }));
    QCoro::waitFor(devices.store->approve(code));
    EXPECT_EQ(devices.store->issuer(), IssuerPhase::failed("연결 가능한 기기 수(10대)를 초과했습니다."));

    QCoro::waitFor(devices.store->loadDevices());
    ASSERT_EQ(devices.store->devices().size(), 1u);
    EXPECT_FALSE(devices.store->listError());
    // Unlinking this device itself: the service's answer is shown, the list stays.
    QCoro::waitFor(devices.store->unlink(devices.store->devices().front()));
    EXPECT_EQ(devices.store->listError(), "연결된 기기가 이 기기뿐입니다.");
    EXPECT_EQ(devices.store->devices().size(), 1u);

    // With the service stopped, loading fails with the network message, and the last loaded list
    // stays in place.
    devices.service.stop();
    QCoro::waitFor(devices.store->loadDevices());
    EXPECT_EQ(devices.store->listError(), "네트워크에 연결할 수 없습니다. 잠시 후 다시 시도해 주십시오.");
    EXPECT_EQ(devices.store->devices().size(), 1u);
}

} // namespace
} // namespace pelimo
