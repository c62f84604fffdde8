/*
 * Drives InboxPoller with a scripted sync in place of the network, a notifier that records every
 * call and a callback that records which channels are marked read. The tests expect the first tick
 * only to prime, later ticks to announce new items except those of the channel on screen while the
 * window is visible, which are marked read instead, and every new item's image to be prefetched
 * whether announced or not. The loop test checks that starting twice runs one loop with one
 * authorization request, that each pause is counted from the end of the previous tick, and that
 * stop() ends it.
 */
#include "app/sync/InboxPoller.h"

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/device/DeviceStore.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/images/ImagePrefetcher.h"
#include "core/notify/Notifier.h"
#include "tests/support/StandInService.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// Records each call so tests can compare what was announced, and always reports notifications as
// authorized.
class RecordingNotifier final : public Notifier {
public:
    void requestAuthorization() override { ++authorizationRequests; }
    void notify(const InboxItem& item) override { notified.push_back(item.messageId); }
    void notifyChannelSummary(const AppRef& channel, std::int64_t count) override
    {
        summaries.emplace_back(channel.id, count);
    }
    NotifAuthStatus authorizationStatus() override { return NotifAuthStatus::authorized; }

    int authorizationRequests = 0;
    std::vector<std::string> notified;
    std::vector<std::pair<std::string, std::int64_t>> summaries;
};

// The sync as the poller sees it: each call hands out the next scripted batch (nothing once they
// run out), taking `duration`, and records when it ran.
class ScriptedSync {
public:
    // The batches are moved into a deque so each call can take the front one cheaply.
    explicit ScriptedSync(std::vector<std::vector<InboxItem>> batches, std::chrono::milliseconds duration = 0ms)
        : m_batches(batches.begin(), batches.end())
        , m_duration(duration)
    {
    }

    InboxPoller::SyncProvider provider()
    {
        // The function refers to this object, so the ScriptedSync must outlive every call made
        // through it.
        return [this] {
            const auto began = SteadyClock::now();
            // The sleep runs outside the lock, so a slow call never holds the mutex while the test
            // reads runs(). For example, ScriptedSync({{}, {a1, b1}}) returns nothing on the first
            // call, a1 and b1 on the second, and nothing after that.
            std::this_thread::sleep_for(m_duration);
            std::lock_guard lock(m_mutex);
            m_runs.push_back({began, SteadyClock::now()});
            if (m_batches.empty())
                return std::vector<InboxItem>{};
            auto batch = std::move(m_batches.front());
            m_batches.pop_front();
            return batch;
        };
    }

    std::vector<std::pair<SteadyClock::time_point, SteadyClock::time_point>> runs()
    {
        // Returns a copy taken under the lock, so the test reads a consistent snapshot while a run
        // may still be recording.
        std::lock_guard lock(m_mutex);
        return m_runs;
    }

private:
    std::mutex m_mutex;
    std::deque<std::vector<InboxItem>> m_batches;
    std::chrono::milliseconds m_duration;
    std::vector<std::pair<SteadyClock::time_point, SteadyClock::time_point>> m_runs;
};

// Builds an item whose application id is the given channel, with a fixed body and an optional
// image address.
InboxItem item(std::string id, std::string channel, std::optional<std::string> image = std::nullopt)
{
    InboxItem made;
    made.messageId = std::move(id);
    made.body = "새 알림";
    made.image = std::move(image);
    made.application = AppRef{std::move(channel), "채널", std::nullopt};
    return made;
}

class InboxPollerTest : public ::testing::Test {
protected:
    void wire(ScriptedSync& sync)
    {
        poller.setSyncProvider(sync.provider());
        poller.setMarkViewedRead([this](const std::string& appId) { markedRead.push_back(appId); });
    }

    void tick() { QCoro::waitFor(poller.pollNow()); }

    RecordingNotifier notifier;
    // Declared after the notifier it points to, so the notifier outlives the poller.
    InboxPoller poller{&notifier};
    std::vector<std::string> markedRead;
};

