/*
 * Test fixture for the device tests. SetUp starts the local service and builds an APIClient on its
 * base URL. The client reads its bearer token on each request from whichever DeviceStore the test
 * made last through makeDevice. That store sits over a ScriptedTokenStore, so the test controls
 * the starting token, save failures and read failures. Log lines from the store are collected in
 * logLines. deviceMutex guards the device pointer, which request threads read; logMutex guards the
 * log buffer.
 */
#pragma once

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/device/DeviceStore.h"
#include "tests/core/device/ScriptedTokenStore.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelimo::test {

// The stand-in service, a client whose bearer token is the device store's token, and a device
// store over a scripted token store; the device store is made by each test (makeDevice).
class DeviceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        // The token callback takes deviceMutex because requests on other threads may read device
        // while makeDevice replaces it. Before any device exists it returns nullopt.
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                          [this]() -> std::optional<std::string> {
                                              std::lock_guard lock(deviceMutex);
                                              return device ? device->storedToken() : std::nullopt;
                                          });
    }

    void makeDevice(std::optional<std::string> storedToken, std::optional<std::string> name = "거실 컴퓨터")
    {
        tokens = std::make_shared<ScriptedTokenStore>(std::move(storedToken));
        // The store is built outside the lock; only the pointer swap holds deviceMutex.
        auto made = std::make_shared<DeviceStore>(api, tokens, "macos", std::move(name),
                                                  [this](std::string_view line) {
                                                      std::lock_guard lock(logMutex);
                                                      logLines.emplace_back(line);
                                                  });
        std::lock_guard lock(deviceMutex);
        device = std::move(made);
    }

    // Registrations are counted as the POSTs to /v1/devices that the service recorded.
    std::size_t registrations() const { return service.requestsTo("POST", "/v1/devices").size(); }

    std::vector<std::string> logged()
    {
        std::lock_guard lock(logMutex);
        // Returns a copy, so callers read the lines after the lock is released.
        return logLines;
    }

    standin::Service service;
    std::shared_ptr<APIClient> api;
    std::shared_ptr<ScriptedTokenStore> tokens;
    std::mutex deviceMutex;
    std::shared_ptr<DeviceStore> device;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

} // namespace pelimo::test
