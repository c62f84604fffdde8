/*
 * Runs SyncEngine against the fixture's local service. It covers the first-run backfill by pages,
 * incremental pulls after the saved cursor, and the fall back to a backfill when a catch-up is too
 * far behind. It also covers rebinding when the device token changes, outbox drains with their
 * retry and back-off rules, per-channel refreshes and the hourly reconciliation. Most tests set up
 * messages on the service, call syncAll or flushOutbox, then read back the recorded inbox
 * requests, the saved SyncMeta and the local rows. Timed rules are driven with advanceClock, while
 * the concurrency tests use real threads and delayed replies.
 */
#include "tests/core/sync/SyncFixture.h"

#include "core/store/PelDate.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <set>
#include <thread>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds; generous, as the machine running the tests may be loaded.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 30s)
{
    // The steady clock keeps the deadline independent of wall-clock changes.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Returns false only once the deadline has passed with the condition still false.
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class SyncEngineTest : public SyncFixture {
protected:
    std::optional<std::string> savedCursor() const
    {
        const auto meta = store->readSyncMeta();
        // With no meta row there is no cursor.
        return meta ? meta->last_cursor : std::nullopt;
    }

    std::set<std::string> localIds() const
    {
        std::set<std::string> ids;
        for (const auto& item : store->items(std::nullopt, std::nullopt))
            ids.insert(item.messageId);
        return ids;
    }

    // Listings without "since": backfills and reconciliations.
    std::size_t listingReads() const
    {
        const auto reads = inboxReads();
        // Reads that carry "since" are incremental pulls; all other reads are counted here.
        return static_cast<std::size_t>(
            std::count_if(reads.begin(), reads.end(), [](const auto& read) { return !read.queryValue("since"); }));
    }

    static std::set<std::string> idSet(const std::vector<InboxItem>& items)
    {
        const auto ids = idsOf(items);
        return {ids.begin(), ids.end()};
    }

    void removeOnService(const std::vector<std::string>& messageIds)
    {
        // Marks every delivery of each listed message deleted on the service, so the service stops
        // listing it; each id must exist there, since state.message is dereferenced.
        service.withState([&](standin::State& state) {
            for (const auto& id : messageIds) {
                for (auto& delivery : state.message(id)->deliveries)
                    delivery.deleted = true;
            }
        });
    }
};

TEST_F(SyncEngineTest, FirstRunRegistersAndBackfillsPageByPageUpToTheLimit)
{
    // New devices are subscribed to both channels when they register, so the fresh token sees all
    // 450 messages.
    service.withState([](standin::State& state) { state.enrollNewDevices = true; });
    auto sent = sendMessages(channelA.id, 230);
    const auto more = sendMessages(channelB.id, 220);
    sent.insert(sent.end(), more.begin(), more.end());
    // Clearing the stored token makes device->token() register a new device.
    tokens->clear();
    const std::string token = device->token(); // registers a new device, enrolled in both channels
    ASSERT_NE(token, registered.token);
    makeEngine(250);

    // Pages hold 100 items and the backfill stops after the page that reaches 250, so 300 items
    // come back, not 250 or 450.
    const auto fresh = engine->syncAll();

    // Three pages of 100, newest first: the third reaches the limit of 250.
    ASSERT_EQ(fresh.size(), 300u);
    // The first item is the last one sent, and the last item is the 300th from the end.
    EXPECT_EQ(fresh.front().messageId, sent.back());
    EXPECT_EQ(fresh.back().messageId, sent[sent.size() - 300]);
    const auto reads = inboxReads();
    ASSERT_EQ(reads.size(), 3u);
    // Only the first page has no cursor; each later page follows the cursor of the page before it.
    EXPECT_FALSE(reads[0].queryValue("cursor"));
    EXPECT_TRUE(reads[1].queryValue("cursor"));
    EXPECT_TRUE(reads[2].queryValue("cursor"));
    for (const auto& read : reads)
        EXPECT_EQ(read.queryValue("limit"), "100");

    const auto meta = store->readSyncMeta();
    ASSERT_TRUE(meta);
    EXPECT_TRUE(meta->belongsTo(token));
    EXPECT_NE(meta->device_token, token); // only its hash is kept
    EXPECT_TRUE(meta->last_cursor);
    // One subscription is stored per channel.
    EXPECT_EQ(store->loadSubscriptions().size(), 2u);
}

TEST_F(SyncEngineTest, LaterRunsPullIncrementallyAfterTheSavedCursor)
{
    sendMessages(channelA.id, 30);
    ASSERT_EQ(engine->syncAll().size(), 30u);
    const auto cursor = savedCursor();
    ASSERT_TRUE(cursor);

    service.clearRequests();
    const auto arrived = sendMessages(channelB.id, 3);
    // Only the three new messages come back, oldest first, as they were sent.
    EXPECT_EQ(idsOf(engine->syncAll()), arrived);
    ASSERT_EQ(inboxReads().size(), 1u);
    EXPECT_EQ(inboxReads()[0].queryValue("since"), *cursor);

    EXPECT_TRUE(engine->syncAll().empty());

    // 250 new ones: full pages continue, the short third page ends the catch-up.
    service.clearRequests();
    const auto many = sendMessages(channelA.id, 250);
    EXPECT_EQ(idsOf(engine->syncAll()), many);
    // 250 items at 100 per page come as 100, 100 and 50; the short page ends the catch-up without
    // a fourth request.
    EXPECT_EQ(inboxReads().size(), 3u);
    EXPECT_EQ(listingReads(), 0u);
}

TEST_F(SyncEngineTest, CatchUpTooFarBehindFallsBackToTheNewestItems)
{
    // A limit of 250 leaves the 350 missed items too far behind to catch up incrementally.
    makeEngine(250);
    sendMessages(channelA.id, 10);
    engine->syncAll();
    const auto missed = sendMessages(channelA.id, 350);
    service.clearRequests();

    // The incremental pages bring the oldest 300 of those missed and the backfill brings the
    // newest 300; fresh still holds each of the 350 once.
    const auto fresh = engine->syncAll();

    EXPECT_EQ(fresh.size(), 350u);
    EXPECT_EQ(idSet(fresh), std::set<std::string>(missed.begin(), missed.end()));
    EXPECT_EQ(inboxReads().size(), 6u); // three incremental pages, then three backfill pages
    EXPECT_EQ(listingReads(), 3u);
}

TEST_F(SyncEngineTest, ChangedTokenWipesTheLocalDataAndRebinds)
{
    sendMessages(channelA.id, 5);
    engine->syncAll();
    // An action queued for the old device, which the token change must drop unsent.
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelA.id}});

    const standin::Device other = service.addDevice();
    service.subscribe(other.id, channelB.id);
    const auto theirs = sendMessages(channelB.id, 4, "x");
    // Saving another device's token is the change the next sync detects.
    ASSERT_TRUE(tokens->save(other.token));
    service.clearRequests();

    const auto fresh = engine->syncAll();

    EXPECT_EQ(idSet(fresh), std::set<std::string>(theirs.begin(), theirs.end()));
    // Channel A's five messages from the old device are wiped, and only the other device's four
    // remain.
    EXPECT_EQ(localIds(), std::set<std::string>(theirs.begin(), theirs.end()));
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_TRUE(service.requestsTo("POST", "/v1/inbox/read").empty()); // the old device's action is gone
    EXPECT_TRUE(store->readSyncMeta()->belongsTo(other.token));
    EXPECT_EQ(listingReads(), 1u); // backfilled
}

