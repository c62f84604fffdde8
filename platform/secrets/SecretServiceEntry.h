#pragma once

#include "platform/secrets/SecretEntry.h"

#include <string>

namespace pelimo {

// An item of the freedesktop Secret Service (gnome-keyring, KeePassXC, KWallet's bridge) with the
// attributes "service" and "account", stored in the default collection.
//
// Nothing here prompts but unlock(), which the user asks for. A read leaves an item in a locked collection alone (it reads as
// unavailable); a write goes only into a default collection that already exists and is unlocked,
// and is refused otherwise, so the caller keeps the token elsewhere instead of the desktop
// asking for a keyring password on the start path.
//
// The process shares one connection to the Secret Service. When its daemon went away (a
// restarted gnome-keyring-daemon has a new bus name and no sessions), a call that fails on the
// bus drops that connection and is tried once more on a fresh one. Every call blocks on D-Bus.
class SecretServiceEntry final : public SecretEntry {
public:
    SecretServiceEntry(std::string service, std::string account);

    Read read() const override;
    bool write(const std::string& secret) override;
    bool erase() override;
    // Unlocks the collection that holds the item (or, without an item, the default collection)
    // through the Secret Service's Unlock and the prompt it hands back.
    bool unlock() override;

private:
    std::string m_service;
    std::string m_account;
};

} // namespace pelimo
