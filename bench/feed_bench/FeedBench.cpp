// The message feed as the application shows it (message cards, built through InboxWindowContent
// like the application), over a channel of 20,000 mixed messages: plain notices, asks with choices
// and with free text, threads of 2 to 8 turns, images, emoji and long unbroken words. Measured: the
// first screen (window shown until its cards are painted), a channel switch until the first cards
// are painted (the window grabbed), the cost of each scrolled frame from top to bottom with its
// cards painted, and a search keystroke. Then the memory of the idle inbox window over a database
// of 10,000 messages with one channel's feed on screen, read as PSS from /proc/PID/smaps_rollup of
// a child process.
//
// Run it on a display (xvfb-run -a ./feed_bench) to draw through X as on a desktop; without one it
// draws offscreen.

#include "app/cards/CardContext.h"
#include "app/cards/ImageLoader.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "bench/support/GuiBench.h"
#include "core/inbox/InboxAccess.h"
#include "core/store/LocalStore.h"
#include "tests/support/ImageData.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <numeric>


namespace pelimo {
namespace {

Dispatcher guiDispatcher()
{
    return [](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    };
}

const char* const titles[] = {"현장 체험 학습 안내", "급식 메뉴 변경", "학부모 상담 주간", "방과후 프로그램 신청", "체육대회 준비물",
                              "도서관 이용 시간 변경", "안전 교육 실시", "Science fair results", "우천 시 일정", "가정통신문"};
const char* const bodies[] = {
    "준비물: 도시락, 물, 편한 운동화. 8시 40분까지 운동장에 모여 주세요.",
    "수요일 급식이 카레라이스에서 비빔밥으로 바뀝니다. 알레르기가 있는 학생은 담임 선생님께 알려 주세요.",
    "다음 주 월요일부터 금요일까지 상담 신청을 받습니다. 희망 시간을 회신해 주세요.",
    "로봇 과학, 플루트, 바둑 반을 새로 엽니다. 신청서는 금요일까지 제출해 주세요.",
    "The results of this year's science fair are posted on the board by the gym.",
};

// A small picture as inline image data, as a message can carry one.
std::string inlineImage()
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(0x4f, 0x8c, 0xff));
    QPainter painter(&image);
    painter.fillRect(QRect(8, 8, 20, 16), QColor(0x2a, 0xc3, 0x9a));
    painter.end();
    return testing::pngDataAddress(image);
}