TEST_F(SyncEngineTest, OneFullSyncAtATime)
{
    sendMessages(channelA.id, 150);
    // Delays the first inbox read by 200 ms, so the second syncAll starts while the first is still
    // running.
    service.delayNext("GET", "/v1/inbox", 1, 200ms);
    auto first = std::async(std::launch::async, [this] { return engine->syncAll(); });
    auto second = std::async(std::launch::async, [this] { return engine->syncAll(); });
    auto fresh = first.get();
    const auto more = second.get();
    fresh.insert(fresh.end(), more.begin(), more.end());

    // One backfill and one incremental pull after it, not two backfills racing.
    EXPECT_EQ(fresh.size(), 150u);
    EXPECT_EQ(idSet(fresh).size(), 150u);
    // The backfill takes two listing pages of 100 and 50; the second sync then makes one "since"
    // read, so three reads in all.
    EXPECT_EQ(listingReads(), 2u);
    EXPECT_EQ(inboxReads().size(), 3u);
}

TEST_F(SyncEngineTest, LocalDeletionsAndReadsSurviveTheServicesCopy)
{
    const auto ids = sendMessages(channelA.id, 2);
    engine->syncAll();
    store->markMessagesDeleted({ids[0]});
    store->markAppRead(channelA.id, systemNow());
    // Resets the meta without a cursor, so the next sync backfills over the locally deleted and
    // read rows.
    store->writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, registered.token, std::nullopt, std::nullopt));

    EXPECT_TRUE(engine->syncAll().empty()); // backfilled again: nothing is new
    const auto items = store->items(std::nullopt, std::nullopt);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].messageId, ids[1]);
    // The local read mark survives the service's copy of the message.
    EXPECT_TRUE(items[0].readAt);
}

