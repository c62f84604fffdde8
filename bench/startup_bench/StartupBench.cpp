// Start-up against a cached inbox, whatever the service does: the time from the model's start to
// the selected channel's first feed list (the rows the first card is painted from), and to the end
// of the start-up sequence, with 1,000, 10,000 and 50,000 stored messages and a service that
// answers, answers after 200 ms, takes connections and never answers, or refuses them.
//
//   build/bench/startup_bench/startup_bench [runs]
//
// Prints one line per case: min and median of the runs (5 unless given), each on a fresh copy of
// the database, and the machine's load average.

#include "app/inbox/InboxFeedController.h"
#include "bench/support/BenchModel.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/SeededInbox.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "core/api/CurlTransport.h"
#include "core/store/LocalStore.h"
#include "core/store/PelDate.h"
#include "core/sync/SyncEngine.h"
#include "tests/support/SilentService.h"
#include "tests/support/StandInService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <filesystem>
#include <thread>

namespace {

using namespace pelimo;
using bench::loadAverage;
using bench::refusingUrl;
using bench::waitUntil;
using pelimo::testing::SilentService;
namespace fs = std::filesystem;

// Every request waits this long before it goes out.
class SlowTransport final : public HttpTransport {
public:
    explicit SlowTransport(std::chrono::milliseconds delay) : m_delay(delay) {}
    HttpResponse send(const HttpRequest& request) override
    {
        std::this_thread::sleep_for(m_delay);
        return m_inner.send(request);
    }

private:
    std::chrono::milliseconds m_delay;
    CurlTransport m_inner;
};

struct Figures {
    double firstFeedMs = 0;
    double finishedMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    standin::Service service;
    service.start();
    const standin::Device device = service.addDevice();
    std::vector<std::string> channelIds;
    // Fifty channels: 50,000 messages is what a steady state of 1,000 kept per channel holds.
    for (int c = 0; c < 50; ++c) {
        const standin::Channel channel = service.addChannel({.name = "채널 " + std::to_string(c)});
        service.subscribe(device.id, channel.id);
        channelIds.push_back(channel.id);
    }

    QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::printf("%-10s %-10s %22s %22s  %s\n", "messages", "service", "first feed ms min/med", "start done ms min/med",
                "load");
    for (const std::int64_t count : {std::int64_t{1000}, std::int64_t{10000}, std::int64_t{50000}}) {
        const fs::path seeded = root / ("seed-" + std::to_string(count) + ".sqlite");
        // 1,000 messages per channel (what pruning keeps), in at least ten channels.
        const std::size_t channels = std::clamp<std::size_t>(static_cast<std::size_t>(count / 1000), 10, channelIds.size());
        bench::seedInbox(seeded, count, device.token,
                         std::vector<std::string>(channelIds.begin(), channelIds.begin() + static_cast<std::ptrdiff_t>(channels)));
        for (const char* behaviour : {"answers", "200ms", "stalled", "refused"}) {
            const bool slowCase = std::string(behaviour) != "answers";
            if (slowCase && count != 10000)
                continue;
            std::vector<double> firsts, finishes;
            for (int run = 0; run < runs; ++run) {
                const fs::path data = root / ("run-" + std::to_string(count) + behaviour + std::to_string(run)) / "Pelimo";
                fs::create_directories(data);
                fs::copy_file(seeded, data / "pelimo-inbox.sqlite");

                std::optional<SilentService> silent;
                bench::QuietDesktop desktop;
                AppModel::Setup setup = desktop.modelSetup(service.baseUrl(), data, device.token,
                                                           service.baseUrl() + "/download/latest.json");
                if (std::string(behaviour) == "200ms")
                    setup.transport = std::make_shared<SlowTransport>(std::chrono::milliseconds(200));
                if (std::string(behaviour) == "stalled") {
                    silent.emplace();
                    setup.environment["PELIMO_API"] = silent->baseUrl();
                }
                if (std::string(behaviour) == "refused")
                    setup.environment["PELIMO_API"] = refusingUrl();

                QElapsedTimer clock;
                clock.start();
                auto model = std::make_unique<AppModel>(setup);
                bool finished = false;
                bench::startAsTheWindowDoes(*model, finished);
                waitUntil([&] { return !model->feed()->feedItems().empty(); }, 60000);
                firsts.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                if (silent)
                    silent->release(); // the stalled requests end now; the rest of the start follows
                waitUntil([&] { return finished; }, 120000);
                finishes.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
                model.reset();
            }
            const bench::Spread first = bench::spread(firsts);
            const bench::Spread finish = bench::spread(finishes);
            std::printf("%-10lld %-10s %10.1f %10.1f  %10.1f %10.1f  %s\n", static_cast<long long>(count), behaviour,
                        first.min, first.median, finish.min, finish.median, loadAverage().c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
