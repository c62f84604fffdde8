/*
 * Sets up two devices registered on a started standin::Service and gives a test a
 * DevicePairingStore for the first device plus a separate APIClient for the second. The
 * constructor builds everything at once: it starts the service, registers both devices and builds
 * an API client from each device's token. The store gets its own client, the fixture's thread pool
 * and the timing. The helper methods read or change the service's state inside withState. The
 * destructor tears down the store before draining the pool.
 */
#pragma once

// Two devices of the stand-in service: this one, whose pairing store is under test, and a second
// one that a test drives over HTTP with its own API client, as another device would.

#include "app/pairing/DevicePairingStore.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "tests/support/StandInService.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace pelimo::testing {

inline std::shared_ptr<APIClient> clientFor(const standin::Service& service, const standin::Device& device)
{
    // The lambda captures the token store by shared pointer, so it lives as long as the client
    // keeps the closure; the service's base URL must parse, since the result is dereferenced.
    auto tokens = std::make_shared<InMemoryTokenStore>(device.token);
    return std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                       [tokens] { return tokens->token(); });
}

struct TwoDevices {
    explicit TwoDevices(DevicePairingTiming timing = fast())
    {
        service.start();
        self = service.addDevice("macos", "교무실 PC");
        other = service.addDevice("ios", "민지의 iPhone");
        otherApi = clientFor(service, other);
        store = std::make_unique<DevicePairingStore>(clientFor(service, self), &pool, timing);
    }

    ~TwoDevices()
    {
        // The store goes first so it can queue no new work; waiting on the pool then lets running
        // tasks finish while the service and devices are still alive.
        store.reset();
        pool.waitForDone();
    }

    static DevicePairingTiming fast()
    {
        using namespace std::chrono_literals;
        return {.pollInterval = 50ms, .expiryGrace = 30s, .assumedCodeLife = 10min};
    }

    std::string identityOf(const std::string& deviceId)
    {
        std::string identity;
        // The value is copied out inside the callback, so the caller holds a plain string.
        service.withState([&](standin::State& state) { identity = state.devices.at(deviceId).identityId; });
        return identity;
    }

    std::string pairingStatus(const std::string& code)
    {
        std::string status;
        service.withState([&](standin::State& state) { status = state.devicePairings.at(code).status; });
        return status;
    }

    void setPairingTtl(std::chrono::seconds ttl)
    {
        service.withState([&](standin::State& state) { state.devicePairingTtl = ttl; });
    }

    // The issuer side waiting with a code.
    std::string waitingCode()
    {
        store->startIssuing();
        // Returns an empty string if waitFor gives up before the issuer reaches the waiting phase.
        if (!waitFor([&] { return store->issuer().kind == IssuerPhase::Kind::waiting; }))
            return {};
        return store->issuer().code;
    }

    standin::Service service;
    standin::Device self;
    standin::Device other;
    std::shared_ptr<APIClient> otherApi;
    QThreadPool pool;
    std::unique_ptr<DevicePairingStore> store;
};

} // namespace pelimo::testing
