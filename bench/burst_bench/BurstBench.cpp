// A burst of messages arriving between two syncs, as the application takes it: the model with the
// desktop's notification centre (a notification server must be on the session bus), against the
// stand-in. After the priming sync, `count` messages (10,000 unless given) are sent to three
// channels and one tick runs.
//
//   tests/support/run-isolated.sh --bus tests/platform/notify/with-dunst.sh
//       build/bench/burst_bench/burst_bench [count]        (one line)
//
// Prints the messages the tick found new, the notifications it posted, how long it took, and the
// longest time the GUI thread did not get to its event loop meanwhile (a 1 ms timer's longest gap).

#include "app/model/AppModel.h"
#include "app/sync/InboxPoller.h"
#include "bench/support/BenchSupport.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "platform/notify/DBusNotificationCenter.h"
#include "tests/support/StandInService.h"

#include <QApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace pelimo;

// The desktop's centre, counting what is posted.
class CountingCenter final : public NotificationCenter {
public:
    explicit CountingCenter(DBusNotificationCenter& inner) : m_inner(inner) {}
    bool serviceAvailable() const override { return m_inner.serviceAvailable(); }
    NotifAuthStatus authorizationStatus() const override { return m_inner.authorizationStatus(); }
    void requestAuthorization() override { m_inner.requestAuthorization(); }
    void add(const NotificationRequest& request) override
    {
        ++added;
        m_inner.add(request);
    }
    std::vector<NotificationRequest> pendingRequests() const override { return m_inner.pendingRequests(); }
    std::vector<DeliveredNotification> deliveredNotifications() const override
    {
        return m_inner.deliveredNotifications();
    }
    void removePendingRequests(const std::vector<std::string>& ids) override { m_inner.removePendingRequests(ids); }
    void removeDeliveredNotifications(const std::vector<std::string>& ids) override
    {
        m_inner.removeDeliveredNotifications(ids);
    }

    int added = 0;

private:
    DBusNotificationCenter& m_inner;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;

    standin::Service service;
    service.start();
    const standin::Device device = service.addDevice();
    std::vector<std::string> channels;
    for (const char* name : {"3학년 2반", "배드민턴 동호회", "독서 모임"}) {
        const standin::Channel channel = service.addChannel({.name = name});
        service.subscribe(device.id, channel.id);
        channels.push_back(channel.id);
    }

    DBusNotificationCenter desktop;
    if (!desktop.serviceAvailable()) {
        std::fprintf(stderr, "burst_bench: no notification server on the session bus\n");
        return 1;
    }
    CountingCenter center(desktop);
    QTemporaryDir scratch;
    AppModel::Setup setup;
    setup.environment = {{"PELIMO_API", service.baseUrl()}};
    setup.transport = std::make_shared<CurlTransport>();
    setup.dataFolder = std::filesystem::path(scratch.path().toStdString()) / "Pelimo";
    setup.deviceTokens = std::make_shared<InMemoryTokenStore>(device.token);
    setup.deviceName = "bench";
    setup.notificationCenter = &center;
    setup.installClickHandler = [&desktop](AppModel::ClickHandler handler) {
        desktop.setActivationHandler(std::move(handler));
    };
    InMemoryKeyValueStore defaults;
    setup.defaults = &defaults;
    setup.updateFeedUrl = service.baseUrl() + "/download/latest.json";

    auto model = std::make_unique<AppModel>(setup);
    bool finished = false;
    QObject::connect(model.get(), &AppModel::bootstrapFinished, [&] { finished = true; });
    model->bootstrap();
    if (!bench::waitUntil([&] { return finished && model->poller()->primed(); }, 60000)) {
        std::fprintf(stderr, "burst_bench: the start did not finish\n");
        return 1;
    }
    model->poller()->stop(); // only the tick below runs

    for (int i = 0; i < count; ++i) {
        standin::Message message;
        message.channelId = channels[static_cast<std::size_t>(i) % channels.size()];
        message.title = "알림 " + std::to_string(i);
        message.body = "학부모님 안녕하세요. 내일은 현장 체험학습이 있습니다.";
        service.addMessage(message);
    }

    // The longest gap between two firings of a 1 ms timer is the longest stall of the GUI thread.
    QElapsedTimer sinceLast;
    qint64 longestStallMs = 0;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, sinceLast.restart());
    });
    const int before = center.added;
    std::size_t stored = model->store()->items(std::nullopt, std::nullopt).size();
    QElapsedTimer tickClock;
    tickClock.start();
    sinceLast.start();
    watch.start();
    // Waits in a nested event loop, so the watch keeps firing whenever the GUI thread is free.
    QCoro::waitFor(model->poller()->pollNow());
    const qint64 tickMs = tickClock.elapsed();
    // What the tick set off on the GUI thread (feed and count updates) runs out here.
    bench::waitUntil([] { return false; }, 2000);
    watch.stop();
    const std::size_t received = model->store()->items(std::nullopt, std::nullopt).size() - stored;

    std::printf("burst %d: %zu stored, %d notifications posted, tick %lld ms, longest GUI stall %lld ms  (load %s)\n",
                count, received, center.added - before, static_cast<long long>(tickMs),
                static_cast<long long>(longestStallMs), bench::loadAverage().c_str());
    model.reset();
    return 0;
}
