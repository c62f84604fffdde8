/*
 * Test support that builds a D-Day store over in-memory defaults, a cloud store of type
 * NullCloudKeyValueStore and a notifier posting to a counting center, then the screen's store
 * model over that same store, plus a separate AppModel with its own center, defaults and temporary
 * data folder. Both clocks read the `now` field when called, so a test can move time by assigning
 * it. The helpers give a Seoul calendar, Seoul wall-clock timestamps and a polling wait that keeps
 * Qt events flowing.
 */
#pragma once

// A D-Day store in memory at a fixed time in Seoul, the screen's store model over it, and an
// application model whose pending fields the screen follows.

#include "app/dday/DDayStoreModel.h"
#include "app/model/AppModel.h"
#include "core/api/CurlTransport.h"
#include "core/ddaystore/DDayStore.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/notify/UNNotifier.h"
#include "core/personal/CloudKeyValueStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/QuietCenter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <unicode/locid.h>

#include <map>
#include <memory>

namespace pelimo::test {

// Counts authorization requests and keeps pending requests keyed by identifier, so adding an
// existing identifier replaces it and removing an unknown one does nothing.
class CountingCenter final : public testing::QuietCenter {
public:
    void requestAuthorization() override { ++authorizationRequests; }
    void add(const NotificationRequest& request) override { pending[request.identifier] = request; }
    void removePendingRequests(const std::vector<std::string>& ids) override
    {
        for (const auto& id : ids)
            pending.erase(id);
    }

    int authorizationRequests = 0;
    std::map<std::string, NotificationRequest> pending;
};

inline const Calendar& seoul()
{
    // Built once on first use and shared by every later call.
    static const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
    return calendar;
}

inline Timestamp seoulTime(int y, int m, int d, int h = 0, int min = 0)
{
    // Midnight when no time is given, so seoulTime(2026, 3, 11) is the start of 11 March in Seoul.
    return *seoul().wallTime(CivilDate{y, m, d}, h, min);
}

// Checks the condition before the timeout, so a condition that turns true on the last pass still
// counts; each pass pumps events for up to 20 ms, then sleeps 2 ms.
inline bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

struct DDayFixture {
    DDayFixture()
    {
        UErrorCode status = U_ZERO_ERROR;
        // Korean default locale, so ICU formatting matches the Korean strings the tests expect.
        icu::Locale::setDefault(icu::Locale("ko_KR"), status);
        store = std::make_shared<DDayStore>(
            PersonalListServices{defaults, cloud, notifier, [this] { return now; }, [] { return seoul(); }});
        store->start(false);
        ddays = std::make_unique<DDayStoreModel>(store, [this] { return now; }, seoul(), &notifier);

        AppModel::Setup setup;
        setup.environment = {{"PELIMO_API", "http://127.0.0.1:9"}};
        setup.dataFolder = std::filesystem::path(folder.path().toStdString()) / "Pelimo";
        setup.transport = std::make_shared<CurlTransport>();
        setup.deviceTokens = std::make_shared<InMemoryTokenStore>();
        setup.deviceName = "테스트";
        setup.notificationCenter = &appCenter;
        setup.defaults = &appDefaults;
        model = std::make_unique<AppModel>(setup);
    }

    DDay add(std::string title, Timestamp date, std::optional<DDayRepeatRule> rule = std::nullopt)
    {
        DDay dday;
        dday.title = std::move(title);
        dday.date = date;
        dday.repeatRule = rule;
        dday.createdAt = now;
        ddays->upsert(dday);
        return ddays->items().back();
    }

    // Wednesday 2026-03-11, 14:20 in Seoul.
    Timestamp now = seoulTime(2026, 3, 11, 14, 20);
    InMemoryKeyValueStore defaults;
    NullCloudKeyValueStore cloud;
    CountingCenter center;
    // Takes center by reference, so it is declared after center; ddays holds &notifier and is
    // declared later, so it is destroyed first.
    UNNotifier notifier{center, TriggerCalendar::gregorian("Asia/Seoul")};
    std::shared_ptr<DDayStore> store;
    std::unique_ptr<DDayStoreModel> ddays;

    QTemporaryDir folder;
    CountingCenter appCenter;
    InMemoryKeyValueStore appDefaults;
    std::unique_ptr<AppModel> model;
};

} // namespace pelimo::test
