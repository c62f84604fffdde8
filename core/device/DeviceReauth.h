#pragma once

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelimo {

class DeviceStore;

// The API client's handler for a refused device token (401). Decides whether the refused request
// can simply go out again because the token was replaced meanwhile, and otherwise runs at most one
// re-registration at a time, whose one yes-or-no answer every waiting caller receives.
//
// Thread-safe; handleUnauthorized blocks its caller while a re-registration runs.
class DeviceReauth {
public:
    // The token as it is stored now.
    using CurrentToken = std::function<std::optional<std::string>()>;
    // Obtains a new token; true when one was obtained. Must not throw.
    using Reregister = std::function<bool()>;

    DeviceReauth(CurrentToken currentToken, Reregister reregister);

    // The handler the application installs: the current token is DeviceStore::storedToken; a
    // re-registration happens only when the token store can be read, and a failed one answers
    // false.
    static std::shared_ptr<DeviceReauth> forDevice(std::shared_ptr<DeviceStore> device);

    // True when the refused request is to be sent again (with the token stored by then).
    bool handleUnauthorized(const std::optional<std::string>& refusedToken);

private:
    bool replacedSince(const std::optional<std::string>& refusedToken) const;

    const CurrentToken m_currentToken;
    const Reregister m_reregister;

    std::mutex m_mutex;
    std::optional<std::shared_future<bool>> m_flight;
};

} // namespace pelimo
