/*
 * Tests ImageViewerWindow and ImageLoader against ImageServer, an HttpTransport that answers from
 * a table and can hold chosen addresses until released, with an on-disk ImageCache. The fixture
 * serves three PNGs of widths 40, 50 and 60, so a test knows which image is shown from its width.
 * It covers a cached copy followed by the download, failure with neither, stepping through the
 * feed's images, dropping a superseded load, saving under the real format, zoom bounds, and the
 * loader keeping slow downloads off the shared pool.
 */
#include "app/cards/ImageViewerWindow.h"

#include "tests/support/WaitFor.h"
#include "app/cards/ImageLoader.h"
#include "core/api/HttpTransport.h"

#include <QAction>
#include <QBuffer>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <mutex>

namespace pelimo {
namespace {

using testing::waitFor;

// Renders a solid image of the given size and format into bytes in memory; the same arguments are
// encoded again to compare with downloaded bytes.
std::string encode(QSize size, const char* format, QColor color = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// Serves image addresses from a table; an address can be held back until the test releases it.
class ImageServer final : public HttpTransport {
public:
    // The body and hold flag are copied under the lock, which is released before blocking, so
    // serve() and other requests never wait behind a held one.
    HttpResponse send(const HttpRequest& request) override
    {
        std::string body;
        bool hold = false;
        {
            std::lock_guard lock(mutex_);
            const auto found = bodies_.find(request.url);
            if (found == bodies_.end())
                return HttpResponse{404, {}, {}};
            body = found->second;
            hold = held_.count(request.url) != 0;
        }
        const int now = ++active_;
        // Raises peak_ to `now` if higher; compare_exchange_weak reloads `seen` on failure, and
        // the loop stops once peak_ is at least `now`.
        for (int seen = peak_.load(); now > seen && !peak_.compare_exchange_weak(seen, now);) {
        }
        // A held request blocks until a release() gives it one permit of the semaphore.
        if (hold)
            gate_.acquire();
        --active_;
        return HttpResponse{200, {}, body};
    }

    // The most requests that were being answered at the same time.
    int peak() const { return peak_.load(); }
    // Serving an address again replaces its body; the held mark is only ever added, never cleared.
    void serve(std::string url, std::string body, bool held = false)
    {
        std::lock_guard lock(mutex_);
        bodies_[url] = std::move(body);
        if (held)
            held_.insert(url);
    }
    void release() { gate_.release(); }

private:
    std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::set<std::string> held_;
    // Starts with no permits, so each held request needs its own release().
    QSemaphore gate_;
    std::atomic<int> active_{0};
    std::atomic<int> peak_{0};
};

// A fixed base time plus `minute`, so a larger minute is a newer message.
InboxItem withImage(std::string id, int minute, std::optional<std::string> image, std::string channel = "수학반")
{
    InboxItem it;
    it.messageId = id;
    it.threadId = id;
    it.createdAt = Timestamp{} + std::chrono::seconds(1'800'000'000) + std::chrono::minutes(minute);
    it.image = std::move(image);
    it.application = {"ch1", channel, std::nullopt};
    return it;
}

// A card with a single turn, the item itself.
ThreadCard cardOf(InboxItem item)
{
    ThreadCard card;
    card.root = item;
    card.turns = {item};
    return card;
}

class ViewerFixture : public ::testing::Test {
protected:
    // `folder` is declared before `cache`, so its path exists when the cache is built in the
    // initializer list.
    ViewerFixture()
        : cache(ImageCache(std::filesystem::path(folder.path().toStdString()) / "Attachments"))
    {
        server = std::make_shared<ImageServer>();
        // The loader shares the server, the cache and the fixture's pool.
        loader = std::make_unique<ImageLoader>(ImageLoader::Setup{server, cache, &pool});
        // The feed, newest first: three images.
        feed = {cardOf(withImage("c", 3, "https://img.example/c.png")),
                cardOf(withImage("b", 2, "https://img.example/b.png")),
                cardOf(withImage("a", 1, "https://img.example/a.png"))};
        server->serve("https://img.example/a.png", encode({40, 30}, "PNG"));
        server->serve("https://img.example/b.png", encode({50, 30}, "PNG"));
        server->serve("https://img.example/c.png", encode({60, 30}, "PNG"));
    }
    // Enough permits to let any held request finish, then the pool is drained before the members
    // it uses are destroyed.
    ~ViewerFixture() override
    {
        for (int i = 0; i < 10; ++i)
            server->release();
        pool.waitForDone();
    }

    // Opens the viewer on one message's image, with the fixture's feed for stepping.
    std::unique_ptr<ImageViewerWindow> open(const std::string& id, std::optional<std::string> url)
    {
        MessageImageRequest request{id, std::move(url), "수학반", std::nullopt, Timestamp{}};
        auto window = std::make_unique<ImageViewerWindow>(request, loader.get());
        // Without this, closing the window would delete it under the unique_ptr that owns it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->setFeedCards(feed);
        window->show();
        return window;
    }

    QTemporaryDir folder;
    QThreadPool pool;
    ImageCache cache;
    std::shared_ptr<ImageServer> server;
    std::unique_ptr<ImageLoader> loader;
    std::vector<ThreadCard> feed;
};

TEST_F(ViewerFixture, CachedCopyFirstThenTheFullImage)
{
    // A smaller JPEG is cached under message id "b"; the final width of 50 shows the download
    // replaced it.
    cache.writeFile(encode({20, 15}, "JPEG"), "b");
    auto window = open("b", "https://img.example/b.png");
    ASSERT_TRUE(waitFor([&] { return window->hasImage() && window->image().width() == 50; }));
    EXPECT_EQ(window->data(), encode({50, 30}, "PNG")); // the bytes as downloaded
    EXPECT_FALSE(window->loadFailed());
}

TEST_F(ViewerFixture, NoCachedCopyAndNoAddressFailsAtOnce)
{
    // Nothing is cached under "x" and there is no address to fetch.
    auto window = open("x", std::nullopt);
    ASSERT_TRUE(waitFor([&] { return window->loadFailed(); }));
    EXPECT_FALSE(window->hasImage());
}

TEST_F(ViewerFixture, StepsThroughTheFeedsImages)
{
    auto window = open("b", "https://img.example/b.png");
    ASSERT_TRUE(waitFor([&] { return window->hasImage(); }));
    EXPECT_EQ(window->navigator().images().size(), 3u);
    // Index 1 because "b" is second in the newest-first feed; the subtitle shows it as 2/3.
    EXPECT_EQ(window->navigator().index(), 1u);
    EXPECT_TRUE(window->subtitleText().contains(QStringLiteral(" · 2/3 · ")));

    // Right steps to the next, older image, "a".
    QTest::keyClick(window.get(), Qt::Key_Right);
    EXPECT_EQ(window->navigator().request().messageId, "a");
    // The previous image is gone at once: nothing, or (when the load was already done) the next one.
    EXPECT_TRUE(!window->hasImage() || window->image().width() == 40);
    ASSERT_TRUE(waitFor([&] { return window->hasImage(); }));
    EXPECT_EQ(window->image().width(), 40);
    // "a" is the last image, so stepping further is refused.
    EXPECT_FALSE(window->canStep(+1));
    EXPECT_FALSE(window->step(+1));

    // The zoom set here is cleared by the step.
    window->zoomIn();
    ASSERT_TRUE(window->step(-1));
    EXPECT_EQ(window->manualScale(), std::nullopt); // every step starts at fit
}

TEST_F(ViewerFixture, AnImageNotInTheFeedStandsAlone)
{
    // An id not found in the feed gives a list of just this image and no position in the subtitle.
    auto window = open("elsewhere", "https://img.example/a.png");
    ASSERT_TRUE(waitFor([&] { return window->hasImage(); }));
    EXPECT_EQ(window->navigator().images().size(), 1u);
    EXPECT_FALSE(window->canStep(+1));
    EXPECT_FALSE(window->canStep(-1));
    EXPECT_FALSE(window->subtitleText().contains(QLatin1Char('/')));
}

TEST_F(ViewerFixture, ASupersededLoadIsDropped)
{
    // Serves "c" again, now held until released.
    server->serve("https://img.example/c.png", encode({60, 30}, "PNG"), /*held=*/true);
    auto window = open("c", "https://img.example/c.png");
    // Lets the load of "c" start before stepping away.
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->step(+1)); // to "b" while "c" is still downloading
    ASSERT_TRUE(waitFor([&] { return window->hasImage(); }));
    EXPECT_EQ(window->image().width(), 50);

    // The late result gets time to arrive: a short sleep, pending events, the pool drained, then
    // events again to deliver anything queued.
    server->release(); // "c" arrives late
    QThread::msleep(50);
    QCoreApplication::processEvents();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->image().width(), 50);
    EXPECT_EQ(window->navigator().request().messageId, "b");
}

TEST_F(ViewerFixture, SavesTheBytesUnderTheirRealFormat)
{
    auto window = open("a", "https://img.example/a.png");
    ASSERT_TRUE(waitFor([&] { return window->data().has_value(); }));

    QString suggested;
    const QString target = folder.filePath(QStringLiteral("saved"));
    window->setChooseSavePath([&](QWidget*, const QString& name, const QString&) {
        suggested = name;
        // The name the user chooses is kept and the real suffix is appended, giving
        // "saved.jpg.png".
        return target + QStringLiteral(".jpg"); // the user kept a name that claims JPEG
    });
    window->saveImage();
    EXPECT_TRUE(suggested.endsWith(QStringLiteral(".png"))) << suggested.toStdString();
    // The suggested name begins with the channel name and a hyphen.
    EXPECT_TRUE(QFileInfo(suggested).fileName().startsWith(QStringLiteral("수학반-")));
    QFile written(target + QStringLiteral(".jpg.png"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), *window->data());
    EXPECT_EQ(window->notice(), QStringLiteral("저장했습니다."));

    window->setChooseSavePath([&](QWidget*, const QString&, const QString&) {
        // The parent folders do not exist, so writing fails.
        return folder.filePath(QStringLiteral("missing/folder/x.png"));
    });
    window->saveImage();
    EXPECT_EQ(window->notice(), QStringLiteral("저장하지 못했습니다."));

    bool asked = false;
    window->setChooseSavePath([&](QWidget*, const QString&, const QString&) {
        asked = true;
        // An empty path means the save was cancelled.
        return QString(); // cancelled
    });
    window->saveImage();
    EXPECT_TRUE(asked);
}

TEST_F(ViewerFixture, ZoomLimits)
{
    // No image is loaded, so the fit scale is 1.
    auto window = open("x", std::nullopt);
    // Nothing loaded: the fit scale is 1, so zooming in asks for 1.25.
    window->zoomIn();
    EXPECT_EQ(window->manualScale(), 1.25);
    for (int i = 0; i < 20; ++i)
        window->zoomIn();
    // Zooming in stops at 8.
    EXPECT_EQ(window->manualScale(), 8.0);
    for (int i = 0; i < 40; ++i)
        window->zoomOut();
    // Zooming out stops at 0.1.
    EXPECT_EQ(window->manualScale(), 0.1);
    // From a manual scale this returns to fit; from fit it selects 1.0.
    window->toggleActualSize();
    EXPECT_EQ(window->manualScale(), std::nullopt);
    window->toggleActualSize();
    EXPECT_EQ(window->manualScale(), 1.0);
}

// Counts a load once the awaited load returns; its result is ignored.
QCoro::Task<> loadAndCount(ImageLoader* loader, std::string address, std::atomic<int>* done)
{
    co_await loader->loadAddress(std::move(address), 0);
    ++*done;
}

TEST(ImageLoaderPool, SlowImageHostsNeverHoldTheSharedPool)
{
    // Every image host trickles (held here until released); sync and store work on the shared
    // pool must still run at once, and only a few downloads go at a time.
    QThreadPool shared;
    // Two threads stand for the shared pool other work needs.
    shared.setMaxThreadCount(2);
    auto server = std::make_shared<ImageServer>();
    // No cache here, so every address goes to the server.
    ImageLoader loader(ImageLoader::Setup{server, std::nullopt, &shared});
    std::atomic<int> done{0};
    std::vector<QCoro::Task<>> loads;
    const int count = 8;
    for (int i = 0; i < count; ++i) {
        const std::string address = "https://img.example/slow" + std::to_string(i) + ".png";
        server->serve(address, encode({10, 10}, "PNG"), /*held=*/true);
        // The vector keeps each load's task alive for the whole test.
        loads.push_back(loadAndCount(&loader, address, &done));
    }
    // Gives the held downloads time to start.
    QThread::msleep(100);

    // If held downloads sat on the shared pool's two threads, this task could not run within the
    // one-second wait.
    QFuture<int> syncWork = QtConcurrent::run(&shared, [] { return 7; });
    ASSERT_TRUE(waitFor([&] { return syncWork.isFinished(); }, 1000));
    EXPECT_EQ(syncWork.result(), 7);
    EXPECT_LE(server->peak(), ImageLoader::maxConcurrentDownloads);

    // One permit for each held request.
    for (int i = 0; i < count; ++i)
        server->release();
    ASSERT_TRUE(waitFor([&] { return done.load() == count; }));
}

} // namespace
} // namespace pelimo
