#pragma once

// A device's model as the start benchmarks run it: from a cached inbox in a data folder, with the
// desktop's notification centre and settings quiet and in memory, started the way the window
// starts it.

#include "app/inbox/InboxFeedController.h"
#include "app/model/AppModel.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/QuietCenter.h"

#include <filesystem>
#include <memory>
#include <string>

namespace pelimo::bench {

// The desktop's side of a model; it outlives the model made on it.
struct QuietDesktop {
    // The setup of the device with `token` whose data is in `data`, against the service at `api`.
    AppModel::Setup modelSetup(const std::string& api, const std::filesystem::path& data, const std::string& token,
                               std::string updateFeedUrl)
    {
        AppModel::Setup setup;
        setup.environment = {{"PELIMO_API", api}};
        setup.transport = std::make_shared<CurlTransport>();
        setup.dataFolder = data;
        setup.deviceTokens = std::make_shared<InMemoryTokenStore>(token);
        setup.deviceName = "bench";
        setup.notificationCenter = &center;
        setup.installClickHandler = [](AppModel::ClickHandler) {};
        setup.defaults = &defaults;
        setup.updateFeedUrl = std::move(updateFeedUrl);
        return setup;
    }

    testing::QuietCenter center;
    InMemoryKeyValueStore defaults;
};

// What the window does with the model: the feed follows the selection, and its appearance starts
// the bootstrap. `finished` turns true when the bootstrap has ended.
inline void startAsTheWindowDoes(AppModel& model, bool& finished)
{
    QObject::connect(model.feed(), &InboxFeedController::selectionChanged, model.feed(),
                     [feed = model.feed()] { feed->handleSelectionChange(); });
    QObject::connect(&model, &AppModel::bootstrapFinished, [&finished] { finished = true; });
    model.windowAppeared();
}

} // namespace pelimo::bench
