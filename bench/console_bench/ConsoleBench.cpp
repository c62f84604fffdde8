// The channel console against the stand-in service with a channel of 5,000 members and a question
// sent to all of them (half answered), every answer 50 ms late, as over a slow network. Measured:
// a full channel load of a fresh store (until the dashboard figures are set, until the first
// members show, until all members are in, until the load ends), all members and all recipients
// against one page of them, the response screen's load (until its first recipients show, until
// all are in and acknowledged) and the requests of one idle tick of its refresh.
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

namespace pelimo {
namespace {

using namespace std::chrono_literals;

constexpr int memberCount = 5000;
constexpr auto roundTrip = 50ms;

struct Setting {
    standin::Service service;
    std::string school;
    std::shared_ptr<APIClient> api;
    QThreadPool pool;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::unique_ptr<AccountStore> account;
    InMemoryKeyValueStore defaults;
    std::string askId;

    Setting()
    {
        service.start();
        school = service.seedLarge(memberCount);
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
    static Setting instance;
    return instance;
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

BENCHMARK(BM_ChannelLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Members)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Members)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recipients)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Recipients)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ResponseRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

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
