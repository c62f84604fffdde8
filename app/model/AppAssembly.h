#pragma once

#include "app/model/AppModel.h"
#include "app/shell/Application.h"

namespace pelimo {

// Puts the application together inside the shell: creates the one AppModel, fills the main
// window with the inbox, adds the menu commands and the About window, and connects the model to
// the shell (window shown and active, bring-forward requests, the badge, files to open, the quiet
// start's bootstrap). Passed to runApplication as the shell's attach step.
namespace AppAssembly {

void attach(ApplicationShell& shell);
// The same with a model built on `setup` (tests hand in their own services).
ApplicationShell::Attach attachWith(AppModel::Setup setup);

// The model attach() made for this shell; none before.
AppModel* modelOf(const ApplicationShell& shell);

} // namespace AppAssembly

} // namespace pelimo
