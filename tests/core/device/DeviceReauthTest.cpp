/*
 * Tests how DeviceReauth answers a 401: retry at once when the stored token has already changed,
 * otherwise re-register and answer with the outcome. Concurrent refusals share one
 * re-registration, and a clock gate limits re-registrations during a storm of refusals. The first
 * three tests drive it through FakeIdentity, whose hand-advanced clock removes any sleeping for
 * the intervals. The fixture tests wire it to a DeviceStore and APIClient against the local
 * service and observe the registrations and headers the service records.
 */
#include "core/device/DeviceReauth.h"
#include "tests/core/device/DeviceFixture.h"

#include "core/api/APIError.h"

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

// A re-authenticator over plain functions: the stored token is a variable, and a re-registration
// takes a while, counts itself and stores `next`.
struct FakeIdentity {
    std::mutex mutex;
    std::optional<std::string> stored;
    std::string next = "tok_new";
    bool succeeds = true;
    std::atomic<int> reregistrations{0};
    // The clock starts at the real current time but moves only through advance.
    DeviceReauth::Clock::time_point now = DeviceReauth::Clock::now();

    std::shared_ptr<DeviceReauth> reauth()
    {
        // DeviceReauth receives three functions in this order: read the stored token, re-register,
        // and read the clock.
        return std::make_shared<DeviceReauth>(
            [this] {
                std::lock_guard lock(mutex);
                return stored;
            },
            [this] {
                ++reregistrations;
                // The 150 ms sleep keeps a re-registration running long enough for concurrent
                // refusals to arrive while it is in progress.
                std::this_thread::sleep_for(150ms);
                std::lock_guard lock(mutex);
                if (succeeds)
                    stored = next;
                return succeeds;
            },
            [this] {
                std::lock_guard lock(mutex);
                return now;
            });
    }

    void advance(std::chrono::seconds by)
    {
        std::lock_guard lock(mutex);
        now += by;
    }

    std::optional<std::string> current()
    {
        std::lock_guard lock(mutex);
        return stored;
    }
};

struct ReauthCase {
    const char* label;
    std::optional<std::string> stored;
    std::optional<std::string> refused;
    bool succeeds;
    bool expectedAnswer;
    int expectedReregistrations;
};

TEST(DeviceReauth, DecidesBetweenRetryingAndReregistering)
{
    // A refused token that differs from the stored one means the token was replaced, so the
    // request is retried without a registration. A refused token that is still stored, a request
    // with no token, or nothing stored each cost one re-registration, and its success becomes the
    // answer.
    const ReauthCase cases[] = {
        {"token replaced meanwhile", "tok_b", "tok_a", true, true, 0},
        {"refused token still stored", "tok_a", "tok_a", true, true, 1},
        {"request carried no token", "tok_a", std::nullopt, true, true, 1},
        {"nothing stored", std::nullopt, "tok_a", true, true, 1},
        {"re-registration fails", "tok_a", "tok_a", false, false, 1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        FakeIdentity identity;
        identity.stored = entry.stored;
        identity.succeeds = entry.succeeds;
        EXPECT_EQ(identity.reauth()->handleUnauthorized(entry.refused), entry.expectedAnswer);
        EXPECT_EQ(identity.reregistrations, entry.expectedReregistrations);
    }
}

TEST(DeviceReauth, ConcurrentRefusalsShareOneOutcome)
{
    for (const bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "success" : "failure");
        FakeIdentity identity;
        identity.stored = "tok_a";
        identity.succeeds = succeeds;
        auto reauth = identity.reauth();
        std::vector<std::future<bool>> handlers;
        for (int i = 0; i < 5; ++i)
            handlers.push_back(std::async(std::launch::async, [&] { return reauth->handleUnauthorized("tok_a"); }));
        for (auto& handler : handlers)
            EXPECT_EQ(handler.get(), succeeds);
        // Exactly one re-registration ran, and every handler returned its result, whether success
        // or failure.
        EXPECT_EQ(identity.reregistrations, 1);

        // After a success, a late refusal of the old token retries at once.
        if (succeeds) {
            EXPECT_TRUE(reauth->handleUnauthorized("tok_a"));
            EXPECT_EQ(identity.reregistrations, 1);
        }
    }
}