TEST_F(SyncEngineTest, FailedWriteAnnouncesNothingAndKeepsTheCursor)
{
    const auto first = sendMessages(channelA.id, 5);
    // Makes the store fail inbox writes, so fetched pages cannot be saved.
    breakInboxWrites(true);
    EXPECT_TRUE(engine->syncAll().empty());
    // Nothing was saved, so there is no cursor and the next sync backfills from the start.
    EXPECT_EQ(savedCursor(), std::nullopt);
    breakInboxWrites(false);
    EXPECT_EQ(engine->syncAll().size(), 5u);
    const auto cursor = savedCursor();
    ASSERT_TRUE(cursor);

    const auto later = sendMessages(channelA.id, 2);
    breakInboxWrites(true);
    EXPECT_TRUE(engine->syncAll().empty());
    // A failed write keeps the earlier cursor, so the two later messages are pulled again once
    // writes work.
    EXPECT_EQ(savedCursor(), cursor);
    breakInboxWrites(false);
    EXPECT_EQ(idsOf(engine->syncAll()), later);
}

TEST_F(SyncEngineTest, OutboxDrainsInOrderAndKeepsWhatFailed)
{
    const auto ids = sendMessages(channelA.id, 1);
    const Timestamp t0 = systemNow();
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelA.id}}, "op1", t0);
    outbox->enqueue(OutboxType::deleteMessages, {{"message_ids", "[\"" + ids[0] + "\"]"}}, "op2", t0 + 1s);
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelB.id}}, "op3", t0 + 2s);
    store->insertOutboxOp(OutboxOp::make("op4", OutboxType::markAppRead, "{}", t0 + 3s));
    // Gives op4 a type the drain does not know; neither op4 nor op5, whose payload is not JSON, is
    // sent or left pending.
    store->queue()->write([](Connection& connection) {
        connection.executeScript("UPDATE outbox SET type = 'renameApp' WHERE id = 'op4';");
    });
    store->insertOutboxOp(OutboxOp::make("op5", OutboxType::deleteMessages, "not json", t0 + 4s));
    // Only op2's delete fails, with a 500.
    service.failNext("POST", "/v1/inbox/delete", 1, standin::Response::error(500, "internal", "잠시 후 다시 시도"));

    engine->flushOutbox();

    std::vector<std::string> sent;
    for (const auto& request : service.requests())
        sent.push_back(request.method + " " + request.path + " " + request.body);
    // Requests go out in creation order, and op2's failure does not stop op3.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "POST /v1/inbox/read {\"application_id\":\"ch-a\"}",
                        "POST /v1/inbox/delete {\"message_ids\":[\"" + ids[0] + "\"]}",
                        "POST /v1/inbox/read {\"application_id\":\"ch-b\"}",
                    }));
    const auto left = outbox->pending();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, "op2");
    // The failed action is kept with one attempt and the error message scripted on the service.
    EXPECT_EQ(left[0].attempts, 1);
    EXPECT_EQ(left[0].last_error, "잠시 후 다시 시도");
}

