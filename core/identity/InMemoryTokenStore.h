#pragma once

#include "core/identity/TokenStore.h"

#include <mutex>
#include <optional>
#include <string>

namespace pelimo {

// A token kept for the life of the process only: the console session handed in through the
// environment, and every test that needs a token store.
class InMemoryTokenStore final : public TokenStore {
public:
    explicit InMemoryTokenStore(std::optional<std::string> initial = std::nullopt);

    TokenLoad load() const override;
    bool save(const std::string& token) override;
    void clear() override;

private:
    mutable std::mutex m_lock;
    std::optional<std::string> m_token;
};

} // namespace pelimo
