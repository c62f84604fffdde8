// Figures of the sync engine against the stand-in service over loopback:
//   backfill     a full sync of a device with 2,000 messages into a fresh database file
//                (20 pages of 100, decoded, stored, cursor saved, subscriptions refreshed);
//   incremental  a full sync that finds 100 new messages after the saved cursor;
//   floor        the same 20 pages decoded alone, plus the same rows written alone (one
//                transaction per page into a fresh file), without network or sync logic.
// The summary at the end compares the backfill with the floor and gives the peak memory.
//
//   sync_bench [--benchmark_filter=...]     (PELIMO_BENCH_DIR picks the folder of the files)

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/device/DeviceStore.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/store/LocalStore.h"
#include "core/sync/Outbox.h"
#include "core/sync/SyncEngine.h"
#include "tests/support/StandInService.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pelimo;

namespace {

constexpr int kBackfill = 2000;
constexpr int kIncremental = 100;

std::filesystem::path benchDir()
{
    const char* env = std::getenv("PELIMO_BENCH_DIR");
    auto dir = env ? std::filesystem::path(env)
                   : std::filesystem::temp_directory_path() / ("pelimo-sync-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// A fresh database file; any earlier one of that name is removed first.
std::shared_ptr<LocalStore> freshStore(const std::string& name)
{
    const auto path = benchDir() / name;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::filesystem::remove(path.string() + suffix);
    return LocalStore::openFile(path, inlineDispatcher());
}

// The stand-in with one device subscribed to four channels holding 2,000 messages in all.
struct World {
    standin::Service service;
    standin::Device device;
    std::vector<std::string> channels;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    std::shared_ptr<APIClient> api;
    std::shared_ptr<DeviceStore> deviceStore;
    int sent = 0;

    World()
    {
        service.start();
        device = service.addDevice();
        for (int c = 0; c < 4; ++c) {
            const auto channel = service.addChannel({.id = "ch-" + std::to_string(c), .name = "채널 " + std::to_string(c)});
            service.subscribe(device.id, channel.id);
            channels.push_back(channel.id);
        }
        send(kBackfill);
        auto tokens = std::make_shared<InMemoryTokenStore>(device.token);
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), transport,
                                          [tokens] { return tokens->token(); });
        deviceStore = std::make_shared<DeviceStore>(api, tokens, "macos", std::nullopt);
    }

    void send(int count)
    {
        for (int i = 0; i < count; ++i, ++sent) {
            standin::Message message;
            message.id = "msg-" + std::to_string(sent);
            message.channelId = channels[static_cast<std::size_t>(sent) % channels.size()];
            message.title = "공지 " + std::to_string(sent);
            message.body = "내일 오전 9시까지 운동장으로 모여 주세요. 준비물: 물, 모자, 편한 신발. ("
                           + std::to_string(sent) + ")";
            if (sent % 10 == 0) {
                message.kind = "ask";
                message.choices = std::vector<std::string>{"참석", "불참"};
            }
            service.addMessage(message);
        }
    }

    std::shared_ptr<SyncEngine> engine(const std::shared_ptr<LocalStore>& store)
    {
        return std::make_shared<SyncEngine>(api, deviceStore, store, std::make_shared<Outbox>(store));
    }

    // The backfill's pages as the service sends them.
    std::vector<std::string> rawPages()
    {
        std::vector<std::string> pages;
        std::optional<std::string> cursor;
        do {
            HttpRequest request;
            request.url = service.baseUrl() + "/v1/inbox?limit=100" + (cursor ? "&cursor=" + *cursor : "");
            request.headers.emplace_back("Authorization", "Bearer " + device.token);
            pages.push_back(transport->send(request).body);
            cursor = parseJson<InboxPage>(pages.back()).nextCursor;
        } while (cursor && pages.size() < kBackfill / 100);
        return pages;
    }
};

World& world()
{
    static World instance;
    return instance;
}

void BM_Backfill2000(benchmark::State& state)
{
    std::size_t stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = freshStore("backfill.sqlite");
        auto engine = world().engine(store);
        state.ResumeTiming();
        stored = engine->syncAll().size();
    }
    if (stored != kBackfill)
        state.SkipWithError("the backfill did not store 2,000 new messages");
    state.counters["messages"] = static_cast<double>(stored);
}
BENCHMARK(BM_Backfill2000)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_Incremental100(benchmark::State& state)
{
    auto store = freshStore("incremental.sqlite");
    auto engine = world().engine(store);
    engine->syncAll();
    std::size_t fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world().send(kIncremental);
        state.ResumeTiming();
        fresh = engine->syncAll().size();
    }
    if (fresh != kIncremental)
        state.SkipWithError("the incremental sync did not find the 100 new messages");
}
BENCHMARK(BM_Incremental100)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FloorParsePages(benchmark::State& state)
{
    const std::vector<std::string> pages = world().rawPages();
    std::size_t items = 0;
    for (auto _ : state) {
        items = 0;
        for (const auto& page : pages)
            items += parseJson<InboxPage>(page).messages.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["messages"] = static_cast<double>(items);
}
BENCHMARK(BM_FloorParsePages)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_FloorInsertRows(benchmark::State& state)
{
    std::vector<std::vector<InboxItem>> pages;
    for (const auto& page : world().rawPages())
        pages.push_back(parseJson<InboxPage>(page).messages);
    for (auto _ : state) {
        state.PauseTiming();
        auto store = freshStore("floor.sqlite");
        state.ResumeTiming();
        for (const auto& page : pages)
            store->upsertItems(page);
    }
}
BENCHMARK(BM_FloorInsertRows)->Unit(benchmark::kMillisecond)->Iterations(10);

// Not part of the floor: what the network and the stand-in itself take for the same pages, so
// the backfill's time can be told apart.
void BM_FetchPagesOnly(benchmark::State& state)
{
    for (auto _ : state) {
        std::optional<std::string> cursor;
        int pages = 0;
        do {
            cursor = world().api->fetchInbox({.limit = 100, .cursor = cursor}).nextCursor;
        } while (cursor && ++pages < kBackfill / 100);
    }
}
BENCHMARK(BM_FetchPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(10);

// Keeps each benchmark's mean time per iteration for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                millis[run.run_name.function_name] = run.GetAdjustedRealTime(); // in the run's unit (ms)
        }
    }

    std::map<std::string, double> millis;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    world(); // the stand-in and its 2,000 messages are made before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto figure = [&](const char* name) {
        const auto it = reporter.millis.find(name);
        return it == reporter.millis.end() ? -1.0 : it->second;
    };
    const double backfill = figure("BM_Backfill2000");
    const double parse = figure("BM_FloorParsePages");
    const double insert = figure("BM_FloorInsertRows");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("\nbackfill of 2,000: %.1f ms; floor (parse %.1f ms + insert %.1f ms) %.1f ms; ratio %.2f\n", backfill,
                parse, insert, parse + insert, parse + insert > 0 ? backfill / (parse + insert) : 0.0);
    std::printf("incremental of 100: %.1f ms\n", figure("BM_Incremental100"));
    std::printf("fetching the pages alone (network and stand-in): %.1f ms\n", figure("BM_FetchPagesOnly"));
    std::printf("peak memory (ru_maxrss): %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::filesystem::remove_all(benchDir());
    return 0;
}
