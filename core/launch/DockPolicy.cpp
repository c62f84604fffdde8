/*
 * Decides whether the dock icon shows and builds the launch log's window line. shouldShowDockIcon
 * asks each descriptor whether it counts. windowDiagnosticsLine puts the counts and flags first,
 * then joins describeWindow's bracketed summaries with single spaces.
 */
#include "core/launch/DockPolicy.h"

#include <algorithm>

namespace pelimo::DockPolicy {

namespace {

const char* flag(bool value)
{
    return value ? "true" : "false";
}

} // namespace

bool shouldShowDockIcon(const std::vector<WindowDescriptor>& windows)
{
    // An empty list gives false, so wantedPolicy picks accessory when no window is open.
    return std::any_of(windows.begin(), windows.end(), [](const WindowDescriptor& w) { return w.countsForDock(); });
}

std::string describeWindow(const WindowSummary& window)
{
    return "[" + window.name + "|vis=" + flag(window.isVisible) + "|min=" + flag(window.isMinimized)
        + "|titled=" + flag(window.isTitled) + "|panel=" + flag(window.isPanel) + "]";
}

std::string windowDiagnosticsLine(const std::string& label, const std::vector<WindowSummary>& windows,
                                  bool hidden, bool active, ActivationPolicy policy)
{
    std::string summaries;
    for (const auto& window : windows) {
        if (!summaries.empty())
            summaries += ' ';
        summaries += describeWindow(window);
    }
    // The policy is written as its raw enum number, so accessory gives "policy=1". With no windows
    // the line ends in a trailing space.
    return "windows(" + label + "): count=" + std::to_string(windows.size()) + " hidden=" + flag(hidden)
        + " active=" + flag(active) + " policy=" + std::to_string(static_cast<int>(policy)) + " " + summaries;
}

} // namespace pelimo::DockPolicy
