#pragma once

#include "core/identity/TokenStore.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace pelimo::test {

// A token store whose reads can be made unavailable and whose saves can be made to fail, as a
// locked or broken keyring does.
class ScriptedTokenStore final : public TokenStore {
public:
    explicit ScriptedTokenStore(std::optional<std::string> initial = std::nullopt) : m_token(std::move(initial)) {}

    TokenLoad load() const override
    {
        std::lock_guard lock(m_mutex);
        if (unavailable)
            return TokenLoad::unavailable();
        return m_token ? TokenLoad::found(*m_token) : TokenLoad::absent();
    }
    bool save(const std::string& token) override
    {
        std::lock_guard lock(m_mutex);
        ++saves;
        if (failSaves)
            return false;
        m_token = token;
        return true;
    }
    void clear() override
    {
        std::lock_guard lock(m_mutex);
        ++clears;
        m_token.reset();
    }
    std::optional<std::string> raw() const
    {
        std::lock_guard lock(m_mutex);
        return m_token;
    }

    std::atomic<bool> unavailable{false};
    std::atomic<bool> failSaves{false};
    std::atomic<int> saves{0};
    std::atomic<int> clears{0};

private:
    mutable std::mutex m_mutex;
    std::optional<std::string> m_token;
};

} // namespace pelimo::test
