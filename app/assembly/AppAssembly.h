#pragma once

#include "app/feature/FeatureModule.h"
#include "app/model/AppModel.h"
#include "app/shell/Application.h"

#include <functional>

namespace pelimo {

class Navigator;

// Puts the application together inside the shell: builds the services and the one AppModel,
// attaches every feature module (their stores, routes and screens), fills the main window with
// the inbox and the modules' screens, adds the menu commands, and connects the model to the
// shell (window shown and active, bring-forward requests, the badge, files to open, the quiet
// start's bootstrap). A control is shown only when a module handles its request. Passed to
// runApplication as the shell's attach step.
namespace AppAssembly {

using ModuleFactory = std::function<FeatureModules()>;

void attach(ApplicationShell& shell);
// The same with a model built on `setup` (tests hand in their own services) and the modules
// `makeModules` makes (none given: every registered feature module).
ApplicationShell::Attach attachWith(AppModel::Setup setup, ModuleFactory makeModules = {});

// The model attach() made for this shell; none before.
AppModel* modelOf(const ApplicationShell& shell);
// The navigator attach() made for this shell; none before.
Navigator* navigatorOf(const ApplicationShell& shell);

} // namespace AppAssembly

} // namespace pelimo
