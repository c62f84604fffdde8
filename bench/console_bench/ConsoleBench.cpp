// The channel console against the stand-in service with a channel of 5,000 members and a question
// sent to all of them (half answered), every answer 50 ms late, as over a slow network. Measured:
// a full channel load of a fresh store (until the dashboard figures are set, until the first
// members show, until all members are in, until the load ends), all members and all recipients
// against one page of them, the response screen's load (until its first recipients show, until
// all are in and acknowledged) and the requests of one idle tick of its refresh.
//
// Then the same at 50,000 members: the members screen's refresh and the response screen's idle
// refresh, each alternated with the whole walk of the list (what every refresh of the members
// screen used to read, and what the response screen reads when its answers moved), with the
// requests, the time and the memory the list takes in the store.
// The machine's load average is printed before and after.

#include "app/console/AccountStore.h"
#include "app/console/ConsolePaging.h"
#include "app/console/MyChannelStore.h"
#include "bench/support/BenchSupport.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/StandInService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QThreadPool>

#include <fstream>
#include <iostream>

#include <malloc.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

constexpr int memberCount = 5000;
constexpr int largeMemberCount = 50000;
constexpr auto roundTrip = 50ms;
constexpr double mebibyte = 1024.0 * 1024.0;

struct Setting {
    standin::Service service;
    std::string school;
    std::shared_ptr<APIClient> api;
    QThreadPool pool;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::unique_ptr<AccountStore> account;
    InMemoryKeyValueStore defaults;
    std::string askId;

    explicit Setting(int members)
    {
        service.start();
        school = service.seedLarge(members);
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                          [] { return std::optional<std::string>(); });
        account = std::make_unique<AccountStore>(api, tokens, &pool);
        if (!QCoro::waitFor(account->login("large@pelimo.app", "demo1234")))
            std::cerr << "the operator could not sign in\n";
        service.withState([&](standin::State& state) {
            for (const standin::Message& message : state.messages) {
                if (message.channelId == school && message.kind == "ask")
                    askId = message.id;
            }
        });
        service.setLatency(roundTrip);
    }

    std::unique_ptr<MyChannelStore> makeStore()
    {
        MyChannelStore::Setup setup;
        setup.api = api;
        setup.account = account.get();
        setup.pool = &pool;
        setup.defaults = &defaults;
        return std::make_unique<MyChannelStore>(setup);
    }

    std::string session() const { return *account->session(); }
};

Setting& setting()
{
    static Setting instance(memberCount);
    return instance;
}

Setting& largeSetting()
{
    static Setting instance(largeMemberCount);
    return instance;
}

// Bytes the allocator hands out now, over all arenas.
double heapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return double(info.uordblks + info.hblkhd);
}

// The heap a text takes beyond its own object (short texts live inside it).
std::size_t textBytes(const std::string& text)
{
    return text.capacity() > 15 ? text.capacity() + 1 : 0;
}

std::size_t textBytes(const std::optional<std::string>& text)
{
    return text ? textBytes(*text) : 0;
}

// The memory a list takes: its array and the texts of its rows.
template <class T, class Texts>
double listMiB(const std::vector<T>& list, Texts texts)
{
    std::size_t bytes = list.capacity() * sizeof(T);
    for (const T& row : list)
        bytes += texts(row);
    return double(bytes) / mebibyte;
}

double membersMiB(const std::vector<ConsoleSubscriber>& members)
{
    return listMiB(members, [](const ConsoleSubscriber& m) {
        return textBytes(m.subscriptionId) + textBytes(m.platform) + textBytes(m.externalId)
            + textBytes(m.ownerDisplayName) + textBytes(m.ownerNote);
    });
}

double recipientsMiB(const std::vector<ConsoleRecipient>& recipients)
{
    return listMiB(recipients, [](const ConsoleRecipient& r) {
        return textBytes(r.subscriptionId) + textBytes(r.ownerDisplayName) + textBytes(r.externalId)
            + textBytes(r.device) + textBytes(r.platform) + textBytes(r.status) + textBytes(r.choice)
            + textBytes(r.body);
    });
}

