#pragma once

#include <string>
#include <vector>

namespace pelimo {

// When the application presents itself as a regular windowed application and when as a tray-only
// ("accessory") one: regular while at least one visible, titled window that is not a panel is open.
namespace DockPolicy {

struct WindowDescriptor {
    bool isVisible = false;
    bool isTitled = false;
    bool isPanel = false;

    bool isUserWindow() const { return isTitled && !isPanel; }
    bool countsForDock() const { return isVisible && isTitled && !isPanel; }
    friend bool operator==(const WindowDescriptor&, const WindowDescriptor&) = default;
};

// Raw values as the launch log writes them.
enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

bool shouldShowDockIcon(const std::vector<WindowDescriptor>& windows);

inline ActivationPolicy wantedPolicy(const std::vector<WindowDescriptor>& windows)
{
    return shouldShowDockIcon(windows) ? ActivationPolicy::regular : ActivationPolicy::accessory;
}

// One window as the launch log describes it.
struct WindowSummary {
    std::string name; // the window's identifier, or its title when it has none
    bool isVisible = false;
    bool isMinimized = false;
    bool isTitled = false;
    bool isPanel = false;
};

// "[name|vis=…|min=…|titled=…|panel=…]"
std::string describeWindow(const WindowSummary& window);

// "windows(label): count=N hidden=… active=… policy=P [window] [window] …"
std::string windowDiagnosticsLine(const std::string& label, const std::vector<WindowSummary>& windows,
                                  bool hidden, bool active, ActivationPolicy policy);

} // namespace DockPolicy

} // namespace pelimo
