/*
 * Maps the launcher's login-item status to the settings state, and moves or removes the older
 * main-app registration. migrate registers the launcher before unregistering the main app, so a
 * failure between the two leaves both registered rather than neither.
 */
#include "core/launch/LoginItem.h"

namespace pelimo {

LoginItemController::State LoginItemController::state() const
{
    switch (launcher_.status()) {
    case LoginItemStatus::enabled:
        return State::on;
    case LoginItemStatus::requiresApproval:
        return State::needsApproval;
    case LoginItemStatus::notRegistered:
    case LoginItemStatus::notFound:
        break;
    }
    // notRegistered and notFound both show as off. Returning after the switch also covers a value
    // outside the enum.
    return State::off;
}

bool LoginItemController::migrate() noexcept
{
    try {
        if (mainApp_.status() != LoginItemStatus::enabled)
            return false;
        // If registerItem throws, the main app stays registered. If unregisterItem throws, both
        // remain registered and false is returned, even though the launcher is now registered.
        launcher_.registerItem();
        mainApp_.unregisterItem();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void LoginItemController::setEnabled(bool on)
{
    if (on) {
        launcher_.registerItem();
    } else {
        const auto status = launcher_.status();
        if (status != LoginItemStatus::enabled && status != LoginItemStatus::requiresApproval)
            return;
        launcher_.unregisterItem();
    }
    // Reached only after a successful register or unregister; a throw from the launcher skips the
    // legacy cleanup.
    unregisterLegacy();
}

void LoginItemController::unregisterLegacy() noexcept
{
    try {
        if (mainApp_.status() == LoginItemStatus::enabled)
            mainApp_.unregisterItem();
    } catch (const std::exception&) {
    }
}

} // namespace pelimo