// `count` messages for `channels` channels, about 100 a day going back from now, of every kind a
// feed shows: plain notices, asks with choices and with free text (some with a deadline), threads
// of 2 to 8 turns, images, emoji, long unbroken words, high priority.
std::vector<InboxItem> sampleMessages(int count, int channels)
{
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const std::string image = inlineImage();
    std::vector<InboxItem> items;
    items.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        InboxItem item;
        item.messageId = "m" + std::to_string(i);
        // Every third block of ten starts with a thread of 2 to 8 turns; its root is the oldest.
        const int block = i / 10;
        const int turns = 2 + block % 7;
        const int root = block * 10 + turns - 1;
        item.threadId = block % 3 == 0 && i % 10 < turns && root < count ? "m" + std::to_string(root) : item.messageId;
        item.title = std::string(titles[i % 10]) + " " + std::to_string(i);
        item.body = bodies[i % 5];
        if (i % 6 == 2)
            item.body += " 😀👍🏽🇰🇷";
        if (i % 17 == 4)
            item.body += " https://example.com/notices/" + std::string(120, 'a') + "?page=" + std::to_string(i);
        if (i % 11 == 5)
            item.image = image;
        item.createdAt = now - std::chrono::minutes(i * 14 + 1);
        item.kind = i % 9 == 0 ? MessageKind::ask : MessageKind::notify;
        if (item.kind == MessageKind::ask) {
            if (i % 18 == 0)
                item.choices = std::vector<std::string>{"참석", "불참", "미정"};
            if (i % 4 == 0)
                item.expiresAt = now + std::chrono::hours(30);
        }
        item.priority = i % 13 == 0 ? Priority::high : Priority::normal;
        if (i > 20)
            item.readAt = item.createdAt;
        const int channel = i % channels;
        item.application = {"c" + std::to_string(channel), "채널 " + std::to_string(channel), std::nullopt};
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<SubscriptionSummary> sampleSubscriptions(int channels)
{
    std::vector<SubscriptionSummary> subscriptions;
    for (int c = 0; c < channels; ++c) {
        SubscriptionSummary s;
        s.applicationId = "c" + std::to_string(c);
        s.subscriptionId = "s" + std::to_string(c);
        s.applicationName = "채널 " + std::to_string(c);
        s.applicationDescription = "설명 " + std::to_string(c);
        subscriptions.push_back(std::move(s));
    }
    return subscriptions;
}

template<typename Predicate>
void waitFor(Predicate predicate)
{
    while (!predicate())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The inbox window over a database file, as the application shows it.
struct Screen {
    std::shared_ptr<LocalStore> store;
    std::shared_ptr<InboxAccess> access;
    std::unique_ptr<InboxFeedController> controller;
    std::unique_ptr<InboxOverview> overview;
    std::unique_ptr<ImageLoader> images;
    std::unique_ptr<CardContext> cards;
    std::unique_ptr<QMainWindow> window;
    InboxWindowContent* content = nullptr;
    double firstScreenMs = 0;

    Screen(const std::filesystem::path& database, int channels)
    {
        store = LocalStore::openFile(database, guiDispatcher());
        access = std::make_shared<LocalInboxAccess>(store);
        controller = std::make_unique<InboxFeedController>(access);
        overview = std::make_unique<InboxOverview>(access);
        overview->setSubscriptions(sampleSubscriptions(channels));
        overview->start();
        images = std::make_unique<ImageLoader>(ImageLoader::Setup{nullptr, std::nullopt, nullptr});
        cards = std::make_unique<CardContext>(nullptr, images.get());
        QElapsedTimer timer;
        timer.start();
        window = std::make_unique<QMainWindow>();
        content = new InboxWindowContent({controller.get(), overview.get(), nullptr, nullptr, nullptr, cards.get()});
        window->setCentralWidget(content);
        window->resize(1040, 720);
        controller->setSelection(SidebarItem::app("c0"));
        window->show();
        waitFor([&] { return !controller->feedItems().empty(); });
        paintWindow();
        firstScreenMs = double(timer.nsecsElapsed()) / 1e6;
        if (!QTest::qWaitForWindowExposed(window.get()))
            std::cerr << "the window was not exposed\n";
    }

    FeedCardHost* host() const { return content->feed()->cardHost(); }
    // The whole window drawn, cards included.
    void paintWindow() const { (void)window->grab(); }
    // One frame of the feed: the list and its cards drawn.
    void paintFeed() const { (void)host()->grab(); }
};

std::unique_ptr<QTemporaryDir> benchDir;
std::unique_ptr<Screen> bigChannel; // one channel of 20,000 messages

Screen& screen()
{
    if (!bigChannel) {
        benchDir = std::make_unique<QTemporaryDir>();
        const std::filesystem::path path = benchDir->filePath(QStringLiteral("feed.sqlite")).toStdString();
        {
            auto store = LocalStore::openFile(path, inlineDispatcher());
            store->upsertItems(sampleMessages(20000, 1));
        }
        bigChannel = std::make_unique<Screen>(path, 1);
    }
    return *bigChannel;
}

// Selects the channel with the feed window as it is and waits for the painted feed.
double selectAndPaint(Screen& s, std::size_t expected)
{
    s.controller->setSelection(SidebarItem::todo());
    waitFor([&] { return s.controller->feedItems().empty(); });
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    s.controller->setSelection(SidebarItem::app("c0"));
    waitFor([&] { return s.controller->feedItems().size() >= expected && s.host()->cardWidgetCount() > 0; });
    s.paintWindow();
    return double(timer.nsecsElapsed()) / 1e9;
}

void growWindowTo(Screen& s, std::int64_t window)
{
    s.controller->setSelection(SidebarItem::app("c0"));
    while (s.controller->feedWindow() < window)
        s.controller->loadMoreFeed();
    waitFor([&] { return std::int64_t(s.controller->feedItems().size()) >= std::min<std::int64_t>(window, 20000); });
}

void BM_FirstPaint(benchmark::State& state)
{
    Screen& s = screen();
    const auto window = state.range(0);
    growWindowTo(s, window);
    for (auto _ : state)
        state.SetIterationTime(selectAndPaint(s, std::size_t(std::min<std::int64_t>(window, 20000))));
    state.counters["rows"] = double(s.content->feed()->feedModel()->rowCount());
    state.counters["first_screen_ms"] = s.firstScreenMs;
}

void BM_ScrollTopToBottom(benchmark::State& state)
{
    Screen& s = screen();
    growWindowTo(s, 20000);
    QScrollBar* bar = s.host()->verticalScrollBar();
    QTest::qWait(100);
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        // Twenty stretches spread over the whole feed, 150 wheel notches (120 px) each, as a quick
        // scroll moves: each frame is the scroll until the cards it uncovers are painted.
        constexpr int stretches = 20;
        constexpr int notches = 150;
        for (int stretch = 0; stretch < stretches; ++stretch) {
            bar->setValue(int(qint64(bar->maximum()) * stretch / stretches));
            s.paintFeed();
            QElapsedTimer timer;
            for (int notch = 0; notch < notches && bar->value() < bar->maximum(); ++notch) {
                timer.start();
                bar->setValue(bar->value() + 120);
                // One pass of the event loop as the window system drives it: the layout requests,
                // the deletions, and the paint of what the scroll uncovered (the window's update
                // request, drawn into its backing store).
                QCoreApplication::sendPostedEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                frames.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        }
        state.SetIterationTime(std::accumulate(frames.begin(), frames.end(), 0.0) / 1e3);
    }
    std::sort(frames.begin(), frames.end());
    state.counters["frames"] = double(frames.size());
    state.counters["frame_mean_ms"] = std::accumulate(frames.begin(), frames.end(), 0.0) / double(frames.size());
    state.counters["frame_median_ms"] = frames[frames.size() / 2];
    state.counters["frame_p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["frame_max_ms"] = frames.back();
    state.counters["over_16ms"] = double(std::count_if(frames.begin(), frames.end(), [](double f) { return f > 16.0; }));
}

void BM_SearchKeystroke(benchmark::State& state)
{
    Screen& s = screen();
    growWindowTo(s, state.range(0));
    const std::string queries[] = {"체육", "급식 메뉴", "science", "안내 1", ""};
    std::size_t next = 0;
    for (auto _ : state) {
        const std::string& query = queries[next++ % std::size(queries)];
        QElapsedTimer timer;
        timer.start();
        // What the pause after the keystroke ends in: the loaded messages filtered again, the
        // sections rebuilt and the feed painted. (The fetch of the channel's newest page and the
        // restarted observation follow in the background.)
        s.controller->setQuery(query);
        s.controller->reloadFeed();
        s.paintFeed();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QTest::qWait(300); // let the debounced reload and the new observation settle
    }
}

// The feed window only grows, so the runs with the default window of 100 come first.
BENCHMARK(BM_FirstPaint)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchKeystroke)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPaint)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScrollTopToBottom)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SearchKeystroke)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// ---- Memory of the idle window ------------------------------------------------------------------

