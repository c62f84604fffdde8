#include "platform/secrets/SecretServiceTokenStore.h"

#include "platform/secrets/SecretServiceEntry.h"
#include "platform/secrets/SecretsLog.h"

#include <atomic>
#include <stdexcept>

namespace pelimo {
namespace {

// Account names become file names; they are fixed in code, but a bad one must not escape the folder.
bool isSafeAccount(const std::string& account)
{
    if (account.empty() || account.size() > 64)
        return false;
    for (char c : account) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

TokenFile fallbackFileFor(const std::string& account, const std::filesystem::path& dataFolder)
{
    if (!isSafeAccount(account))
        throw std::invalid_argument("token store account must be [A-Za-z0-9_-]{1,64}");
    return TokenFile(dataFolder / (account + ".token"));
}

// One warning per process, however many stores fall back and however often.
void warnFallbackOnce(const std::filesystem::path& path)
{
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
        qCWarning(lcSecrets) << "the Secret Service cannot keep tokens; keeping them in owner-only files such as"
                             << path.c_str();
}

} // namespace

SecretServiceTokenStore::SecretServiceTokenStore(const std::string& account, const std::filesystem::path& dataFolder)
    : SecretServiceTokenStore(std::make_unique<SecretServiceEntry>(serviceName, account),
        fallbackFileFor(account, dataFolder))
{
}

SecretServiceTokenStore::SecretServiceTokenStore(std::unique_ptr<SecretEntry> entry, TokenFile fallback)
    : m_entry(std::move(entry))
    , m_fallback(std::move(fallback))
{
}

void SecretServiceTokenStore::moveFallbackOnce() const
{
    std::call_once(m_moved, [this] {
        const TokenLoad inFile = m_fallback.read();
        if (!inFile.isFound())
            return;
        // Only delete the file once the Secret Service gives the same token back.
        if (m_entry->write(inFile.token()) && m_entry->read().load == inFile) {
            if (m_fallback.remove())
                qCInfo(lcSecrets) << "moved a token from" << m_fallback.path().c_str() << "to the Secret Service";
            return;
        }
        warnFallbackOnce(m_fallback.path());
    });
}

bool SecretServiceTokenStore::saveToFallback(const std::string& token) const
{
    warnFallbackOnce(m_fallback.path());
    return m_fallback.write(token);
}

TokenLoad SecretServiceTokenStore::load() const
{
    std::lock_guard guard(m_lock);
    moveFallbackOnce();

    const TokenLoad inFile = m_fallback.read();
    if (inFile.kind() != TokenLoad::Kind::absent)
        return inFile;
    // Without a Secret Service the file is the only place a token can be, and it has none.
    return m_entry->read().load;
}

bool SecretServiceTokenStore::save(const std::string& token)
{
    std::lock_guard guard(m_lock);
    moveFallbackOnce();

    if (!m_entry->write(token))
        return saveToFallback(token);
    // A file left behind would shadow the new token; if it cannot go, it gets the new token too.
    if (m_fallback.remove())
        return true;
    return m_fallback.write(token);
}

void SecretServiceTokenStore::clear()
{
    std::lock_guard guard(m_lock);
    moveFallbackOnce();

    m_entry->erase();
    m_fallback.remove();
}

} // namespace pelimo
