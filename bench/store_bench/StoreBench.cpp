// Figures of the inbox database at the size the app must stay fast at: 100,000 messages across
// 50 channels, half of them unread, in a file on disk with SQLite's default durability.
//
//   store_bench [--benchmark_filter=...]     (PELIMO_BENCH_DIR picks the folder of the files)

#include "core/store/DatabaseQueue.h"
#include "core/store/InboxRow.h"
#include "core/store/LocalStore.h"
#include "core/store/PelDate.h"
#include "core/store/RecordMapping.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace pelimo;
using namespace std::chrono;

namespace {

constexpr int kChannels = 50;
constexpr int kPerChannel = 2000;
const Timestamp kStart = sys_days{2025y / January / 1};
const Timestamp kNow = kStart + days(60);

std::string channel(int c) { return "channel-" + std::to_string(c); }

// Message i of channel c; every other one unread. Unread ones carry the icon "u" so the
// benchmarks can make them unread again between runs.
InboxItem message(int c, int i, const std::string& idPrefix = "m")
{
    InboxItem it;
    it.messageId = idPrefix + std::to_string(c) + "-" + std::to_string(i);
    it.kind = i % 10 == 0 ? MessageKind::ask : MessageKind::notify;
    it.title = "공지 " + std::to_string(i);
    it.body = "내일 오전 9시까지 운동장으로 모여 주세요. 준비물: 물, 모자, 편한 신발. (" + std::to_string(i) + ")";
    it.priority = Priority::normal;
    it.createdAt = kStart + minutes(i * 20) + seconds(c);
    if (i % 2 == 0)
        it.readAt = it.createdAt + minutes(5);
    else
        it.icon = "u";
    if (it.kind == MessageKind::ask)
        it.choices = std::vector<std::string>{"참석", "불참"};
    it.application = AppRef{channel(c), "채널 " + std::to_string(c), std::nullopt};
    it.threadId = it.messageId;
    return it;
}

std::filesystem::path benchDir()
{
    const char* env = std::getenv("PELIMO_BENCH_DIR");
    auto dir = env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "pelimo-store-bench";
    std::filesystem::create_directories(dir);
    return dir;
}

// The 100,000-message file, built once per run.
const std::filesystem::path& templateFile()
{
    static const std::filesystem::path path = [] {
        auto file = benchDir() / "template.sqlite";
        std::filesystem::remove(file);
        auto store = LocalStore::openFile(file, inlineDispatcher());
        for (int c = 0; c < kChannels; ++c) {
            std::vector<InboxItem> page;
            for (int i = 0; i < kPerChannel; ++i)
                page.push_back(message(c, i));
            store->upsertItems(page);
        }
        return file;
    }();
    return path;
}

// A fresh copy of the template, opened.
std::shared_ptr<LocalStore> openCopy(const std::string& name)
{
    const auto file = benchDir() / name;
    std::filesystem::remove(file);
    std::filesystem::copy_file(templateFile(), file);
    return LocalStore::openFile(file, inlineDispatcher());
}

LocalStore& sharedStore()
{
    static const auto store = openCopy("shared.sqlite");
    return *store;
}

void BM_UnreadCounts(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    for (auto _ : state) {
        auto snapshot = store.unreadSnapshot();
        benchmark::DoNotOptimize(snapshot);
        if (snapshot.total != kChannels * kPerChannel / 2)
            state.SkipWithError("unexpected unread total");
    }
}
BENCHMARK(BM_UnreadCounts)->Unit(benchmark::kMillisecond);

void BM_Newest100OfOneChannel(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    const std::string app = channel(17);
    for (auto _ : state) {
        auto items = store.items(app, 100);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Newest100OfOneChannel)->Unit(benchmark::kMillisecond);

// The menu-bar list: newest 30 of all channels.
void BM_Newest30OfAllChannels(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    for (auto _ : state) {
        auto items = store.items(std::nullopt, 30);
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(BM_Newest30OfAllChannels)->Unit(benchmark::kMillisecond);

std::vector<InboxItem> newPage(int round)
{
    std::vector<InboxItem> page;
    for (int i = 0; i < 100; ++i)
        page.push_back(message(7, kPerChannel + i, "new" + std::to_string(round) + "-"));
    return page;
}

void removePage(LocalStore& store, const std::vector<InboxItem>& page)
{
    store.queue()->write([&](Connection& c) {
        for (const auto& it : page)
            c.run("DELETE FROM inbox_items WHERE message_id = ?", "inbox_items", it.messageId);
    });
}

// The newest 100 messages of a channel, which the store already holds.
std::vector<InboxItem> storedPage(int c)
{
    std::vector<InboxItem> page;
    for (int i = 0; i < 100; ++i)
        page.push_back(message(c, kPerChannel - 1 - i));
    return page;
}

std::vector<InboxRow> rowsOf(const std::vector<InboxItem>& page)
{
    std::vector<InboxRow> rows;
    for (const auto& it : page)
        rows.push_back(InboxRow::fromItem(it, false, false));
    return rows;
}

// The rows as plain INSERTs in one transaction: no lookup, no merge.
void insertPlain(LocalStore& store, const std::vector<InboxRow>& rows)
{
    store.queue()->write([&](Connection& c) {
        for (const auto& row : rows)
            c.runBound(rows::insertSql<InboxRow>(), "inbox_items",
                       [&](SQLite::Statement& stmt) { rows::bindColumns(stmt, row); });
    });
}

// A page of 100 messages the store has not seen: lookup, then insert, one transaction.
void BM_PageUpsertNew(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto page = newPage(round++);
        state.ResumeTiming();
        store.upsertItems(page);
        state.PauseTiming();
        removePage(store, page);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PageUpsertNew)->Unit(benchmark::kMillisecond);

// The baseline: the same 100 rows as plain INSERTs in one transaction, no lookup, no merge.
void BM_PlainInsertSameRows(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto page = newPage(round++);
        const auto rows = rowsOf(page);
        state.ResumeTiming();
        insertPlain(store, rows);
        state.PauseTiming();
        removePage(store, page);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainInsertSameRows)->Unit(benchmark::kMillisecond);

// What any durable commit costs on this disk: one row changed in one transaction. SQLite's
// rollback journal syncs the journal and the file before a commit returns, so this is the floor
// under every write above.
void BM_CommitOneRow(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    int round = 0;
    for (auto _ : state)
        store.markAnswered("m3-1", "답 " + std::to_string(round++));
}
BENCHMARK(BM_CommitOneRow)->Unit(benchmark::kMillisecond);

// The two above interleaved, page by page, so that both see the same disk at the same moment
// (a shared machine's fsync times drift by several times within a minute). Reports the mean of
// each and their ratio as counters.
void BM_PageUpsertVersusPlainInsert(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    using Clock = std::chrono::steady_clock;
    Clock::duration upsertTime{}, insertTime{};
    int round = 2'000'000;
    for (auto _ : state) {
        const auto page = newPage(round++);
        const auto rows = rowsOf(page);

        auto t0 = Clock::now();
        store.upsertItems(page);
        upsertTime += Clock::now() - t0;
        removePage(store, page);

        t0 = Clock::now();
        insertPlain(store, rows);
        insertTime += Clock::now() - t0;
        removePage(store, page);
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() / double(state.iterations());
    };
    state.counters["upsert_ms"] = ms(upsertTime);
    state.counters["insert_ms"] = ms(insertTime);
    state.counters["ratio"] = ms(upsertTime) / ms(insertTime);
}
BENCHMARK(BM_PageUpsertVersusPlainInsert)->Unit(benchmark::kMillisecond)->Iterations(200);

// A page the store already holds, with changed content (the update path of a sync).
void BM_PageUpsertChanged(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    std::vector<InboxItem> page = storedPage(9);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& it : page)
            it.title = "수정 " + std::to_string(round);
        ++round;
        state.ResumeTiming();
        store.upsertItems(page);
    }
}
BENCHMARK(BM_PageUpsertChanged)->Unit(benchmark::kMillisecond);

// The same page again, unchanged: what every sync does with items it already has.
void BM_PageUpsertUnchanged(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    const std::vector<InboxItem> page = storedPage(11);
    store.upsertItems(page);
    for (auto _ : state)
        store.upsertItems(page);
}
BENCHMARK(BM_PageUpsertUnchanged)->Unit(benchmark::kMillisecond);

// A new page while the app's three observations are running (unread counts, the menu-bar list
// and one channel's feed), which refetch after the commit.
void BM_PageUpsertNewWithObservers(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    size_t delivered = 0;
    auto unread = store.observeUnread([&](UnreadSnapshot) { ++delivered; });
    auto recent = store.observeItems(std::nullopt, 30, [&](std::vector<InboxItem>) { ++delivered; });
    auto feed = store.observeItems(channel(7), 100, [&](std::vector<InboxItem>) { ++delivered; });
    int round = 1'000'000;
    for (auto _ : state) {
        state.PauseTiming();
        const auto page = newPage(round++);
        state.ResumeTiming();
        store.upsertItems(page);
        state.PauseTiming();
        removePage(store, page);
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_PageUpsertNewWithObservers)->Unit(benchmark::kMillisecond);

// Marking a channel with 1,000 unread messages read.
void BM_MarkChannelRead(benchmark::State& state)
{
    LocalStore& store = sharedStore();
    const std::string app = channel(23);
    for (auto _ : state) {
        const auto changed = store.markAppRead(app, kNow);
        if (changed != kPerChannel / 2)
            state.SkipWithError("unexpected number of rows marked read");
        state.PauseTiming();
        store.queue()->write([&](Connection& c) {
            c.run("UPDATE inbox_items SET read_at = NULL WHERE app_id = ? AND icon = 'u'", "inbox_items", app);
        });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MarkChannelRead)->Unit(benchmark::kMillisecond);

// Pruning the 100,000 messages to 1,000 per channel (50,000 rows go).
void BM_PruneTo1000PerChannel(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto store = openCopy("prune.sqlite");
        state.ResumeTiming();
        store->prune(1000, 90, kNow);
        state.PauseTiming();
        if (store->liveMessageIds().size() != size_t(kChannels) * 1000)
            state.SkipWithError("prune kept the wrong number of rows");
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PruneTo1000PerChannel)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
