/*
 * Picks the command that opens the desktop's autostart settings from a fixed table of tools. It
 * first tries the tools whose desktop name appears in the colon-separated current-desktop list,
 * then any installed tool at all. The injected finder supplies each program's path.
 */
#include "core/launch/StartupSettings.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pelimo::StartupSettings {

namespace {

// All three fields view string literals held in the constexpr table below.
struct Tool {
    std::string_view desktop; // as $XDG_CURRENT_DESKTOP names it, compared without case
    std::string_view program;
    std::string_view argument; // empty: none
};

// Each desktop's tool; KDE's module alone in a small window before the whole of its settings.
constexpr std::array tools{
    Tool{"GNOME", "gnome-session-properties", ""},
    Tool{"KDE", "kcmshell6", "kcm_autostart"},
    Tool{"KDE", "kcmshell5", "kcm_autostart"},
    Tool{"KDE", "systemsettings", "kcm_autostart"},
    Tool{"XFCE", "xfce4-session-settings", ""},
    Tool{"MATE", "mate-session-properties", ""},
    Tool{"X-Cinnamon", "cinnamon-session-properties", ""},
    Tool{"LXQt", "lxqt-config-session", ""},
};

bool sameName(std::string_view a, std::string_view b)
{
    // The compare is case-insensitive and checks length, so "kde" matches "KDE" but "KDE5" does
    // not.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

bool runsOn(std::string_view currentDesktop, std::string_view desktop)
{
    // For "ubuntu:GNOME", it first compares "ubuntu", then drops it with its colon and matches
    // "GNOME". An empty value matches nothing.
    while (!currentDesktop.empty()) {
        const auto colon = currentDesktop.find(':');
        if (sameName(currentDesktop.substr(0, colon), desktop))
            return true;
        if (colon == std::string_view::npos)
            break;
        currentDesktop.remove_prefix(colon + 1);
    }
    return false;
}

std::optional<std::vector<std::string>> installed(const Tool& tool, const FindProgram& find)
{
    const auto path = find(tool.program);
    // An empty path from the finder counts as not installed.
    if (!path || path->empty())
        return std::nullopt;
    std::vector<std::string> command{*path};
    if (!tool.argument.empty())
        command.emplace_back(tool.argument);
    return command;
}

} // namespace

std::optional<std::vector<std::string>> command(std::string_view currentDesktop, const FindProgram& find)
{
    // Table order breaks ties, so on KDE kcmshell6 is tried before kcmshell5 and systemsettings.
    for (const Tool& tool : tools)
        if (runsOn(currentDesktop, tool.desktop))
            if (auto found = installed(tool, find))
                return found;
    // Fallback for an unknown or empty desktop: the first installed tool in table order, whatever
    // desktop it belongs to.
    for (const Tool& tool : tools)
        if (auto found = installed(tool, find))
            return found;
    return std::nullopt;
}

} // namespace pelimo::StartupSettings