TEST_F(SyncEngineTest, DrainAskedForWhileOneRunsReturnsAtOnce)
{
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelA.id}});
    // Holds the first drain's request for 400 ms.
    service.delayNext("POST", "/v1/inbox/read", 1, 400ms);
    auto running = std::async(std::launch::async, [this] { engine->flushOutbox(); });
    // Gives the first drain time to begin before the second drain is asked for.
    std::this_thread::sleep_for(100ms);
    const auto began = std::chrono::steady_clock::now();
    engine->flushOutbox();
    // The second call returns well within the 400 ms delay instead of waiting for it.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 200ms);
    running.get();
    // The action went out once, from the first drain only.
    EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").size(), 1u);
    EXPECT_TRUE(outbox->pending().empty());
}

TEST_F(SyncEngineTest, ADrainCancelledAsTheAppQuitsCountsNothingAndKeepsEveryAction)
{
    const Timestamp t0 = systemNow();
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelA.id}}, "op1", t0);
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelB.id}}, "op2", t0 + 1s);
    // A 3 s delay keeps the first request in flight when the transport is cancelled.
    service.delayNext("POST", "/v1/inbox/read", 1, 3s);
    auto draining = std::async(std::launch::async, [this] { engine->flushOutbox(); });
    // The cancel waits until the service has seen the request, so the request is surely in flight.
    ASSERT_TRUE(waitUntil([this] { return service.requestsTo("POST", "/v1/inbox/read").size() == 1; }));
    const auto cancelledAt = std::chrono::steady_clock::now();
    transport->cancelAll();
    ASSERT_EQ(draining.wait_for(10s), std::future_status::ready);
    // The drain ends within 2 s of the cancel, before the 3 s delay would have ended.
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 2s);

    // Neither action counts an attempt or an error, and the second one was not tried.
    const auto left = outbox->pending();
    ASSERT_EQ(left.size(), 2u);
    for (const OutboxOp& op : left) {
        EXPECT_EQ(op.attempts, 0) << op.id;
        EXPECT_EQ(op.last_error, std::nullopt) << op.id;
    }
    EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").size(), 1u);

    // The next start sends both at once: no back-off was set.
    api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                      [this] { return device->storedToken(); });
    // The engine is rebuilt on the new api and transport, since the earlier transport was
    // cancelled.
    makeEngine(SyncEngine::appBackfillLimit);
    // Both actions go out in this one drain, which shows no wait was recorded.
    engine->flushOutbox();
    EXPECT_TRUE(outbox->pending().empty());
}

TEST_F(SyncEngineTest, FeedRefreshStoresTheChannelsNewestWithoutMovingTheCursor)
{
    sendMessages(channelA.id, 3);
    engine->syncAll();
    const auto cursor = savedCursor();
    const auto newer = sendMessages(channelB.id, 2);
    sendMessages(channelA.id, 1);

    // Fetches channel B's newest 50 directly, apart from the cursor-based pulls.
    engine->refreshLatest(channelB.id, 50);

    const auto shown = idsOf(store->items(channelB.id, std::nullopt));
    EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), std::set<std::string>(newer.begin(), newer.end()));
    // The refresh of B does not fetch A's newer message.
    EXPECT_EQ(store->items(channelA.id, std::nullopt).size(), 3u);
    // The cursor is unchanged, so the next sync still pulls all three new messages but finds B's
    // two already stored.
    EXPECT_EQ(savedCursor(), cursor);
    EXPECT_EQ(inboxReads().back().queryValue("app"), channelB.id);
    EXPECT_EQ(inboxReads().back().queryValue("limit"), "50");
    // Stored by the refresh, so the next sync does not announce them.
    EXPECT_EQ(engine->syncAll().size(), 1u);
}

