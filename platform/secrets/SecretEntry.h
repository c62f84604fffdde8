#pragma once

#include "core/identity/TokenStore.h"

#include <string>

namespace pelimo {

// One secret kept by a desktop secret store, addressed by its service and account attributes.
// The token store speaks to the Secret Service through this seam, so its fallback and migration
// rules can be exercised without a keyring.
class SecretEntry {
public:
    struct Read {
        TokenLoad load;
        // False when no secret store answered at all (none on the bus, no bus). A store that
        // answered but refused (locked collection, denied access) is reachable.
        bool serviceReachable = true;
    };

    virtual ~SecretEntry() = default;

    virtual Read read() const = 0;
    // True when the store confirmed that it keeps the secret.
    virtual bool write(const std::string& secret) = 0;
    // True when no such item remains.
    virtual bool erase() = 0;
    // Asks the store to unlock what keeps the secret, which may show the desktop's password
    // prompt; only ever on the user's request. Blocks until the prompt is answered. True when
    // the secret can be read afterwards (or nothing was locked).
    virtual bool unlock() { return false; }
};

} // namespace pelimo
