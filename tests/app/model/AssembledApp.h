#pragma once

// The application as the process starts it: the shell with the assembled modules, its model on the
// stand-in service, and the shell's own runtime and config folders. The shell's launch state and
// environment belong to the process, so a program built on this fixture runs on its own.

#include "tests/app/model/ModelFixture.h"
#include "tests/support/PelimoApplication.h"

#include "app/assembly/AppAssembly.h"
#include "app/shell/Application.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pelimo::testing {

class AssembledApp : public ::testing::Test {
protected:
    AssembledApp()
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    // The model's setup: the stand-in, the data folder, the recording centre and the in-memory
    // keyring and settings of this fixture.
    AppModel::Setup modelSetup() { return setupFor(stand.service, data, center, tokens, defaults); }

    // Attaches the model and the application's modules (those `modules` makes, if given) to `shell`
    // and starts it.
    ApplicationShell::StartResult start(ApplicationShell& shell, AppAssembly::ModuleFactory modules = {})
    {
        shell.setAttach(AppAssembly::attachWith(modelSetup(), std::move(modules)));
        return shell.start();
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
    QTemporaryDir data;
    ServiceWithChannel stand;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    PelimoApplication app;
};

} // namespace pelimo::testing