TEST_F(SyncEngineTest, PermanentRefusalsRemoveTheActionPassingFailuresKeepIt)
{
    // 4xx is the service's final word on the action, except a refused token (401), a time-out
    // (408) and "too many requests" (429).
    const std::pair<int, bool> cases[] = {{400, true},  {403, true},  {404, true},  {409, true},  {422, true},
                                          {401, false}, {408, false}, {429, false}, {500, false}, {503, false}};
    // Each case starts clean: a fresh "op" is enqueued, and at the end it is removed in case it
    // was kept and the log is emptied.
    for (const auto& [status, removed] : cases) {
        SCOPED_TRACE(status);
        outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelA.id}}, "op");
        service.failNext("POST", "/v1/inbox/read", 1, standin::Response::error(status, "refused", "refused"));
        // A refused token reaches the drain as a 401 only when no re-registration helps.
        api->setOnUnauthorized([](const std::optional<std::string>&) { return false; });
        engine->flushOutbox();
        EXPECT_EQ(outbox->pending().empty(), removed);
        // A permanent refusal writes exactly one log line; a passing failure writes none.
        EXPECT_EQ(logged().size(), removed ? 1u : 0u);
        outbox->remove("op");
        std::lock_guard lock(logMutex);
        logLines.clear();
    }
}

TEST_F(SyncEngineTest, ActionsSurviveAServiceOutageOfAnyLengthWithBackOff)
{
    const Timestamp t0 = systemNow();
    // Starts at 19 attempts, so one more failure makes 20.
    store->insertOutboxOp(OutboxOp::make("old", OutboxType::markAppRead, R"({"application_id":"ch-a"})", t0, 19));
    outbox->enqueue(OutboxType::markAppRead, {{"application_id", channelB.id}}, "new", t0 + 1s);
    // Enough failures are scripted to cover every send in the loop.
    service.failNext("POST", "/v1/inbox/read", 1000, standin::Response::error(503, "unavailable", "점검 중"));

    // Eleven minutes of drains every 30 seconds: each action is tried again only once its wait has
    // passed, and none is dropped however often it failed.
    for (int drain = 0; drain < 22; ++drain) {
        // 22 drains 30 s apart: between 6 and 21 sends shows that the back-off skipped some drains
        // but never stopped the retries.
        engine->flushOutbox();
        advanceClock(30s);
    }
    const auto sends = service.requestsTo("POST", "/v1/inbox/read").size();
    EXPECT_GE(sends, 6u);
    EXPECT_LT(sends, 22u);
    auto left = outbox->pending();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].attempts, 20); // failed for the twentieth time, and kept
    // The newer action failed at least five times in the same span.
    EXPECT_GE(left[1].attempts, 5);
    EXPECT_EQ(left[1].last_error, "점검 중");
    // Passing failures are never logged, however many there are.
    EXPECT_TRUE(logged().empty());

    // Right after a failure the action waits; after the longest wait it goes out.
    service.clearRequests();
    engine->flushOutbox();
    // Just after a failure, the action is still waiting.
    EXPECT_TRUE(service.requestsTo("POST", "/v1/inbox/read").empty());
    // Once the longest back-off has passed, both actions are due, however often they failed.
    advanceClock(SyncEngine::outboxLongestRetryDelay);
    service.clearScripts(); // the outage is over
    engine->flushOutbox();
    EXPECT_TRUE(outbox->pending().empty());
    EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").size(), 2u);
}

