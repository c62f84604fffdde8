#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::StartupSettings {

// Finds a program by name on the search path: its absolute path, or none.
using FindProgram = std::function<std::optional<std::string>(std::string_view name)>;

// The command that opens the desktop's own settings of the programs started at login (GNOME,
// KDE, Xfce, MATE, Cinnamon, LXQt each have one), where a user switches an autostart entry back
// on: the one of the running desktop first (`currentDesktop`, as $XDG_CURRENT_DESKTOP gives it:
// names separated by ':'), else the first one installed. The program comes as `find` gave it.
// None when none is installed.
std::optional<std::vector<std::string>> command(std::string_view currentDesktop, const FindProgram& find);

} // namespace pelimo::StartupSettings
