/*
 * Tests ImagePrefetcher with an injected download function and a fake codec, so no network or real
 * decoding is involved. Each prefetcher is built from an ImageCache in a temporary directory, the
 * codec, a maximum pixel size, a time-out and a Fetch. prefetch takes inbox items and writes a
 * thumbnail file named by message id. The tests check which addresses are fetched and in what
 * order, the abandoning of hung downloads, skipping a host after its time-out, thrown errors, one
 * download at a time across threads, and write failures. The fetch lambdas record addresses under
 * the fixture mutex and use a condition variable to hold a download until the test releases it.
 */
#include "core/images/ImagePrefetcher.h"

#include "FakeTransport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Reads only bytes that begin with "IMG:"; its "JPEG" names what it was given.
class FakeCodec final : public ImageCodec
{
public:
    // Records the arguments so tests can see what the prefetcher passed. The fields are atomic
    // because prefetch is called from several threads in one test.
    std::optional<std::string> makeJPEGThumbnail(std::string_view data, int maxPixel, double quality) const override
    {
        lastMaxPixel = maxPixel;
        lastQuality = quality;
        // Any body without the prefix, such as an HTML error page, is refused, and the prefetcher
        // must then store nothing.
        if (data.substr(0, 4) != "IMG:")
            return std::nullopt;
        // For example, "IMG:ok" becomes "JPEG(ok)", so a cached file shows which body it came
        // from.
        return "JPEG(" + std::string(data.substr(4)) + ")";
    }
    std::optional<PixelSize> imageSize(std::string_view) const override { return std::nullopt; }

    mutable std::atomic<int> lastMaxPixel{0};
    mutable std::atomic<double> lastQuality{0};
};

// id is copied into messageId before being moved into threadId. Reversing the two lines would
// leave messageId empty.
InboxItem withImage(std::string id, std::optional<std::string> image)
{
    InboxItem item;
    item.messageId = id;
    item.threadId = std::move(id);
    item.image = std::move(image);
    return item;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(in), {}};
}

class ImagePrefetcherTest : public ::testing::Test
{
protected:
    // Declared before cache because members are built in order, and cache needs temp.path() to
    // exist.
    test::TempDir temp;
    ImageCache cache{temp.path()};
    std::shared_ptr<FakeCodec> codec = std::make_shared<FakeCodec>();

    // Guards fetched, since the prefetcher may call a Fetch on a thread other than the test's.
    std::mutex mutex;
    std::vector<std::string> fetched;

    // A download that answers from a table of address -> body.
    ImagePrefetcher::Fetch tableFetch(std::map<std::string, std::string> bodies)
    {
        // Every address is logged before the lookup, even one missing from the table. A missing
        // address answers nullopt like a failed download, so the log shows attempts, not
        // successes.
        return [this, bodies = std::move(bodies)](const std::string &address) -> std::optional<std::string> {
            {
                std::lock_guard lock(mutex);
                fetched.push_back(address);
            }
            const auto it = bodies.find(address);
            if (it == bodies.end())
                return std::nullopt;
            return it->second;
        };
    }
};

TEST_F(ImagePrefetcherTest, StoresThumbnailsAndSkipsWhatItCannotOrNeedNotFetch)
{
    // Gives message "cached" a file beforehand. Its address is in the table yet must never be
    // requested, and its content must survive.
    cache.writeFile("already", "cached");
    ImagePrefetcher prefetcher(cache, codec, 1024, 10s,
                               tableFetch({
                                   {"https://x.example/ok.png", "IMG:ok"},
                                   {"https://x.example/html", "<html>not found</html>"},
                                   {"https://x.example/new-address", "IMG:new"},
                                   {"http://x.example/plain.png", "IMG:plain"},
                               }));
    // The file: and relative addresses are expected to be skipped, while plain http and data:
    // addresses go through the same Fetch.
    prefetcher.prefetch({
        withImage("no-image", std::nullopt),
        withImage("empty-image", ""),
        withImage("cached", "https://x.example/new-address"),
        withImage("wrong-scheme", "file:///etc/passwd"),
        withImage("plain-http", "http://x.example/plain.png"),
        withImage("relative", "ok.png"),
        withImage("undecodable", "https://x.example/html"),
        withImage("failed", "https://x.example/missing"),
        withImage("ok", "https://x.example/ok.png"),
        withImage("inline", "data:image/png;base64,SU1HOmlubGluZQ=="), // "IMG:inline"
    });

    // Only loadable addresses of uncached messages went out, in list order.
    EXPECT_EQ(fetched, (std::vector<std::string>{"http://x.example/plain.png", "https://x.example/html",
                                                 "https://x.example/missing", "https://x.example/ok.png",
                                                 "data:image/png;base64,SU1HOmlubGluZQ=="}));
    EXPECT_EQ(readFile(cache.makeFilePath("ok")), "JPEG(ok)");
    EXPECT_EQ(readFile(cache.makeFilePath("plain-http")), "JPEG(plain)");
    EXPECT_EQ(readFile(cache.makeFilePath("cached")), "already");
    // Each of these either was never fetched or was fetched but could not be turned into a
    // thumbnail. None may leave a file.
    for (const char *skipped : {"no-image", "empty-image", "wrong-scheme", "relative", "undecodable", "failed"})
        EXPECT_FALSE(cache.containsFile(skipped)) << skipped;
    // The pixel limit comes from the constructor, while the 0.7 quality is chosen inside the
    // prefetcher.
    EXPECT_EQ(codec->lastMaxPixel, 1024);
    EXPECT_DOUBLE_EQ(codec->lastQuality, 0.7);
}