TEST(DeviceReauth, ARefusalStormReregistersOnceAnHour)
{
    // Every request of a sync every 30 seconds is refused, also with the token just issued.
    struct StormCase {
        const char* label;
        bool succeeds;
        // This is reregistrationInterval after a success and failedReregistrationDelay after a
        // failure.
        std::chrono::seconds between; // the wait before another attempt
    };
    const StormCase cases[] = {
        {"registrations succeed", true, DeviceReauth::reregistrationInterval},
        {"registrations fail", false, DeviceReauth::failedReregistrationDelay},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        FakeIdentity identity;
        identity.stored = "tok_a";
        identity.succeeds = entry.succeeds;
        auto reauth = identity.reauth();

        EXPECT_EQ(reauth->handleUnauthorized("tok_a"), entry.succeeds);
        EXPECT_EQ(identity.reregistrations, 1);
        // Refusals of the current token until just before the wait is over fail without a
        // registration.
        const std::chrono::seconds step{30};
        // The loop stops one 30 s step short of the wait. With a 90 s wait it would run at 30 s
        // and 60 s, and the advance below would reach 90 s.
        for (auto waited = step; waited < entry.between; waited += step) {
            identity.advance(step);
            // After a failure, current() still returns tok_a, so these are refusals of the very
            // token whose re-registration failed.
            EXPECT_FALSE(reauth->handleUnauthorized(identity.current()));
            EXPECT_FALSE(reauth->handleUnauthorized(identity.current()));
        }
        EXPECT_EQ(identity.reregistrations, 1);
        // A request still carrying the replaced token goes out again with the new one.
        if (entry.succeeds) {
            EXPECT_TRUE(reauth->handleUnauthorized("tok_a"));
        }

        identity.advance(step);
        // The second registration stores tok_c, so it is told apart from the first.
        identity.next = "tok_c";
        EXPECT_EQ(reauth->handleUnauthorized(identity.current()), entry.succeeds);
        EXPECT_EQ(identity.reregistrations, 2);
    }
}

class DeviceReauthWithService : public DeviceFixture {
protected:
    // A device the service registered, made with its token, and the re-authenticator over it.
    void registerDevice()
    {
        registered = service.addDevice();
        makeDevice(registered.token);
        // forDevice builds the re-authenticator over the fixture's DeviceStore, so re-registration
        // and token reads go through the store and the service.
        reauth = DeviceReauth::forDevice(device);
    }

    // The client hands every refusal to the re-authenticator, as the application wires them.
    void reauthenticateOnRefusal()
    {
        // The lambda copies the shared_ptr, so the client's callback keeps the re-authenticator
        // alive. Its bool answer decides whether the request is retried.
        api->setOnUnauthorized([reauth = reauth](const std::optional<std::string>& refused) {
            return reauth->handleUnauthorized(refused);
        });
    }

    // The service forgets the device's token.
    void revokeToken()
    {
        // Overwriting the token in the service's state makes the device's current token get
        // refused with 401.
        service.withState([&](standin::State& state) { state.devices.at(registered.id).token = "tok_revoked"; });
    }

    standin::Device registered;
    std::shared_ptr<DeviceReauth> reauth;
};

TEST_F(DeviceReauthWithService, FiveRefusedRequestsCauseOneRegistrationAndOneRetryEach)
{
    registerDevice();
    reauthenticateOnRefusal();
    revokeToken();
    // The 300 ms delay on the single registration lets all five refused reads arrive while it
    // runs.
    service.delayNext("POST", "/v1/devices", 1, 300ms);

    std::vector<std::future<UnreadCounts>> calls;
    for (int i = 0; i < 5; ++i)
        calls.push_back(std::async(std::launch::async, [this] { return api->fetchUnreadCounts(); }));
    for (auto& call : calls)
        EXPECT_NO_THROW(call.get());

    EXPECT_EQ(registrations(), 1u);
    const auto reads = service.requestsTo("GET", "/v1/inbox/unread-counts");
    // At most ten reads: each of the five calls makes a first attempt and at most one retry.
    EXPECT_LE(reads.size(), 10u);
    const std::string renewed = *tokens->raw();
    EXPECT_NE(renewed, registered.token);
    // The last read carried the renewed token from the store.
    EXPECT_EQ(reads.back().header("Authorization"), "Bearer " + renewed);
}

TEST_F(DeviceReauthWithService, UnreadableStoreMeansTheRefusalStands)
{
    registerDevice();
    tokens->unavailable = true;
    // When the store cannot be read, the re-authenticator answers false before any registration.
    EXPECT_FALSE(reauth->handleUnauthorized(registered.token));
    EXPECT_EQ(registrations(), 0u);
}

TEST_F(DeviceReauthWithService, FailedRegistrationFailsTheRequestWithItsOwn401)
{
    registerDevice();
    reauthenticateOnRefusal();
    revokeToken();
    service.failNext("POST", "/v1/devices", 1, standin::Response::error(500, "internal", "down"));
    try {
        api->fetchUnreadCounts();
        FAIL() << "expected the 401";
    } catch (const APIError& error) {
        EXPECT_EQ(error.status(), 401);
    }
    // The failed registration leaves the refused token stored, and the caller sees the original
    // 401 rather than the 500.
    EXPECT_EQ(device->storedToken(), registered.token);
}

TEST_F(DeviceReauthWithService, ARefusalStormRegistersOnceAndTheDeviceWorksAfterIt)
{
    registerDevice();
    reauthenticateOnRefusal();
    // The service refuses every token for a while, the new one included.
    service.failNext("GET", "/v1/inbox/unread-counts", 1000, standin::Response::error(401, "unauthorized", "token refused"));
    for (int call = 0; call < 10; ++call)
        EXPECT_THROW(api->fetchUnreadCounts(), APIError);
    // Ten refused calls in quick succession cause a single registration, because the clock gate
    // holds back further attempts.
    EXPECT_EQ(registrations(), 1u);

    service.clearScripts();
    EXPECT_NO_THROW(api->fetchUnreadCounts());
    // The token from that one registration works once the refusals stop, and no further
    // registration follows.
    EXPECT_EQ(registrations(), 1u);
}

} // namespace
} // namespace pelimo::test
