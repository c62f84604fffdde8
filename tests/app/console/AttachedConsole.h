#pragma once

// The console module attached to an app model as the app attaches it: its routes and screen on a
// navigator, its stores in a registry, and the hub that holds them. The model outlives it only
// until the test tears down: reset the model first, as the app does.

#include "app/console/ConsoleHub.h"
#include "app/console/ConsoleModule.h"
#include "app/feature/FeatureModule.h"
#include "app/feature/FeatureRegistry.h"
#include "app/feature/Navigator.h"
#include "app/model/AppModel.h"

#include <memory>

namespace pelimo::testing {

struct AttachedConsole {
    AttachedConsole(AppModel& model, std::shared_ptr<TokenStore> sessionTokens)
        : navigator(model)
        , module(makeConsoleFeature(std::move(sessionTokens)))
    {
        FeatureContext context{model, model.services(), navigator, registry};
        module->attach(context);
        model.setFeatures({module.get()});
        hub = registry.find<ConsoleHub>();
    }

    Navigator navigator;
    FeatureRegistry registry;
    std::unique_ptr<FeatureModule> module;
    ConsoleHub* hub = nullptr;
};

} // namespace pelimo::testing
