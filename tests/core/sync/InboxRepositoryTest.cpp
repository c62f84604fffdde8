/*
 * Checks that InboxRepository applies a user's read and delete actions to the local store at once,
 * queues each one in the outbox, and sends it to the service only when a background task runs. The
 * fixture gives the repository a scheduler lambda that only collects tasks under a mutex.
 * runBackgroundTasks later runs those tasks on the test thread, so a test can check the state
 * between queuing and sending. Each test first syncs messages from the service and observes the
 * repository. It then compares the observed values, the outbox rows and the service's recorded
 * requests before and after the drain.
 */
#include "core/sync/InboxRepository.h"
#include "tests/core/sync/SyncFixture.h"

#include <filesystem>
#include <unistd.h>

namespace pelimo::test {
namespace {

class InboxRepositoryTest : public SyncFixture {
protected:
    void SetUp() override
    {
        // The repository is built from the fixture's store, outbox and engine, so the base setup
        // goes first.
        SyncFixture::SetUp();
        // Clears images left in this process's folder, so the containsFile checks start from an
        // empty folder.
        std::filesystem::remove_all(imageFolder);
        // The last argument is the scheduler: it stores the drain instead of running it, which
        // lets the tests see that the caller never waits on the service.
        repository = std::make_unique<InboxRepository>(store, outbox, engine, ImageCache(imageFolder),
                                                       [this](std::function<void()> task) {
                                                           // The repository may schedule from any calling
                                                           // thread, so runBackgroundTasks and startedTasks
                                                           // take the same lock.
                                                           std::lock_guard lock(taskMutex);
                                                           tasks.push_back(std::move(task));
                                                       });
    }
    void TearDown() override { std::filesystem::remove_all(imageFolder); }

    // Runs the background drains started so far, as the thread pool would later.
    void runBackgroundTasks()
    {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(taskMutex);
            // Swapping under the lock and running the tasks outside it lets a task schedule
            // another without blocking on taskMutex; any task scheduled meanwhile waits for the
            // next call.
            due.swap(tasks);
        }
        for (auto& task : due)
            task();
    }

    std::size_t startedTasks()
    {
        std::lock_guard lock(taskMutex);
        // Counts tasks that were scheduled but have not run yet; it drops to zero after
        // runBackgroundTasks.
        return tasks.size();
    }

    // The folder name carries the process id, so separate test processes do not share or remove
    // each other's images.
    const std::filesystem::path imageFolder =
        std::filesystem::temp_directory_path() / ("pelimo-repository-" + std::to_string(getpid()));
    std::unique_ptr<InboxRepository> repository;
    std::mutex taskMutex;
    std::vector<std::function<void()>> tasks;
};

TEST_F(InboxRepositoryTest, MarkingReadShowsAtOnceAndReachesTheServiceLater)
{
    // Three unread in A and one in B make a total of 4; onlyB keeps B's id for the deleted-message
    // case at the end.
    sendMessages(channelA.id, 3);
    const auto onlyB = sendMessages(channelB.id, 1);
    engine->syncAll();
    UnreadSnapshot latest;
    // The callback is expected to run at registration and again after markAppRead, since latest is
    // checked right after each call.
    const Observation unread = repository->observeUnread([&](UnreadSnapshot snapshot) { latest = std::move(snapshot); });
    EXPECT_EQ(latest.total, 4);
    service.clearRequests();

    repository->markAppRead(channelA.id);

    // Marking A read drops its three messages from the snapshot before any network traffic,
    // leaving B's 1 and a total of 1.
    EXPECT_EQ(latest, (UnreadSnapshot{{{channelB.id, 1}}, 1}));
    const auto queued = outbox->pending();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, "markAppRead");
    // The payload is stored as a string map and decoded here to compare its single key.
    EXPECT_EQ(Outbox::decodePayload(queued[0].payload), (OutboxPayload{{"application_id", channelA.id}}));
    EXPECT_TRUE(service.requests().empty()); // the caller never waits for the service
    ASSERT_EQ(startedTasks(), 1u);

    runBackgroundTasks();
    EXPECT_EQ(service.requestsTo("POST", "/v1/inbox/read").size(), 1u);
    EXPECT_TRUE(outbox->pending().empty());
    // After the drain, the service itself reports only B's message as unread.
    EXPECT_EQ(api->fetchUnreadCounts().total, 1);

    // Nothing unread any more, or only deleted messages unread: nothing to queue or send.
    repository->markAppRead(channelA.id);
    // B's only unread message is now deleted locally, so marking B read finds nothing left and
    // queues nothing.
    store->markMessagesDeleted(onlyB);
    repository->markAppRead(channelB.id);
    EXPECT_TRUE(outbox->pending().empty());
    // runBackgroundTasks consumed the earlier task, so zero means no new drain was scheduled.
    EXPECT_EQ(startedTasks(), 0u);
}

TEST_F(InboxRepositoryTest, DeletingHidesTheMessageAtOnceAndSendsOneListLater)
{
    const auto ids = sendMessages(channelA.id, 2);
    engine->syncAll();
    // Caches an image under the first message's id, to check that deleting the message also
    // removes its image.
    ImageCache(imageFolder).writeFile("jpeg bytes", ids[0]);
    std::vector<InboxItem> shown;
    const Observation items = repository->observeItems(channelA.id, std::nullopt,
                                                       [&](std::vector<InboxItem> value) { shown = std::move(value); });
    ASSERT_EQ(shown.size(), 2u);
    service.clearRequests();

    repository->deleteMessages({ids[0]});
    // An empty list changes nothing: one queued row and one scheduled task are still found below.
    repository->deleteMessages({});

    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].messageId, ids[1]);
    EXPECT_FALSE(ImageCache(imageFolder).containsFile(ids[0]));
    const auto queued = outbox->pending();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].type, "deleteMessages");
    // The ids are kept as JSON array text inside a string payload; after the drain the service
    // receives them as a real JSON array.
    EXPECT_EQ(Outbox::decodePayload(queued[0].payload), (OutboxPayload{{"message_ids", "[\"" + ids[0] + "\"]"}}));
    EXPECT_TRUE(service.requests().empty());
    ASSERT_EQ(startedTasks(), 1u);

    runBackgroundTasks();
    const auto sent = service.requestsTo("POST", "/v1/inbox/delete");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json()["message_ids"], nlohmann::json::array({ids[0]}));
    EXPECT_TRUE(outbox->pending().empty());
    // The service now lists only the second message.
    EXPECT_EQ(api->fetchInbox({.limit = 10}).messages.size(), 1u);

    // Later syncs leave it deleted.
    EXPECT_TRUE(engine->syncAll().empty());
    // The deleted message stays hidden locally even after the service's copy is synced again.
    EXPECT_EQ(store->items(channelA.id, std::nullopt).size(), 1u);
}

} // namespace
} // namespace pelimo::test
