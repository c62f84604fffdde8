#pragma once

// A to-do screen on an application model of its own: in-memory settings, a temporary data folder
// and a notification centre that records what is scheduled and shown. No network is used.

#include "app/model/AppModel.h"
#include "app/services/AppServices.h"
#include "app/todo/TodoStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/ReminderCenter.h"

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>

namespace pelimo::testing {

// Lists its waiting requests when asked, as the desktop's centre does, and counts the requests
// for permission.
class TodoCenter : public ReminderCenter {
public:
    void requestAuthorization() override { ++authorizationRequests; }
    std::vector<NotificationRequest> pendingRequests() const override
    {
        std::vector<NotificationRequest> out;
        for (const auto& [id, request] : pending)
            out.push_back(request);
        return out;
    }

    int authorizationRequests = 0;
};

struct TodoApp {
    explicit TodoApp(std::map<std::string, std::string> environment = {}, KeyValueStore* settings = nullptr,
                     const QTemporaryDir* folder = nullptr)
    {
        AppServices::Setup setup;
        setup.environment = std::move(environment);
        setup.environment.emplace("PELIMO_API", "http://127.0.0.1:9");
        setup.dataFolder = dataFolder(folder ? *folder : ownFolder);
        setup.notificationCenter = &center;
        setup.installClickHandler = [](AppModel::ClickHandler) {};
        setup.defaults = settings ? settings : &defaults;
        setup.updateFeedUrl = "http://127.0.0.1:9/latest.json";
        model = std::make_unique<AppModel>(AppServices::build(std::move(setup)));
        store = new TodoStore(model->services(), model.get());
    }

    static std::filesystem::path dataFolder(const QTemporaryDir& folder)
    {
        return std::filesystem::path(folder.path().toStdString()) / "Pelimo";
    }

    QTemporaryDir ownFolder;
    InMemoryKeyValueStore defaults;
    TodoCenter center;
    std::unique_ptr<AppModel> model;
    TodoStore* store = nullptr;
};

} // namespace pelimo::testing
