#pragma once

#include "core/launch/LoginItem.h"
#include "core/launch/XdgAutostart.h"

#include <filesystem>
#include <optional>

namespace pelimo {

// The application's start-at-login entries in the user's autostart folder: the launcher's
// ("com.pelimo.mac.Launcher.desktop", running pelimo-launcher) and the older kind that runs the
// application itself ("com.pelimo.mac.desktop", or "pelimo.desktop" as the desktop's startup tool
// names it), which each start moves to the launcher.
class LoginItems {
public:
    static constexpr const char* launcherIdentifier = "com.pelimo.mac.Launcher";

    // The user's autostart folder, the launcher found beside the application or on PATH.
    LoginItems();
    LoginItems(std::filesystem::path autostartDirectory, std::optional<std::filesystem::path> launcherProgram);

    LoginItemController& controller() { return controller_; }
    const XdgAutostartItem& launcherItem() const { return launcher_; }

    // pelimo-launcher beside the running program, else the first on PATH.
    static std::optional<std::filesystem::path> findLauncherProgram();

private:
    XdgAutostartItem launcher_;
    XdgAutostartItem mainApp_;
    LoginItemController controller_;
};

} // namespace pelimo
