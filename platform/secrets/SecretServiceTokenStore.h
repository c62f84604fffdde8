#pragma once

#include "core/identity/TokenStore.h"
#include "platform/secrets/SecretEntry.h"
#include "platform/secrets/TokenFile.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace pelimo {

// The application's token store: a Secret Service item with the attributes service
// "com.pelimo.mac" and the account ("device_token", "console_session").
//
// When no Secret Service answers, or it cannot store the item (no unlocked collection and no way
// to prompt), the token goes to "<account>.token" in the data folder instead, readable by its
// owner only, and the log says so once. While that file exists it holds the newest token, so it
// is read first. The first operation of a later run that finds the Secret Service working moves
// the token there and deletes the file.
//
// Blocking (D-Bus and file I/O): run it on a worker thread. Thread-safe.
class SecretServiceTokenStore final : public TokenStore {
public:
    static constexpr const char* serviceName = "com.pelimo.mac";

    SecretServiceTokenStore(const std::string& account, const std::filesystem::path& dataFolder);
    // For tests: any secret entry in place of the Secret Service.
    SecretServiceTokenStore(std::unique_ptr<SecretEntry> entry, TokenFile fallback);

    TokenLoad load() const override;
    bool save(const std::string& token) override;
    void clear() override;

    // Where the token goes when the Secret Service cannot keep it.
    const std::filesystem::path& fallbackPath() const { return m_fallback.path(); }

private:
    void moveFallbackOnce() const;
    bool saveToFallback(const std::string& token) const;

    std::unique_ptr<SecretEntry> m_entry;
    TokenFile m_fallback;
    mutable std::mutex m_lock;
    mutable std::once_flag m_moved;
};

} // namespace pelimo
