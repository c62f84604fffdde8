#pragma once

#include <QCoroTask>

#include <cstdint>

namespace pelimo {

// The points of the start-up and activation sequences where the model calls each capability (a
// feature module, app/feature). Every call comes on the GUI thread, in registration order.
class FeatureHooks {
public:
    virtual ~FeatureHooks() = default;

    // Start-up, before any network call: load what is kept on this machine.
    virtual QCoro::Task<> loadLocal() { co_return; }
    // Start-up, once the device is registered and the inbox synced: the module's network steps.
    // Each must be bounded; a failure is absorbed here.
    virtual QCoro::Task<> bootstrap() { co_return; }
    // The main window became active (true) or stopped being active (false).
    virtual void windowActiveChanged(bool active) { (void)active; }
    // The local calendar day changed, or the computer woke from sleep.
    virtual void dayChanged() {}
    // What the module adds to the badge of the tray and the launcher entry.
    virtual std::int64_t badgeShare() const { return 0; }
};

} // namespace pelimo
