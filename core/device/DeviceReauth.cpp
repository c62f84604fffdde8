/*
 * Coordinates recovery from a refused device token. A caller either retries because the token
 * already changed, joins a running re-registration, is turned away during the back-off window, or
 * runs the re-registration itself and publishes the result through a shared future. The mutex
 * guards only the flight and the back-off time; the re-registration runs unlocked.
 */
#include "core/device/DeviceReauth.h"

#include "core/device/DeviceStore.h"

namespace pelimo {

DeviceReauth::DeviceReauth(CurrentToken currentToken, Reregister reregister, Now now)
    : m_currentToken(std::move(currentToken))
    , m_reregister(std::move(reregister))
    , m_now(now ? std::move(now) : Now(Clock::now))
{
}

std::shared_ptr<DeviceReauth> DeviceReauth::forDevice(std::shared_ptr<DeviceStore> device)
{
    auto current = [device] { return device->storedToken(); };
    auto reregister = [device] {
        // Checked first: an unreadable token store answers false without registering.
        if (device->loadToken().kind() == TokenLoad::Kind::unavailable)
            return false;
        try {
            device->reregister();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    return std::make_shared<DeviceReauth>(std::move(current), std::move(reregister));
}

bool DeviceReauth::replacedSince(const std::optional<std::string>& refusedToken) const
{
    if (!refusedToken)
        return false;
    const std::optional<std::string> current = m_currentToken();
    // Example: refused "a" with "b" stored gives true; with "a" stored or nothing stored it gives
    // false.
    return current && *current != *refusedToken;
}

bool DeviceReauth::handleUnauthorized(const std::optional<std::string>& refusedToken)
{
    std::unique_lock lock(m_mutex);
    // Looked at under the lock, so a caller that arrives just after a flight ended sees the token
    // that flight stored instead of starting another re-registration.
    if (replacedSince(refusedToken))
        return true;
    if (m_flight) {
        std::shared_future<bool> running = *m_flight;
        lock.unlock();
        // Waits without the lock, so the running caller can retake it to clear the flight.
        return running.get();
    }

    if (m_nextAllowed && m_now() < *m_nextAllowed)
        return false; // the last attempt was too recent: the refusal stands

    std::promise<bool> promise;
    std::shared_future<bool> answer = promise.get_future().share();
    // Published before unlocking, so later callers join this flight instead of starting their own.
    m_flight = answer;
    lock.unlock();

    bool obtained = false;
    try {
        obtained = m_reregister();
    } catch (...) {
        obtained = false;
    }
    // Set before the lock is retaken, so waiters wake as soon as the answer is known.
    promise.set_value(obtained);

    lock.lock();
    m_flight.reset();
    // Example: a success at time t blocks new attempts until t+3600 s, a failure until t+300 s.
    m_nextAllowed = m_now() + (obtained ? reregistrationInterval : failedReregistrationDelay);
    return obtained;
}

} // namespace pelimo
