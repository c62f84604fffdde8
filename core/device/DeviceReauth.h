#pragma once

#include <chrono>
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
// While 401s go on, it re-registers at most once an hour (after a failed attempt, once every five
// minutes): a token refused right after it was issued points at the service, and registering again
// and again would only cost the device its inbox each time. Refusals in between fail at once.
//
// Thread-safe; handleUnauthorized blocks its caller while a re-registration runs.
class DeviceReauth {
public:
    // The token as it is stored now.
    using CurrentToken = std::function<std::optional<std::string>()>;
    // Obtains a new token; true when one was obtained. Must not throw.
    using Reregister = std::function<bool()>;
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    static constexpr std::chrono::seconds reregistrationInterval{3600};
    static constexpr std::chrono::seconds failedReregistrationDelay{300};

    DeviceReauth(CurrentToken currentToken, Reregister reregister, Now now = Clock::now);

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
    const Now m_now;

    std::mutex m_mutex;
    std::optional<std::shared_future<bool>> m_flight;
    std::optional<Clock::time_point> m_nextAllowed; // no re-registration before then
};

} // namespace pelimo
