/*
 * Keeps one optional token in memory behind a mutex, so load, save and clear may run on several
 * threads at once; nothing outlives the process.
 */
#include "core/identity/InMemoryTokenStore.h"

namespace pelimo {

InMemoryTokenStore::InMemoryTokenStore(std::optional<std::string> initial)
    : m_token(std::move(initial))
{
}

TokenLoad InMemoryTokenStore::load() const
{
    std::lock_guard guard(m_lock);
    if (!m_token)
        return TokenLoad::absent();
    return TokenLoad::found(*m_token);
}

bool InMemoryTokenStore::save(const std::string& token)
{
    std::lock_guard guard(m_lock);
    m_token = token;
    // Cannot fail, since nothing has to be written anywhere.
    return true;
}

void InMemoryTokenStore::clear()
{
    std::lock_guard guard(m_lock);
    m_token.reset();
}

} // namespace pelimo
