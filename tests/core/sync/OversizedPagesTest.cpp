// Syncs against the stand-in when pages are too large to take: inline images make items large, or
// the service sends more items than asked for. In every case receiving goes on, and the requests
// of a sync stay few, also for the syncs after it.

#include "tests/core/sync/SyncFixture.h"

#include <set>

namespace pelimo::test {
namespace {

using namespace std::chrono_literals;

class OversizedPagesTest : public SyncFixture {
protected:
    // A small answer cap stands for the real one, so the pages in question stay small.
    static constexpr std::size_t answerCap = 64 * 1024;

    void SetUp() override
    {
        SyncFixture::SetUp();
        api->setLimits({.totalTimeout = 10s, .maxAnswerBytes = answerCap});
    }

    // Messages with an inline image of `imageBytes` bytes, oldest first.
    std::vector<std::string> sendWithImages(const std::string& channelId, int count, std::size_t imageBytes,
                                            const std::string& prefix)
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            standin::Message message;
            message.id = prefix + std::to_string(nextMessage++);
            message.channelId = channelId;
            message.body = "본문";
            message.image = "data:image/png;base64," + std::string(imageBytes, 'A');
            ids.push_back(service.addMessage(message).id);
        }
        return ids;
    }

    std::set<std::string> localIds() const
    {
        std::set<std::string> ids;
        for (const auto& item : store->items(std::nullopt, std::nullopt))
            ids.insert(item.messageId);
        return ids;
    }

    void expectStored(const std::vector<std::string>& ids)
    {
        const auto stored = localIds();
        for (const auto& id : ids)
            EXPECT_TRUE(stored.contains(id)) << id;
    }

    // Runs a sync; returns how many inbox requests it made.
    std::size_t syncCountingRequests()
    {
        service.clearRequests();
        engine->syncAll();
        return inboxReads().size();
    }

    // A later sync asks once and brings what was sent meanwhile.
    void expectReceivingGoesOn()
    {
        const auto later = sendMessages(channelB.id, 2, "later");
        EXPECT_EQ(syncCountingRequests(), 1u);
        expectStored(later);
        EXPECT_EQ(syncCountingRequests(), 1u);
    }

    std::optional<std::string> savedCursor() const
    {
        const auto meta = store->readSyncMeta();
        return meta ? meta->last_cursor : std::nullopt;
    }
};

TEST_F(OversizedPagesTest, AFirstPageOverTheCapIsTakenInSmallerPages)
{
    // Forty items of 4 KiB: a first page of 100 is well over the cap.
    const auto pictured = sendWithImages(channelA.id, 40, 4096, "pic");
    const auto plain = sendMessages(channelB.id, 20, "plain");

    const std::size_t requests = syncCountingRequests();
    expectStored(pictured);
    expectStored(plain);
    EXPECT_TRUE(savedCursor());
    EXPECT_LE(requests, 16u);
    EXPECT_EQ(engine->skippedItems(), 0);
    expectReceivingGoesOn();
}

TEST_F(OversizedPagesTest, AnOlderPageOverTheCapIsTakenInSmallerPages)
{
    const auto older = sendWithImages(channelA.id, 40, 4096, "old");
    const auto newer = sendMessages(channelB.id, 100, "new");

    const std::size_t requests = syncCountingRequests();
    expectStored(older);
    expectStored(newer);
    EXPECT_LE(requests, 20u);
    expectReceivingGoesOn();
}

TEST_F(OversizedPagesTest, ACatchUpOverTheCapIsTakenInSmallerPages)
{
    sendMessages(channelA.id, 3, "base");
    engine->syncAll();
    const auto pictured = sendWithImages(channelA.id, 40, 4096, "pic");

    const std::size_t requests = syncCountingRequests();
    expectStored(pictured);
    EXPECT_LE(requests, 16u);
    expectReceivingGoesOn();
}

TEST_F(OversizedPagesTest, PagesWithMoreItemsThanAskedForAreTaken)
{
    sendMessages(channelA.id, 3, "base");
    engine->syncAll();
    service.withState([](standin::State& state) { state.inboxExtraItems = 20; });
    const auto burst = sendMessages(channelA.id, 150, "burst");

    const std::size_t requests = syncCountingRequests();
    expectStored(burst);
    EXPECT_EQ(requests, 2u); // 120, then the last 30
    EXPECT_EQ(inboxReads()[0].queryValue("limit"), "100");

    // A first run alike.
    makeEngine(SyncEngine::appBackfillLimit);
    auto meta = store->readSyncMeta();
    meta->last_cursor.reset();
    store->writeSyncMeta(*meta);
    EXPECT_LE(syncCountingRequests(), 2u);
    EXPECT_TRUE(savedCursor());
    expectReceivingGoesOn();
}

TEST_F(OversizedPagesTest, AnItemTooLargeToTakeIsPassedOverAndCounted)
{
    sendMessages(channelA.id, 3, "base");
    engine->syncAll();
    const auto before = sendMessages(channelA.id, 3, "before");
    sendWithImages(channelA.id, 1, answerCap * 2, "huge");
    const auto after = sendMessages(channelB.id, 3, "after");

    const std::size_t requests = syncCountingRequests();
    expectStored(before);
    expectStored(after);
    EXPECT_FALSE(localIds().contains("huge7"));
    EXPECT_EQ(engine->skippedItems(), 1);
    EXPECT_LE(requests, 24u);
    // The position moved past it: the next syncs do not ask for it again.
    expectReceivingGoesOn();
    EXPECT_EQ(engine->skippedItems(), 1);
}

TEST_F(OversizedPagesTest, AnItemTooLargeToTakeEndsAFirstBackfillThere)
{
    const auto older = sendMessages(channelA.id, 3, "older");
    sendWithImages(channelA.id, 1, answerCap * 2, "huge");
    const auto newer = sendMessages(channelB.id, 30, "newer");

    const std::size_t requests = syncCountingRequests();
    expectStored(newer);
    EXPECT_EQ(engine->skippedItems(), 1);
    EXPECT_TRUE(savedCursor());
    EXPECT_LE(requests, 16u);
    expectReceivingGoesOn();
}

TEST_F(OversizedPagesTest, ANewestItemTooLargeToTakeHoldsTheInboxUntilANewerOneArrives)
{
    const auto base = sendMessages(channelA.id, 3, "base");
    engine->syncAll();
    sendWithImages(channelA.id, 1, answerCap * 2, "huge");

    // Nothing names a position past it: the sync gives up after halving twice.
    EXPECT_LE(syncCountingRequests(), 14u);
    EXPECT_EQ(engine->skippedItems(), 1);
    // Held: the next syncs do not ask, until the wait is over; then one item is asked for.
    EXPECT_EQ(syncCountingRequests(), 0u);
    advanceClock(SyncEngine::heldInboxFirstDelay + 1s);
    EXPECT_EQ(syncCountingRequests(), 1u);
    EXPECT_EQ(inboxReads()[0].queryValue("limit"), "1");
    EXPECT_EQ(syncCountingRequests(), 0u); // held twice as long now
    advanceClock(SyncEngine::heldInboxFirstDelay);
    EXPECT_EQ(syncCountingRequests(), 0u);

    // A newer message arrives: it is taken, and the inbox follows it from then on.
    const auto newer = sendMessages(channelB.id, 2, "newer");
    advanceClock(SyncEngine::heldInboxFirstDelay * 2);
    EXPECT_LE(syncCountingRequests(), 6u);
    expectStored(newer);
    expectStored(base);
    EXPECT_EQ(engine->skippedItems(), 1);
    expectReceivingGoesOn();
}

} // namespace
} // namespace pelimo::test
