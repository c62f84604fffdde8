/*
 * Checks which program is chosen to open the desktop's startup-applications settings, given the
 * desktop name and a callback that finds an installed program by name. The result is the found
 * path followed by any extra argument, or nullopt when no known tool is installed.
 */
#include "core/launch/StartupSettings.h"

#include <gtest/gtest.h>

#include <set>

namespace pelimo {
namespace {

using Command = std::optional<std::vector<std::string>>;

TEST(StartupSettings, TheRunningDesktopsToolFirstElseAnyInstalledOne)
{
    struct Case {
        const char* what;
        const char* desktop;
        std::set<std::string> installed;
        Command expected;
    };
    // The desktop string is matched regardless of case and may hold several colon-separated names.
    // On KDE, kcmshell5 is preferred to the whole systemsettings, and both get kcm_autostart. When
    // the desktop's own tool is absent, or no desktop is named, another installed tool is used.
    const std::vector<Case> cases = {
        {"GNOME", "GNOME", {"gnome-session-properties", "xfce4-session-settings"},
         std::vector<std::string>{"/usr/bin/gnome-session-properties"}},
        {"Ubuntu's GNOME, in other capitals", "ubuntu:gnome", {"gnome-session-properties"},
         std::vector<std::string>{"/usr/bin/gnome-session-properties"}},
        {"KDE: the module alone", "KDE", {"systemsettings", "kcmshell5", "gnome-session-properties"},
         std::vector<std::string>{"/usr/bin/kcmshell5", "kcm_autostart"}},
        {"KDE with only the whole settings", "KDE", {"systemsettings"},
         std::vector<std::string>{"/usr/bin/systemsettings", "kcm_autostart"}},
        {"Xfce", "XFCE", {"gnome-session-properties", "xfce4-session-settings"},
         std::vector<std::string>{"/usr/bin/xfce4-session-settings"}},
        {"the desktop's own is missing: another that edits the same folder", "XFCE", {"gnome-session-properties"},
         std::vector<std::string>{"/usr/bin/gnome-session-properties"}},
        {"no desktop named", "", {"mate-session-properties"}, std::vector<std::string>{"/usr/bin/mate-session-properties"}},
        {"none installed", "GNOME", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers only for names in the case's installed set, returning them under /usr/bin so the
        // expected commands can be written out.
        const auto find = [&](std::string_view name) -> std::optional<std::string> {
            if (!c.installed.contains(std::string(name)))
                return std::nullopt;
            return "/usr/bin/" + std::string(name);
        };
        EXPECT_EQ(StartupSettings::command(c.desktop, find), c.expected);
    }
}

} // namespace
} // namespace pelimo