template <class Predicate>
void spinUntil(Predicate predicate)
{
    while (!predicate())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Times each run of `walk` (its pages, on this thread) and reports the rows the last one read.
template <class Walk>
void timeWalk(benchmark::State& state, Walk walk)
{
    std::size_t rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = walk();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["rows"] = double(rows);
}

// A fresh store (no cached question details) loads the channel.
void BM_ChannelLoad(benchmark::State& state)
{
    Setting& s = setting();
    double figures = 0, firstMembers = 0, allMembers = 0, done = 0;
    std::size_t requests = 0;
    for (auto _ : state) {
        auto store = s.makeStore();
        double figuresAt = 0, firstAt = 0, allAt = 0;
        QElapsedTimer timer;
        QObject::connect(store.get(), &MyChannelStore::avgReadRateChanged, [&] { figuresAt = msSince(timer); });
        QObject::connect(store.get(), &MyChannelStore::subscribersChanged, [&] {
            if (firstAt == 0)
                firstAt = msSince(timer);
            if (store->subscribers().size() == std::size_t(memberCount))
                allAt = msSince(timer);
        });
        s.service.clearRequests();
        timer.start();
        auto loading = store->load(s.school);
        spinUntil([&] { return !store->loading(); });
        const double total = msSince(timer);
        QCoro::waitFor(std::move(loading));
        if (store->subscribers().size() != std::size_t(memberCount) || !store->avgReadRate())
            state.SkipWithError("the channel did not load whole");
        state.SetIterationTime(total / 1e3);
        figures += figuresAt;
        firstMembers += firstAt;
        allMembers += allAt;
        done += total;
        requests += s.service.requests().size();
        s.pool.waitForDone();
    }
    const double n = double(state.iterations());
    state.counters["figures_ms"] = figures / n;
    state.counters["first_members_ms"] = firstMembers / n;
    state.counters["all_members_ms"] = allMembers / n;
    state.counters["load_ms"] = done / n;
    state.counters["requests"] = double(requests) / n;
}

// Every member against one page of them (200), straight from the client.
void BM_Members(benchmark::State& state)
{
    Setting& s = setting();
    const std::size_t ceiling = state.range(0) == 0 ? ConsolePaging::memberCeiling : 1;
    timeWalk(state, [&] { return ConsolePaging::allMembers(*s.api, s.session(), s.school, ceiling).items.size(); });
}

// Every recipient of the question against one page of them.
void BM_Recipients(benchmark::State& state)
{
    Setting& s = setting();
    const std::size_t ceiling = state.range(0) == 0 ? ConsolePaging::recipientCeiling : 1;
    timeWalk(state, [&] {
        return ConsolePaging::allRecipients(*s.api, s.session(), s.askId, std::nullopt, ceiling).items.size();
    });
}

// The response screen: its first load, then idle ticks of its refresh.
void BM_ResponseRefresh(benchmark::State& state)
{
    Setting& s = setting();
    auto store = s.makeStore();
    QCoro::waitFor(store->load(s.school));
    store->setScreen(ConsoleScreen::response(s.askId));
    QElapsedTimer timer;
    double firstRecipientsMs = 0;
    QObject::connect(store.get(), &MyChannelStore::recipientsChanged, [&] {
        if (firstRecipientsMs == 0)
            firstRecipientsMs = msSince(timer);
    });
    timer.start();
    QCoro::waitFor(store->loadResponse(s.askId));
    const double responseMs = msSince(timer);
    if (store->recipients().size() != std::size_t(memberCount))
        state.SkipWithError("the recipients did not load whole");
    QCoro::waitFor(store->refresh(AutoRefresh::RefreshScope::periodic)); // the threads arrive once
    std::size_t requests = 0;
    for (auto _ : state) {
        s.service.clearRequests();
        QElapsedTimer tick;
        tick.start();
        QCoro::waitFor(store->refresh(AutoRefresh::RefreshScope::periodic));
        state.SetIterationTime(double(tick.nsecsElapsed()) / 1e9);
        requests += s.service.requests().size();
    }
    state.counters["response_load_ms"] = responseMs;
    state.counters["first_recipients_ms"] = firstRecipientsMs;
    state.counters["requests_per_tick"] = double(requests) / double(state.iterations());
    s.pool.waitForDone();
}

// The members screen of a channel of 50,000 members: its refresh with nothing new, alternated with
// the whole walk a refresh used to make. The list's memory is taken once it is loaded: counted
// from its rows, and as the heap the loaded store holds.
void BM_MembersRefreshLarge(benchmark::State& state)
{
    Setting& s = largeSetting();
    s.pool.waitForDone();
    const double heapBefore = heapInUse();
    auto store = s.makeStore();
    QCoro::waitFor(store->load(s.school));
    s.pool.waitForDone();
    const double heapMiB = (heapInUse() - heapBefore) / mebibyte;
    if (store->subscribers().size() != std::size_t(largeMemberCount))
        state.SkipWithError("the members did not load whole");
    const double loadedMiB = membersMiB(store->subscribers());
    store->setScreen(ConsoleScreen::members());
    double refreshMs = 0, wholeMs = 0, wholeMiB = 0;
    std::size_t refreshRequests = 0, wholeRequests = 0;
    for (auto _ : state) {
        s.service.clearRequests();
        QElapsedTimer whole;
        whole.start();
        const PagedList<ConsoleSubscriber> all = ConsolePaging::allMembers(*s.api, s.session(), s.school);
        wholeMs += msSince(whole);
        wholeRequests += s.service.requests().size();
        wholeMiB = membersMiB(all.items);

        s.service.clearRequests();
        QElapsedTimer tick;
        tick.start();
        QCoro::waitFor(store->refresh(AutoRefresh::RefreshScope::focus));
        const double ms = msSince(tick);
        state.SetIterationTime(ms / 1e3);
        refreshMs += ms;
        refreshRequests += s.service.requests().size();
    }
    const double n = double(state.iterations());
    state.counters["members"] = double(store->subscribers().size());
    state.counters["refresh_requests"] = double(refreshRequests) / n;
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["whole_walk_requests"] = double(wholeRequests) / n;
    state.counters["whole_walk_ms"] = wholeMs / n;
    state.counters["list_MiB"] = loadedMiB;
    state.counters["store_heap_MiB"] = heapMiB;
    // What a whole walk holds beside the list on show until it replaces it.
    state.counters["whole_walk_second_list_MiB"] = wholeMiB;
    s.pool.waitForDone();
}

// The response screen of a question sent to 50,000 members: its idle refresh, alternated with the
// whole walk of the recipients it makes once the answers moved.
void BM_ResponseRefreshLarge(benchmark::State& state)
{
    Setting& s = largeSetting();
    s.pool.waitForDone();
    auto store = s.makeStore();
    QCoro::waitFor(store->load(s.school));
    store->setScreen(ConsoleScreen::response(s.askId));
    QCoro::waitFor(store->loadResponse(s.askId));
    s.pool.waitForDone();
    if (store->recipients().size() != std::size_t(largeMemberCount))
        state.SkipWithError("the recipients did not load whole");
    const double loadedMiB = recipientsMiB(store->recipients());
    QCoro::waitFor(store->refresh(AutoRefresh::RefreshScope::periodic)); // the threads arrive once
    double refreshMs = 0, wholeMs = 0;
    std::size_t refreshRequests = 0, wholeRequests = 0;
    for (auto _ : state) {
        s.service.clearRequests();
        QElapsedTimer whole;
        whole.start();
        ConsolePaging::allRecipients(*s.api, s.session(), s.askId, std::nullopt);
        wholeMs += msSince(whole);
        wholeRequests += s.service.requests().size();

        s.service.clearRequests();
        QElapsedTimer tick;
        tick.start();
        QCoro::waitFor(store->refresh(AutoRefresh::RefreshScope::periodic));
        const double ms = msSince(tick);
        state.SetIterationTime(ms / 1e3);
        refreshMs += ms;
        refreshRequests += s.service.requests().size();
    }
    const double n = double(state.iterations());
    state.counters["recipients"] = double(store->recipients().size());
    state.counters["refresh_requests"] = double(refreshRequests) / n;
    state.counters["refresh_ms"] = refreshMs / n;
    state.counters["whole_walk_requests"] = double(wholeRequests) / n;
    state.counters["whole_walk_ms"] = wholeMs / n;
    state.counters["list_MiB"] = loadedMiB;
    s.pool.waitForDone();
}

BENCHMARK(BM_ChannelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Members)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Members)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recipients)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recipients)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResponseRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MembersRefreshLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ResponseRefreshLarge)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace pelimo

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::cout << "load average before: " << pelimo::bench::loadAverage() << std::endl;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::cout << "load average after: " << pelimo::bench::loadAverage() << std::endl;
    return 0;
}
