#pragma once

#include <stdexcept>
#include <string>

namespace pelimo {

// A way of having something started when the user logs in, as the desktop's login-item service sees
// it.
enum class LoginItemStatus { enabled, requiresApproval, notRegistered, notFound };

// A login-item service refused a change. what() is a Korean sentence fit to show the user.
class LoginItemError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    virtual LoginItemStatus status() const = 0;
    // Both throw LoginItemError.
    virtual void registerItem() = 0;
    virtual void unregisterItem() = 0;
};

// Keeps the launcher registered as the one way the application starts at login. An older start-at-
// login entry that runs the application itself ("main app") is moved to the launcher at each start,
// so the quiet start at login always goes through the launcher.
class LoginItemController {
public:
    enum class State { on, needsApproval, off };

    LoginItemController(LoginItemService& launcher, LoginItemService& mainApp)
        : launcher_(launcher), mainApp_(mainApp) {}

    // The launcher item's state as the settings window shows it.
    State state() const;

    // Moves an enabled main-app registration to the launcher; true only when it did. Never throws:
    // a failure leaves things as they were (or with the launcher registered as well) and gives false.
    bool migrate() noexcept;

    // Registers or unregisters the launcher, then removes a still-enabled main-app registration.
    // Switching off an item that is not registered does nothing. Throws LoginItemError.
    void setEnabled(bool on);

    // Removes an enabled main-app registration; a failure is ignored.
    void unregisterLegacy() noexcept;

private:
    LoginItemService& launcher_;
    LoginItemService& mainApp_;
};

} // namespace pelimo