// The child: the inbox window over the database, one channel selected, then idle.
int runIdleWindow(const std::filesystem::path& database)
{
    Screen s(database, 10);
    s.controller->setSelection(SidebarItem::app("c0"));
    waitFor([&] { return !s.controller->feedItems().empty(); });
    s.paintFeed();
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

long pssKiB(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : rollup.readAll().split('\n'))
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').front().toLong();
    return -1;
}

void measureIdleMemory()
{
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath(QStringLiteral("inbox.sqlite")).toStdString();
    {
        auto store = LocalStore::openFile(path, inlineDispatcher());
        store->upsertItems(sampleMessages(10000, 10));
    }
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle-window"), QString::fromStdString(path.string())});
    if (!child.waitForStarted() || !child.waitForReadyRead(30000)) {
        std::cout << "idle window: did not start\n";
        return;
    }
    QTest::qWait(2000); // idle
    std::cout << "Idle inbox window, 10,000 messages in 10 channels, one channel's feed on screen: PSS "
              << pssKiB(child.processId()) / 1024.0 << " MiB\n";
    child.kill();
    child.waitForFinished();
}

} // namespace
} // namespace pelimo

int main(int argc, char** argv)
{
    const auto app = pelimo::bench::guiApplication(argc, argv);
    if (argc == 3 && std::string_view(argv[1]) == "--idle-window")
        return pelimo::runIdleWindow(argv[2]);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pelimo::bigChannel.reset();
    pelimo::measureIdleMemory();
    return 0;
}