TEST_F(SyncEngineTest, AnAnswerFromTheServiceEndsTheBackOffAndTheQueuedActionsGoOut)
{
    // An action that failed through a long outage waits the longest back-off after its last try.
    const Timestamp t0 = systemNow();
    store->insertOutboxOp(OutboxOp::make("queued", OutboxType::markAppRead, R"({"application_id":"ch-a"})", t0, 19));
    service.failNext("POST", "/v1/inbox/read", 1, standin::Response::error(503, "unavailable", "점검 중"));
    // This single failure starts the action's back-off.
    engine->flushOutbox();
    ASSERT_EQ(outbox->pending().size(), 1u);

    // The service is back. The next sync's first drain still finds the action waiting, but the
    // inbox read proves the service answers: the action goes out in the same sync.
    advanceClock(30s);
    service.clearRequests();
    engine->syncAll();
    EXPECT_TRUE(outbox->pending().empty());
    // One send only: the action went out once, after the inbox read.
    EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").size(), 1u);

    // An answer to any other request does the same: whoever saw it starts a drain, which sends
    // at once.
    store->insertOutboxOp(OutboxOp::make("again", OutboxType::markAppRead, R"({"application_id":"ch-b"})", t0, 19));
    service.failNext("POST", "/v1/inbox/read", 1, standin::Response::error(503, "unavailable", "점검 중"));
    engine->flushOutbox();
    advanceClock(30s);
    engine->flushOutbox();
    ASSERT_EQ(outbox->pending().size(), 1u); // still backing off
    // Stands in for an answer to another request; it returns true because an action was backing
    // off.
    EXPECT_TRUE(engine->serviceAnswered());
    EXPECT_FALSE(engine->serviceAnswered()); // nothing waits any more
    // This drain sends despite the back-off, which the answer ended.
    engine->flushOutbox();
    EXPECT_TRUE(outbox->pending().empty());
}

TEST_F(SyncEngineTest, ReconcilesOnceAnHourRemovingWhatTheServiceNoLongerHas)
{
    const auto now = standin::now();
    // Adds a message to channel A, dated `age` before now.
    auto send = [&](const char* id, std::chrono::hours age) {
        standin::Message message;
        message.id = id;
        message.channelId = channelA.id;
        message.body = id;
        message.createdAt = now - age;
        service.addMessage(message);
    };
    send("old-gone", 24h * 40); // before the 30-day window
    send("kept", 48h);
    send("recent-gone", 24h);
    send("deleted-here", 24h);
    engine->syncAll(); // starts the hour
    store->markMessagesDeleted({"deleted-here"});
    // Only the service loses these three; deleted-here is also already hidden locally.
    removeOnService({"old-gone", "recent-gone", "deleted-here"});
    const auto before = listingReads();

    advanceClock(3600s);
    engine->syncAll();
    EXPECT_EQ(listingReads(), before); // not more than an hour yet
    EXPECT_TRUE(localIds().contains("recent-gone"));

    // One more second passes the hour, so this sync runs one reconciliation listing.
    advanceClock(1s);
    engine->syncAll();
    EXPECT_EQ(listingReads(), before + 1);
    // recent-gone is removed; old-gone is kept because it lies outside the window being
    // reconciled.
    EXPECT_EQ(localIds(), (std::set<std::string>{"old-gone", "kept"}));
    EXPECT_EQ(store->existingIds({"deleted-here"}).size(), 1u); // deleted rows stay as they are

    advanceClock(60s);
    engine->syncAll();
    // The next hour has not passed, so there is no second listing.
    EXPECT_EQ(listingReads(), before + 1);
}

TEST_F(SyncEngineTest, ReconciliationCutOffByTheBudgetDeletesNothing)
{
    // gone1 is the oldest of the 151 messages.
    sendMessages(channelA.id, 1, "gone");
    sendMessages(channelA.id, 150);
    engine->syncAll();
    removeOnService({"gone1"});
    // With 100, the reconciliation cannot list all 151, so it is cut off and deletes nothing, and
    // gone1 stays.
    makeEngine(100);
    engine->syncAll();
    advanceClock(3601s);
    engine->syncAll();
    EXPECT_TRUE(localIds().contains("gone1"));

    // With 2000 the listing completes and gone1 is removed.
    makeEngine(2000);
    engine->syncAll();
    advanceClock(3601s);
    engine->syncAll();
    EXPECT_FALSE(localIds().contains("gone1"));
}

} // namespace
} // namespace pelimo::test
