#include "platform/secrets/SecretServiceTokenStore.h"

#include "platform/secrets/SecretServiceEntry.h"
#include "platform/secrets/SecretsLog.h"

#include <atomic>
#include <stdexcept>
#include <utility>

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

SecretServiceTokenStore::SecretServiceTokenStore(const std::string& account, const std::filesystem::path& dataFolder,
                                                 IdentityProbe identityRecorded)
    : SecretServiceTokenStore(std::make_unique<SecretServiceEntry>(serviceName, account),
        fallbackFileFor(account, dataFolder), std::move(identityRecorded))
{
}

SecretServiceTokenStore::SecretServiceTokenStore(std::unique_ptr<SecretEntry> entry, TokenFile fallback,
                                                 IdentityProbe identityRecorded, SteadyNow now)
    : m_entry(std::move(entry))
    , m_fallback(std::move(fallback))
    , m_identityRecorded(std::move(identityRecorded))
    , m_now(now ? std::move(now) : SteadyNow([] { return std::chrono::steady_clock::now(); }))
{
}

bool SecretServiceTokenStore::identityRecorded() const
{
    if (!m_identityRecorded)
        return false;
    try {
        return m_identityRecorded();
    } catch (...) {
        return true; // unknown: keep the identity rather than risk a second one
    }
}

void SecretServiceTokenStore::moveFallbackIfDue() const
{
    if (m_moveDone)
        return;
    const auto now = m_now();
    if (m_lastMoveAttempt && now - *m_lastMoveAttempt < moveRetryInterval)
        return;
    m_lastMoveAttempt = now;

    const TokenLoad inFile = m_fallback.read();
    if (!inFile.isFound()) {
        m_moveDone = inFile.kind() == TokenLoad::Kind::absent;
        return;
    }
    // Only delete the file once the Secret Service gives the same token back. The write refuses
    // (without a prompt) while there is no unlocked default collection.
    if (m_entry->write(inFile.token()) && m_entry->read().load == inFile) {
        if (m_fallback.remove()) {
            m_moveDone = true;
            qCInfo(lcSecrets) << "moved a token from" << m_fallback.path().c_str() << "to the Secret Service";
        }
        return;
    }
    warnFallbackOnce(m_fallback.path());
}

bool SecretServiceTokenStore::saveToFallback(const std::string& token) const
{
    warnFallbackOnce(m_fallback.path());
    m_moveDone = false; // the next due attempt moves it once the Secret Service can keep it
    return m_fallback.write(token);
}

TokenLoad SecretServiceTokenStore::load() const
{
    std::lock_guard guard(m_lock);
    moveFallbackIfDue();

    const TokenLoad inFile = m_fallback.read();
    if (inFile.isFound())
        return inFile;
    // The Secret Service is asked also when the file cannot be read: it is the token's first home.
    const SecretEntry::Read inService = m_entry->read();
    if (inService.load.isFound())
        return inService.load;
    if (inService.serviceReachable && inService.load.kind() == TokenLoad::Kind::unavailable)
        return inService.load; // a locked item, or a failed search: the token may well be there
    if (!inService.serviceReachable || inFile.kind() == TokenLoad::Kind::unavailable) {
        // The token may be in the file or a keyring that cannot be read now. Only an installation
        // that has no identity yet may take that as "none".
        return identityRecorded() ? TokenLoad::unavailable() : TokenLoad::absent();
    }
    return TokenLoad::absent();
}

bool SecretServiceTokenStore::save(const std::string& token)
{
    std::lock_guard guard(m_lock);
    moveFallbackIfDue();

    if (!m_entry->write(token))
        return saveToFallback(token);
    m_moveDone = true;
    // A file left behind would shadow the new token; if it cannot go, it gets the new token too.
    if (m_fallback.remove())
        return true;
    // A file that cannot even be read shadows nothing (load asks the Secret Service then).
    if (m_fallback.read().kind() == TokenLoad::Kind::unavailable)
        return true;
    return m_fallback.write(token);
}

bool SecretServiceTokenStore::unlock()
{
    // Not under the lock: the prompt may stay open for as long as the user takes, and loads
    // meanwhile answer unavailable as before.
    if (!m_entry->unlock())
        return false;
    return load().kind() != TokenLoad::Kind::unavailable;
}

void SecretServiceTokenStore::clear()
{
    std::lock_guard guard(m_lock);
    moveFallbackIfDue();

    m_entry->erase();
    m_fallback.remove();
}

} // namespace pelimo
