#pragma once

#include "platform/secrets/SecretEntry.h"

#include <string>

namespace pelimo {

// An item of the freedesktop Secret Service (gnome-keyring, KeePassXC, KWallet's bridge) with the
// attributes "service" and "account", stored in the default collection.
//
// Reading never prompts: an item in a locked collection reads as unavailable rather than popping
// an unlock dialog on every authenticated request. Writing may prompt (to unlock the default
// collection or create one), which is the moment the user expects it. Every call blocks on D-Bus.
class SecretServiceEntry final : public SecretEntry {
public:
    SecretServiceEntry(std::string service, std::string account);

    Read read() const override;
    bool write(const std::string& secret) override;
    bool erase() override;

private:
    std::string m_service;
    std::string m_account;
};

} // namespace pelimo