TEST_F(ImagePrefetcherTest, DefaultFetchDecodesInlineImagesWithoutTheNetwork)
{
    // The transport answers every request with "IMG:web". If the data: address reached the
    // network, "inline" would read "JPEG(web)" and two requests would be logged.
    auto transport = std::make_shared<test::FakeTransport>([](const HttpRequest &) { return test::answer(200, "IMG:web"); });
    ImagePrefetcher prefetcher(cache, codec, 1024, 10s, ImagePrefetcher::defaultFetch(transport));
    prefetcher.prefetch({withImage("inline", "data:image/png;base64,SU1HOmlubGluZQ=="),
                         withImage("web", "https://x.example/a.png")});
    EXPECT_EQ(readFile(cache.makeFilePath("inline")), "JPEG(inline)");
    EXPECT_EQ(readFile(cache.makeFilePath("web")), "JPEG(web)");
    ASSERT_EQ(transport->requests().size(), 1u);
    // The one real request must go out without credentials.
    EXPECT_FALSE(transport->requests()[0].allowCredentials);
}

TEST_F(ImagePrefetcherTest, SlowDownloadIsAbandonedAtTheTimeout)
{
    // The slow download ends only when the test releases it, long after the time-out.
    std::mutex gate;
    std::condition_variable released;
    bool open = false;
    // A download whose address contains "slow" blocks until open is set. Any other returns "IMG:"
    // plus the last path part, e.g. ".../fast" gives "IMG:fast".
    ImagePrefetcher::Fetch fetch = [&](const std::string &address) -> std::optional<std::string> {
        if (address.find("slow") != std::string::npos) {
            std::unique_lock lock(gate);
            released.wait(lock, [&] { return open; });
        }
        return "IMG:" + address.substr(address.rfind('/') + 1);
    };
    {
        ImagePrefetcher prefetcher(cache, codec, 1024, 200ms, fetch);
        const auto start = Clock::now();
        // prefetch must return once the 200 ms time-out passes, without waiting for the blocked
        // download.
        prefetcher.prefetch({withImage("slow", "https://x.example/slow"), withImage("fast", "https://y.example/fast")});
        const auto took = Clock::now() - start;
        EXPECT_GE(took, 200ms);
        // The upper bound shows the call did not wait for the release, and that the fast item was
        // not held back.
        EXPECT_LT(took, 2s);
        EXPECT_FALSE(cache.containsFile("slow"));
        EXPECT_EQ(readFile(cache.makeFilePath("fast")), "JPEG(fast)");

        {
            std::lock_guard lock(gate);
            // open is set under the gate so the waiting predicate cannot miss it. notify_all then
            // wakes the blocked download.
            open = true;
        }
        released.notify_all();
        // The prefetcher's end waits for the abandoned download, whose late answer is dropped.
    }
    // The released download answers after the prefetcher is gone, and its body must still not
    // reach the cache.
    EXPECT_FALSE(cache.containsFile("slow"));
}