TEST_F(InboxPollerTest, FirstTickOnlyPrimesButStillMarksTheChannelOnScreen)
{
    ScriptedSync sync({{item("a1", "A"), item("b1", "B")}});
    wire(sync);
    poller.setViewingApp("A");

    tick();

    EXPECT_TRUE(notifier.notified.empty());
    EXPECT_TRUE(poller.primed());
    // Neither a1 nor b1 is announced, since this tick only primes, yet channel A, which is on
    // screen, is still marked read.
    EXPECT_EQ(markedRead, (std::vector<std::string>{"A"}));
}

struct TickCase {
    const char* label;
    bool windowVisible;
    std::vector<std::string> expectedNotified;
    std::vector<std::string> expectedMarkedRead;
};

TEST_F(InboxPollerTest, LaterTicksAnnounceNewItemsExceptTheChannelOnScreen)
{
    // With the window visible and A on screen, only b1 is announced and A is marked read; with it
    // hidden, a1, b1 and a2 are all announced and nothing is marked.
    const TickCase cases[] = {
        {"window key, showing A", true, {"b1"}, {"A"}},
        {"window not key", false, {"a1", "b1", "a2"}, {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecordingNotifier localNotifier;
        // A fresh poller per case, so priming state does not carry over; the empty first batch
        // primes, so all three later items are new.
        InboxPoller local(&localNotifier);
        ScriptedSync sync({{}, {item("a1", "A"), item("b1", "B"), item("a2", "A")}});
        std::vector<std::string> marked;
        local.setSyncProvider(sync.provider());
        local.setMarkViewedRead([&](const std::string& appId) { marked.push_back(appId); });
        local.setViewingApp("A");
        local.setWindowVisible(entry.windowVisible);

        QCoro::waitFor(local.pollNow()); // primes
        QCoro::waitFor(local.pollNow());

        EXPECT_EQ(localNotifier.notified, entry.expectedNotified);
        EXPECT_EQ(marked, entry.expectedMarkedRead);
    }
}

TEST_F(InboxPollerTest, NewItemsImagesArePrefetchedWhetherAnnouncedOrNot)
{
    // The process id keeps runs that happen at the same time from sharing a cache folder.
    const auto cacheFolder = std::filesystem::temp_directory_path() / ("pelimo-poller-" + std::to_string(getpid()));
    std::mutex fetchedMutex;
    std::vector<std::string> fetched;
    auto prefetcher = std::make_shared<ImagePrefetcher>(ImageCache(cacheFolder), nullptr, 1024, 2s,
                                                        [&](const std::string& address) -> std::optional<std::string> {
                                                            // The fetcher may run off the test thread, hence the
                                                            // lock; it downloads nothing and only records the
                                                            // address.
                                                            std::lock_guard lock(fetchedMutex);
                                                            fetched.push_back(address);
                                                            return std::nullopt;
                                                        });
    ScriptedSync sync({{}, {item("a1", "A", "https://img.example/a1.png"), item("b1", "B", "https://img.example/b1.png"),
                            item("b2", "B")}});
    wire(sync);
    poller.setImagePrefetcher(prefetcher);
    poller.setViewingApp("A");

    tick();
    tick();

    EXPECT_EQ(notifier.notified, (std::vector<std::string>{"b1", "b2"}));
    // a1 is fetched although channel A is on screen and not announced; b2 has no image, so only
    // two addresses are expected.
    EXPECT_EQ(fetched, (std::vector<std::string>{"https://img.example/a1.png", "https://img.example/b1.png"}));
    std::filesystem::remove_all(cacheFolder);
}

TEST_F(InboxPollerTest, LoopPausesAfterEachTickEndsAndStartsOnce)
{
    // Each sync takes 80 ms against a 60 ms interval; a timer counted from tick starts would leave
    // almost no gap, so the gap check below tells the two apart.
    ScriptedSync sync({}, 80ms);
    wire(sync);
    poller.setInterval(60ms);

    poller.start();
    poller.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync.runs().size() >= 3; }, 5000));
    poller.stop();
    const auto runs = sync.runs();
    QTest::qWait(300);

    EXPECT_EQ(notifier.authorizationRequests, 1);
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_GE(runs[i].first - runs[i - 1].second, 55ms) << "tick " << i;
    EXPECT_LE(sync.runs().size(), runs.size() + 1); // a tick already under way may finish
    EXPECT_FALSE(poller.isRunning());
}

} // namespace
} // namespace pelimo
