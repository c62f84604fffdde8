/*
 * Tests DeviceStore's token handling against the local service. It checks that a stored token is
 * handed out without requests, and that an empty store registers once, with concurrent callers
 * sharing both the result and a failure. It also checks that reregister joins a running
 * registration, that a refused token stays stored until its successor is saved, and that a token
 * is kept in memory when saving fails. Finally, it checks that the device name is reported at most
 * once per run. Scripted delays and failures on the service time the races.
 */
#include "tests/core/device/DeviceFixture.h"

#include "core/api/APIError.h"

#include <chrono>
#include <future>
#include <thread>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

class DeviceStoreTest : public DeviceFixture {};

TEST_F(DeviceStoreTest, StoredTokenIsHandedOutWithoutAnyRequest)
{
    makeDevice("tok_stored", "새 이름");
    EXPECT_EQ(device->token(), "tok_stored");
    EXPECT_TRUE(service.requests().empty());
    // No registration carried the name, and no report has been sent yet.
    EXPECT_FALSE(device->nameReported());
}

TEST_F(DeviceStoreTest, ConcurrentCallersShareOneRegistration)
{
    makeDevice(std::nullopt);
    // The 300 ms delay lets all four callers queue behind the single registration.
    service.delayNext("POST", "/v1/devices", 1, 300ms);
    std::vector<std::future<std::string>> callers;
    for (int i = 0; i < 4; ++i)
        callers.push_back(std::async(std::launch::async, [this] { return device->token(); }));
    std::vector<std::string> received;
    for (auto& caller : callers)
        received.push_back(caller.get());

    ASSERT_EQ(registrations(), 1u);
    for (const auto& token : received)
        EXPECT_EQ(token, received.front());
    EXPECT_EQ(tokens->raw(), received.front());
    const auto body = service.requestsTo("POST", "/v1/devices").front().json();
    EXPECT_EQ(body["platform"], "macos");
    EXPECT_EQ(body["name"], "거실 컴퓨터");
    // A name sent with the registration counts as reported, so reportNameIfNeeded sends no PATCH
    // below.
    EXPECT_TRUE(device->nameReported());

    // Registered: later calls read the store, and the name went with the registration.
    EXPECT_EQ(device->token(), received.front());
    device->reportNameIfNeeded();
    EXPECT_TRUE(service.requestsTo("PATCH", "/v1/devices/self").empty());
    EXPECT_EQ(registrations(), 1u);
}

TEST_F(DeviceStoreTest, UnreadableStoreRegistersNothing)
{
    makeDevice(std::nullopt);
    tokens->unavailable = true;
    try {
        device->token();
        FAIL() << "expected tokenUnavailable";
    } catch (const DeviceStoreError& error) {
        EXPECT_EQ(error.kind(), DeviceStoreError::Kind::tokenUnavailable);
    }
    EXPECT_EQ(registrations(), 0u);
}

TEST_F(DeviceStoreTest, FailedRegistrationReachesEveryWaiterAndTheNextCallTriesAgain)
{
    makeDevice(std::nullopt);
    service.delayNext("POST", "/v1/devices", 1, 300ms);
    // The delay and the failure apply to the same single registration. The second caller starts
    // 100 ms in, while that registration runs, and gets the same APIError. Nothing is stored, so
    // the next token() call registers again.
    service.failNext("POST", "/v1/devices", 1, standin::Response::error(503, "busy", "try later"));
    auto first = std::async(std::launch::async, [this] { return device->token(); });
    std::this_thread::sleep_for(100ms);
    auto second = std::async(std::launch::async, [this] { return device->token(); });
    EXPECT_THROW(first.get(), APIError);
    EXPECT_THROW(second.get(), APIError);
    EXPECT_EQ(registrations(), 1u);
    EXPECT_EQ(tokens->raw(), std::nullopt);

    EXPECT_FALSE(device->token().empty());
    EXPECT_EQ(registrations(), 2u);
}

