#pragma once

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/device/DeviceStore.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/store/LocalStore.h"
#include "core/sync/Outbox.h"
#include "core/sync/SyncEngine.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace pelimo::test {

// The stand-in service with one device subscribed to two channels, an in-memory inbox database,
// and a sync engine over them with a clock the test moves.
class SyncFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        channelA = service.addChannel({.id = "ch-a", .name = "학급 알림"});
        channelB = service.addChannel({.id = "ch-b", .name = "동아리"});
        registered = service.addDevice();
        service.subscribe(registered.id, channelA.id);
        service.subscribe(registered.id, channelB.id);
        tokens = std::make_shared<InMemoryTokenStore>(registered.token);
        transport = std::make_shared<CurlTransport>();
        // The token callback reads device lazily, so device can be assigned two lines later, but
        // no request may go through api before then.
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), transport,
                                          [this] { return device->storedToken(); });
        device = std::make_shared<DeviceStore>(api, tokens, "macos", std::nullopt);
        store = LocalStore::openInMemory(inlineDispatcher());
        outbox = std::make_shared<Outbox>(store);
        makeEngine(SyncEngine::appBackfillLimit);
    }

    void makeEngine(std::int64_t backfillLimit)
    {
        // The clock callback loads clockMs on every call, so advanceClock moves an engine that
        // already exists without rebuilding it; calling makeEngine again replaces engine.
        engine = std::make_shared<SyncEngine>(
            api, device, store, outbox, backfillLimit, [this] { return Timestamp(std::chrono::milliseconds(clockMs.load())); },
            [this](std::string_view line) {
                // Locked because logged() reads logLines under the same mutex.
                std::lock_guard lock(logMutex);
                logLines.emplace_back(line);
            });
    }

    // Converts to milliseconds before adding: advanceClock(30s) adds 30000 to clockMs.
    void advanceClock(std::chrono::seconds by) { clockMs += std::chrono::milliseconds(by).count(); }

    // Sends `count` messages to a channel, oldest first; returns their ids.
    std::vector<std::string> sendMessages(const std::string& channelId, int count, const std::string& prefix = "m")
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            standin::Message message;
            // nextMessage is shared by every call, so ids stay unique across channels and calls:
            // two calls of count 2 with the default prefix give m1, m2, then m3, m4.
            message.id = prefix + std::to_string(nextMessage++);
            message.channelId = channelId;
            message.body = "본문 " + message.id;
            ids.push_back(service.addMessage(message).id);
        }
        return ids;
    }

    std::vector<standin::RecordedRequest> inboxReads() const { return service.requestsTo("GET", "/v1/inbox"); }

    static std::vector<std::string> idsOf(const std::vector<InboxItem>& items)
    {
        std::vector<std::string> ids;
        for (const auto& item : items)
            ids.push_back(item.messageId);
        return ids;
    }

    // Makes every write of inbox rows fail (or work again).
    void breakInboxWrites(bool broken)
    {
        store->queue()->write([broken](Connection& connection) {
            // The trigger fires before each INSERT into inbox_items and aborts it with the message
            // 'disk full'; passing false drops it, which needs an earlier call with true because
            // the drop has no IF EXISTS.
            connection.executeScript(broken ? "CREATE TRIGGER refuse_inbox BEFORE INSERT ON inbox_items "
                                              "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"
                                            : "DROP TRIGGER refuse_inbox;");
        });
    }

    std::vector<std::string> logged()
    {
        std::lock_guard lock(logMutex);
        return logLines;
    }

    standin::Service service;
    standin::Channel channelA;
    standin::Channel channelB;
    standin::Device registered;
    std::shared_ptr<InMemoryTokenStore> tokens;
    std::shared_ptr<CurlTransport> transport;
    std::shared_ptr<APIClient> api;
    std::shared_ptr<DeviceStore> device;
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<Outbox> outbox;
    std::shared_ptr<SyncEngine> engine;
    // Starts at the real wall-clock time in milliseconds and afterwards changes only through
    // advanceClock.
    std::atomic<std::int64_t> clockMs{
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()};
    int nextMessage = 1;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

} // namespace pelimo::test