TEST_F(ImagePrefetcherTest, ASlowHostCostsOneTimeOutAndTheOtherHostsGoOn)
{
    std::mutex gate;
    std::condition_variable released;
    bool open = false;
    ImagePrefetcher::Fetch fetch = [&](const std::string &address) -> std::optional<std::string> {
        {
            std::lock_guard lock(mutex);
            fetched.push_back(address);
        }
        // This match is case-sensitive, yet "SLOW.example" is never requested. The prefetcher
        // itself treats host names without regard to case.
        if (address.find("slow.example") != std::string::npos) {
            std::unique_lock lock(gate);
            released.wait(lock, [&] { return open; });
        }
        return "IMG:" + address.substr(address.rfind('/') + 1);
    };
    {
        ImagePrefetcher prefetcher(cache, codec, 1024, 200ms, fetch);
        const auto start = Clock::now();
        // s1 times out. s2 and s3 share its host and are skipped without waiting, while f1 and f2
        // still load.
        prefetcher.prefetch({withImage("s1", "https://slow.example/s1"), withImage("f1", "https://fast.example/f1"),
                             withImage("s2", "https://SLOW.example/s2"), withImage("s3", "https://slow.example/s3"),
                             withImage("f2", "https://fast.example/f2")});
        const auto took = Clock::now() - start;
        // Under 400 ms means at most one 200 ms time-out was spent, where waiting on all three
        // slow items would take 600 ms.
        EXPECT_LT(took, 400ms); // one time-out, not three

        EXPECT_EQ(readFile(cache.makeFilePath("f1")), "JPEG(f1)");
        EXPECT_EQ(readFile(cache.makeFilePath("f2")), "JPEG(f2)");
        // s2 and s3 are absent from the log: their host was skipped, not tried and abandoned.
        EXPECT_EQ(fetched, (std::vector<std::string>{"https://slow.example/s1", "https://fast.example/f1",
                                                     "https://fast.example/f2"}));

        // The next call tries the host again: it may have recovered.
        {
            std::lock_guard lock(gate);
            open = true;
        }
        released.notify_all();
        // The slow host is remembered only within one prefetch call, so s2 is requested again here
        // and, now released, is stored.
        prefetcher.prefetch({withImage("s2", "https://slow.example/s2")});
        EXPECT_EQ(readFile(cache.makeFilePath("s2")), "JPEG(s2)");
    }
}

TEST_F(ImagePrefetcherTest, FailingDownloadReturnsAtOnce)
{
    // A Fetch that throws must turn into nullopt at once, rather than a wait for the 5 s time-out.
    ImagePrefetcher prefetcher(cache, codec, 1024, 5s, [](const std::string &) -> std::optional<std::string> {
        throw std::runtime_error("no connection");
    });
    const auto start = Clock::now();
    EXPECT_EQ(prefetcher.fetchWithTimeout("https://x.example/a"), std::nullopt);
    EXPECT_LT(Clock::now() - start, 1s);
}

TEST_F(ImagePrefetcherTest, ConcurrentCallsRunOneDownloadAtATime)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    // running counts downloads in progress, and most keeps the peak. compare_exchange_weak reloads
    // seen on failure, so the loop ends once most is at least now. The 5 ms sleep widens the
    // window in which an overlap would show.
    ImagePrefetcher::Fetch fetch = [&](const std::string &address) -> std::optional<std::string> {
        const int now = ++running;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(5ms);
        --running;
        return "IMG:" + address;
    };
    ImagePrefetcher prefetcher(cache, codec, 1024, 10s, fetch);
    std::vector<std::thread> callers;
    // Four threads each ask for five messages with distinct ids, and the threads share the same
    // five addresses.
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&, t] {
            std::vector<InboxItem> items;
            for (int i = 0; i < 5; ++i)
                items.push_back(withImage("m" + std::to_string(t) + "_" + std::to_string(i), "https://x.example/" + std::to_string(i)));
            prefetcher.prefetch(items);
        });
    }
    for (std::thread &caller : callers)
        caller.join();
    // A peak of 1 means no two downloads ever overlapped, even across separate prefetch calls.
    EXPECT_EQ(most.load(), 1);
    // There is one file per message id (4 × 5), so a shared address still gives each message its
    // own thumbnail.
    EXPECT_EQ(cache.listFiles().size(), 20u);
}

TEST_F(ImagePrefetcherTest, FailedWriteSkipsTheItemAndGoesOn)
{
    // A regular file takes the place where the cache directory's parent would go, so every write
    // into broken fails.
    std::ofstream(temp.path() / "file") << "x"; // the cache directory cannot exist under a file
    ImageCache broken(temp.path() / "file" / "sub");
    ImagePrefetcher prefetcher(broken, codec, 1024, 10s, tableFetch({{"https://x.example/a", "IMG:a"}}));
    // The write failure must not escape prefetch. Both items being fetched shows the failure on
    // "a" did not stop "b".
    EXPECT_NO_THROW(prefetcher.prefetch({withImage("a", "https://x.example/a"), withImage("b", "https://x.example/a")}));
    EXPECT_EQ(fetched.size(), 2u);
}

} // namespace
} // namespace pelimo