TEST_F(DeviceStoreTest, ReregisterJoinsTheRunningRegistration)
{
    makeDevice(std::nullopt);
    service.delayNext("POST", "/v1/devices", 1, 300ms);
    auto registering = std::async(std::launch::async, [this] { return device->token(); });
    std::this_thread::sleep_for(100ms);
    // reregister called during a running registration waits for it and returns its token, without
    // clearing the store.
    const std::string renewed = device->reregister();
    EXPECT_EQ(renewed, registering.get());
    EXPECT_EQ(registrations(), 1u);
    EXPECT_EQ(tokens->clears, 0);
}

TEST_F(DeviceStoreTest, RefusedTokenStaysStoredUntilItsSuccessorIsWritten)
{
    makeDevice("tok_old");
    service.failNext("POST", "/v1/devices", 1, standin::Response::error(500, "internal", "down"));
    // A failed reregister leaves the old token both stored and readable.
    EXPECT_THROW(device->reregister(), APIError);
    EXPECT_EQ(device->storedToken(), "tok_old");
    EXPECT_EQ(tokens->clears, 0);

    const std::string renewed = device->reregister();
    EXPECT_NE(renewed, "tok_old");
    EXPECT_EQ(tokens->raw(), renewed);
}

TEST_F(DeviceStoreTest, TokenThatCannotBeSavedIsKeptForThisRunAndReported)
{
    makeDevice(std::nullopt);
    tokens->failSaves = true;
    // When saving fails, the token stays in memory for this run. Later token() calls reuse it
    // instead of registering for every request.
    const std::string token = device->token();
    EXPECT_TRUE(device->tokenSaveFailed());
    EXPECT_EQ(tokens->raw(), std::nullopt);
    EXPECT_EQ(device->storedToken(), token);
    EXPECT_EQ(device->token(), token);
    EXPECT_EQ(registrations(), 1u); // no new registration for every request

    const auto lines = logged();
    ASSERT_EQ(lines.size(), 1u);
    // The single log line reports the failure without the token's text.
    EXPECT_EQ(lines.front().find(token), std::string::npos);

    // Once the store works again, a new token goes there and the memory copy is dropped.
    tokens->failSaves = false;
    const std::string renewed = device->reregister();
    EXPECT_EQ(tokens->raw(), renewed);
    EXPECT_EQ(device->storedToken(), renewed);
}

struct NameReportCase {
    const char* label;
    std::optional<std::string> name;
    bool failFirst;
    std::size_t expectedRequests;
    bool expectedReported;
};

TEST_F(DeviceStoreTest, NameIsReportedAtMostOncePerRun)
{
    // An absent or empty name sends nothing and stays unreported. A name sends one PATCH across
    // two calls. A failed first report still counts as reported, so the second call does not
    // retry.
    const NameReportCase cases[] = {
        {"absent name", std::nullopt, false, 0, false},
        {"empty name", std::string(), false, 0, false},
        {"name", "작업실 맥", false, 1, true},
        {"name, first report fails", "작업실 맥", true, 1, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        const auto registered = service.addDevice();
        makeDevice(registered.token, entry.name);
        // The service keeps its devices across cases, so requests are cleared to count only this
        // case's PATCHes.
        service.clearRequests();
        if (entry.failFirst)
            service.failNext("PATCH", "/v1/devices/self", 1, standin::Response::error(500, "internal", "down"));
        device->reportNameIfNeeded();
        device->reportNameIfNeeded();
        const auto reports = service.requestsTo("PATCH", "/v1/devices/self");
        EXPECT_EQ(reports.size(), entry.expectedRequests);
        EXPECT_EQ(device->nameReported(), entry.expectedReported);
        if (!reports.empty()) {
            EXPECT_EQ(reports.front().json()["name"], *entry.name);
            // The report is authorized with the device's registered token.
            EXPECT_EQ(reports.front().header("Authorization"), "Bearer " + registered.token);
        }
    }
}

} // namespace
} // namespace pelimo::test
