#pragma once

#include "core/identity/TokenStore.h"
#include "platform/secrets/SecretEntry.h"
#include "platform/secrets/TokenFile.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelimo {

// The application's token store: a Secret Service item with the attributes service
// "com.pelimo.mac" and the account ("device_token", "console_session").
//
// When no Secret Service answers, or it has no default collection that is unlocked already (the
// store never causes a keyring prompt), the token goes to "<account>.token" in the data folder
// instead, readable by its owner only, and the log says so once. While that file exists it holds
// the newest token, so it is read first. The token moves into the Secret Service (and the file
// goes) once a usable collection is there; while none is, the move is looked at again at most
// once an hour, never with a prompt.
//
// Why there is no token matters to the caller, which registers a new device only on `absent`:
// - the Secret Service answered "no such item" and the file is missing: absent;
// - the item is locked, or the Secret Service failed: unavailable;
// - no Secret Service answers, or the file exists but cannot be read: the token may be there, so
//   unavailable when `identityRecorded` says this installation already has an identity (the inbox
//   database holds one), and absent only for an installation that has none yet.
//
// Blocking (D-Bus and file I/O): run it on a worker thread. Thread-safe.
class SecretServiceTokenStore final : public TokenStore {
public:
    static constexpr const char* serviceName = "com.pelimo.mac";
    static constexpr std::chrono::minutes moveRetryInterval{60};

    // Whether this installation already holds an identity for the token (blocking; may throw,
    // which counts as yes).
    using IdentityProbe = std::function<bool()>;
    using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

    SecretServiceTokenStore(const std::string& account, const std::filesystem::path& dataFolder,
                            IdentityProbe identityRecorded = {});
    // For tests: any secret entry in place of the Secret Service, and their own clock.
    SecretServiceTokenStore(std::unique_ptr<SecretEntry> entry, TokenFile fallback, IdentityProbe identityRecorded = {},
                            SteadyNow now = {});

    TokenLoad load() const override;
    bool save(const std::string& token) override;
    void clear() override;
    // Unlocks the keyring collection holding the token (the user asked; see TokenStore).
    bool unlock() override;

    // Where the token goes when the Secret Service cannot keep it.
    const std::filesystem::path& fallbackPath() const { return m_fallback.path(); }

private:
    // Moves a token found in the file into the Secret Service, at most once an hour.
    void moveFallbackIfDue() const;
    bool saveToFallback(const std::string& token) const;
    bool identityRecorded() const;

    std::unique_ptr<SecretEntry> m_entry;
    TokenFile m_fallback;
    IdentityProbe m_identityRecorded;
    SteadyNow m_now;
    mutable std::mutex m_lock;
    mutable std::optional<std::chrono::steady_clock::time_point> m_lastMoveAttempt; // guarded by m_lock
    mutable bool m_moveDone = false;                                               // guarded by m_lock
};

} // namespace pelimo
