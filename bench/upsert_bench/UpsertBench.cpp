// A page upsert as the application runs it: one page of 100 new messages stored by the sync's
// call (LocalStore::upsertItems on the services' pool) into an inbox of 50,000 messages (50
// channels of 1,000, every other one unread), while the application's observers follow the
// database: the selected channel's feed (InboxFeedController, window of 100), the sidebar's unread
// counts and the 30 newest messages (InboxOverview), and the badge (AppModel). Each figure is the
// time from the start of the write until the GUI thread holds the new state in all of them (the
// page's newest message first in the feed and the recent list, the unread total and the badge
// grown by the page's unread messages).
//
//   build/bench/upsert_bench/upsert_bench [runs]
//
// Cases: the page lands in the channel on screen, or in another channel. The last line is one
// committed row (of a table no observer follows) on the same file, the floor that the disk sets under any write. Prints min and
// median in milliseconds.

#include "app/inbox/InboxFeedController.h"
#include "bench/support/BenchModel.h"
#include "bench/support/BenchSupport.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "core/store/Connection.h"
#include "core/store/DatabaseQueue.h"
#include "core/store/LocalStore.h"
#include "core/store/SyncMeta.h"
#include "core/sync/SyncEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using namespace pelimo;
using bench::loadAverage;
using bench::refusingUrl;
using bench::waitUntil;
namespace fs = std::filesystem;

constexpr int kChannels = 50;
constexpr int kPerChannel = 1000;
constexpr int kPageSize = 100;
const std::string kToken = "bench-token";

std::string channelId(int c) { return "channel-" + std::to_string(c); }

const Timestamp kStart = systemNow() - std::chrono::hours(24 * 30);

InboxItem message(int c, std::int64_t i, const std::string& prefix)
{
    InboxItem item;
    item.messageId = prefix + std::to_string(c) + "-" + std::to_string(i);
    item.application = AppRef{channelId(c), "채널 " + std::to_string(c), std::nullopt};
    item.title = "알림 " + std::to_string(i);
    item.body = "학부모님 안녕하세요. 내일은 현장 체험학습이 있습니다. 도시락과 물을 챙겨 주세요.";
    item.createdAt = kStart + std::chrono::seconds(i * 40 + c);
    if (i % 2 == 0)
        item.readAt = item.createdAt + std::chrono::minutes(5);
    item.threadId = item.messageId;
    return item;
}

void seedDatabase(const fs::path& file)
{
    auto store = LocalStore::openFile(file, inlineDispatcher());
    std::vector<SubscriptionSummary> subscriptions;
    for (int c = 0; c < kChannels; ++c) {
        SubscriptionSummary subscription;
        subscription.subscriptionId = "sub-" + std::to_string(c);
        subscription.applicationId = channelId(c);
        subscription.applicationName = "채널 " + std::to_string(c);
        subscription.subscribeCode = "CODE" + std::to_string(c);
        // Newest first: channel 0 is the first subscription, the one selected at start.
        subscription.createdAt = kStart - std::chrono::minutes(c);
        subscriptions.push_back(subscription);
    }
    store->replaceSubscriptions(subscriptions);
    for (int c = 0; c < kChannels; ++c) {
        std::vector<InboxItem> page;
        for (int i = 0; i < kPerChannel; ++i)
            page.push_back(message(c, i, "m"));
        store->upsertItems(page);
    }
    store->writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, kToken, std::nullopt, std::nullopt));
}

// A page of new messages of channel `c`, newer than everything stored.
std::vector<InboxItem> newPage(int c, int round)
{
    std::vector<InboxItem> page;
    for (int i = 0; i < kPageSize; ++i)
        page.push_back(message(c, kPerChannel + 10 + i, "new" + std::to_string(round) + "-"));
    return page;
}

void removePage(LocalStore& store, const std::vector<InboxItem>& page)
{
    store.queue()->write([&](Connection& connection) {
        for (const InboxItem& item : page)
            connection.run("DELETE FROM inbox_items WHERE message_id = ?", "inbox_items", item.messageId);
    });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 40;

    QTemporaryDir scratch;
    const fs::path data = fs::path(scratch.path().toStdString()) / "Pelimo";
    fs::create_directories(data);
    seedDatabase(data / "pelimo-inbox.sqlite");

    const std::string refused = refusingUrl();
    bench::QuietDesktop desktop;
    auto model = std::make_unique<AppModel>(desktop.modelSetup(refused, data, kToken, refused + "/latest.json"));
    bool finished = false;
    bench::startAsTheWindowDoes(*model, finished);
    InboxFeedController* feed = model->feed();
    InboxOverview* overview = model->overview();
    if (!waitUntil([&] { return finished && !feed->feedItems().empty(); })) {
        std::fprintf(stderr, "the start did not finish\n");
        return 1;
    }
    const std::string viewed = *feed->selectedChannelId();
    // The start marks the channel on screen read; wait until its unread count is gone.
    waitUntil([&] { return overview->unreadCount(viewed) == 0 && overview->unreadTotal() > 0; });
    QThread::msleep(500);
    waitUntil([] { return false; }, 200); // whatever the start still had queued

    LocalStore& store = *model->store();
    QThreadPool* pool = model->pool();
    const std::int64_t baseUnread = overview->unreadTotal();
    const std::int64_t baseBadge = model->badgeCount();
    const std::int64_t pageUnread = kPageSize / 2;

    std::printf("upsert_bench: %d messages in %d channels, pages of %d, %d runs; load %s\n", kChannels * kPerChannel,
                kChannels, kPageSize, runs, loadAverage().c_str());
    std::printf("%-24s %10s %10s\n", "case", "min ms", "median ms");

    int round = 0;
    for (const bool onScreen : {true, false}) {
        const int c = onScreen ? std::stoi(viewed.substr(std::string("channel-").size())) : (viewed == channelId(7) ? 8 : 7);
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            const auto page = newPage(c, round++);
            const std::string newest = page.back().messageId;
            std::atomic<bool> written{false};
            QElapsedTimer clock;
            clock.start();
            pool->start([&] {
                store.upsertItems(page);
                written = true;
            });
            const bool shown = waitUntil([&] {
                return written && overview->unreadTotal() == baseUnread + pageUnread
                       && model->badgeCount() == baseBadge + pageUnread && !overview->recentInbox().empty()
                       && overview->recentInbox().front().messageId == newest
                       && (!onScreen || feed->feedItems().front().messageId == newest);
            });
            const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            if (!shown) {
                std::fprintf(stderr, "the observers did not show the page\n");
                return 1;
            }
            times.push_back(elapsed);
            removePage(store, page);
            waitUntil([&] {
                return overview->unreadTotal() == baseUnread && overview->recentInbox().front().messageId != newest
                       && feed->feedItems().front().messageId != newest;
            });
        }
        const bench::Spread f = bench::spread(times);
        std::printf("%-24s %10.2f %10.2f\n", onScreen ? "page into viewed channel" : "page into other channel", f.min,
                    f.median);
        std::fflush(stdout);
    }

    // The floor: one row of a table no observer follows, changed in one committed transaction on
    // the same file.
    std::vector<double> commits;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        store.writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, kToken, "cursor-" + std::to_string(run), std::nullopt));
        commits.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    waitUntil([] { return false; }, 300);
    const bench::Spread floor = bench::spread(commits);
    std::printf("%-24s %10.2f %10.2f\n", "one-row commit (floor)", floor.min, floor.median);
    std::printf("load after: %s\n", loadAverage().c_str());
    model.reset();
    return 0;
}
