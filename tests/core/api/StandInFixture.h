#pragma once

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace pelimo::test {

// A stand-in service on a free loopback port, one registered device, and a client whose token
// provider yields that device's token (or whatever a test sets).
class StandInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        device = service.addDevice("macos", "테스트 맥");
        setToken(device.token);
        client = std::make_unique<APIClient>(*BaseUrl::parse(service.baseUrl()), transport,
                                             [this] { return currentToken(); });
    }

    void setToken(std::optional<std::string> value)
    {
        std::lock_guard lock(tokenMutex);
        token = std::move(value);
    }

    std::optional<std::string> currentToken()
    {
        std::lock_guard lock(tokenMutex);
        ++tokenRequests;
        return token;
    }

    // The one request recorded since the last clear; fails the test when there is not exactly one.
    standin::RecordedRequest onlyRequest() const
    {
        const auto requests = service.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? standin::RecordedRequest{} : requests.back();
    }

    standin::Service service;
    standin::Device device;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    std::unique_ptr<APIClient> client;
    std::mutex tokenMutex;
    std::optional<std::string> token;
    std::atomic<int> tokenRequests{0};
};

} // namespace pelimo::test
