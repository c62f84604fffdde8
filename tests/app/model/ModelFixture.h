#pragma once

// What the application model's tests build it on: the stand-in service with one channel that
// every new device joins, an in-memory keyring and settings, a temporary data folder, and a
// notification centre that records what is posted and lets a test click it.

#include "app/model/AppModel.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/QuietCenter.h"
#include "tests/support/SilentService.h"
#include "tests/support/StandInService.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pelimo::testing {

class RecordingCenter final : public QuietCenter {
public:
    void add(const NotificationRequest& request) override
    {
        added.push_back(request);
        // As the centre does: a request takes the place of the one with its identifier.
        std::erase_if(delivered, [&](const DeliveredNotification& d) { return d.request.identifier == request.identifier; });
        if (!request.trigger)
            delivered.push_back({request, {}});
    }
    std::vector<DeliveredNotification> deliveredNotifications() const override { return delivered; }
    void removeDeliveredNotifications(const std::vector<std::string>& ids) override
    {
        std::erase_if(delivered, [&](const DeliveredNotification& d) {
            return std::find(ids.begin(), ids.end(), d.request.identifier) != ids.end();
        });
    }

    // The user clicks a notification with this user info.
    void click(const UserInfo& userInfo) const
    {
        if (clickHandler)
            clickHandler("", userInfo);
    }

    std::vector<NotificationRequest> added;
    std::vector<DeliveredNotification> delivered;
    AppModel::ClickHandler clickHandler;
};


struct ServiceWithChannel {
    ServiceWithChannel()
    {
        service.start();
        service.withState([](standin::State& state) { state.enrollNewDevices = true; });
        channel = service.addChannel({.name = "테스트 학급"});
        standin::Message first;
        first.channelId = channel.id;
        first.title = "첫 알림";
        first.body = "내일은 현장학습입니다.";
        service.addMessage(first);
    }

    standin::Message post(std::string title)
    {
        standin::Message message;
        message.channelId = channel.id;
        message.title = std::move(title);
        message.body = "본문";
        return service.addMessage(message);
    }

    standin::Service service;
    standin::Channel channel;
};

// A model's setup on the stand-in, with everything of its own in memory or in `folder`.
inline AppModel::Setup setupFor(const standin::Service& service, const QTemporaryDir& folder, RecordingCenter& center,
                                std::shared_ptr<TokenStore> tokens, KeyValueStore& defaults)
{
    AppModel::Setup setup;
    setup.environment = {{"PELIMO_API", service.baseUrl()}};
    setup.dataFolder = std::filesystem::path(folder.path().toStdString()) / "Pelimo";
    setup.transport = std::make_shared<CurlTransport>();
    setup.deviceTokens = std::move(tokens);
    setup.deviceName = "교무실 PC";
    setup.notificationCenter = &center;
    setup.installClickHandler = [&center](AppModel::ClickHandler handler) { center.clickHandler = std::move(handler); };
    setup.defaults = &defaults;
    setup.updateFeedUrl = service.baseUrl() + "/download/latest.json";
    return setup;
}

} // namespace pelimo::testing
