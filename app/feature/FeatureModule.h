#pragma once

#include "app/feature/FeatureRegistry.h"
#include "app/model/FeatureHooks.h"

#include <memory>
#include <vector>

class QMenu;

namespace pelimo {

class AppModel;
class ApplicationShell;
class InboxWindowContent;
class MainWindow;
class Navigator;
struct AppServices;

// What a feature module is handed when the application is put together.
struct FeatureContext {
    AppModel& model;
    AppServices& services;
    Navigator& navigator;
    // Where the module provides its stores, and finds those of other modules (when they are used,
    // not while attaching: a later module may provide them).
    FeatureRegistry& registry;
};

// The main window, once its content is built: where a module adds its menu commands and hooks.
struct FeatureWindow {
    ApplicationShell& shell;
    MainWindow* window;
    InboxWindowContent* content;
    QMenu* fileMenu;
    QMenu* helpMenu;
};

// One capability of the application (D-Days, to-dos, subscriptions and settings, pairing, backup,
// console, composer): its stores and screens, and the points where it joins the start-up, window
// activation, the badge and the navigator. Adding a capability is one folder with its module and
// one registration (pelimo_app_feature in the folder's CMakeLists.txt); nothing central changes.
//
// Every call comes on the GUI thread. The model calls the lifecycle hooks (FeatureHooks) of all
// modules in the order they were registered.
class FeatureModule : public FeatureHooks {
public:
    // Makes the module's stores on the model's services and registers its routes and screens.
    virtual void attach(FeatureContext& context) = 0;
    // Adds the module's menu commands once the main window's content exists.
    virtual void attachWindow(FeatureWindow& window) { (void)window; }

    // The main window has appeared and the start-up has finished (launch hooks run here).
    virtual void windowReady() {}
};

using FeatureModules = std::vector<std::unique_ptr<FeatureModule>>;

// Every registered feature module, in registration order (generated from the app folders).
FeatureModules makeFeatureModules();

} // namespace pelimo
