/*
 * Holds the device's token and serializes registrations. token and reregister either join the
 * registration future in flight or start one through runRegistration, which publishes a shared
 * future, drops the lock for the network request and saves the result. A token whose save failed
 * lives in m_memoryToken and takes precedence over the store for the rest of the run. m_mutex
 * guards the future, the memory token and both flags, and is not held during the registration
 * request.
 */
#include "core/device/DeviceStore.h"

#include "core/api/APIClient.h"

namespace pelimo {

DeviceStore::DeviceStore(std::shared_ptr<APIClient> api, std::shared_ptr<TokenStore> store, std::string platform,
                         std::optional<std::string> deviceName, LogSink log)
    : m_api(std::move(api))
    , m_store(std::move(store))
    , m_platform(std::move(platform))
    , m_deviceName(std::move(deviceName))
    , m_log(std::move(log))
{
}

std::optional<std::string> DeviceStore::storedToken() const
{
    // Absent and unavailable both map to nothing here; callers that need the difference use
    // loadToken.
    TokenLoad loaded = loadToken();
    if (!loaded.isFound())
        return std::nullopt;
    return loaded.token();
}

TokenLoad DeviceStore::loadToken() const
{
    {
        std::lock_guard lock(m_mutex);
        // The memory token wins, since after a failed save the store holds an older token or none.
        if (m_memoryToken)
            return TokenLoad::found(*m_memoryToken);
    }
    return m_store->load();
}

std::string DeviceStore::token()
{
    std::unique_lock lock(m_mutex);
    if (m_memoryToken)
        return *m_memoryToken;
    // Read under the lock: a registration clears m_registration only after its token was saved,
    // so this read either finds that token or finds the registration still in flight.
    TokenLoad loaded = m_store->load();
    switch (loaded.kind()) {
    case TokenLoad::Kind::found:
        return loaded.token();
    case TokenLoad::Kind::unavailable:
        throw DeviceStoreError(DeviceStoreError::Kind::tokenUnavailable);
    case TokenLoad::Kind::absent:
        break;
    }
    // Nothing stored: join the registration in flight, or else this caller registers.
    if (m_registration) {
        std::shared_future<std::string> running = *m_registration;
        lock.unlock();
        return running.get();
    }
    return runRegistration(lock);
}

std::string DeviceStore::reregister()
{
    std::unique_lock lock(m_mutex);
    if (m_registration) {
        // The running registration already yields a new token.
        std::shared_future<std::string> running = *m_registration;
        lock.unlock();
        return running.get();
    }
    return runRegistration(lock);
}

std::string DeviceStore::runRegistration(std::unique_lock<std::mutex>& lock)
{
    std::promise<std::string> promise;
    std::shared_future<std::string> outcome = promise.get_future().share();
    m_registration = outcome;
    // Set before the request, so a concurrent reportNameIfNeeded does not send the name a second
    // time.
    m_nameReported = true; // the registration carries the name
    lock.unlock();

    try {
        promise.set_value(registerAndKeep());
    } catch (...) {
        // The error travels through the future: outcome.get() below rethrows it here and in every
        // caller that joined.
        promise.set_exception(std::current_exception());
    }

    lock.lock();
    // Cleared before returning, so the next reregister starts a fresh registration instead of
    // joining a finished one.
    m_registration.reset();
    lock.unlock();
    return outcome.get();
}

std::string DeviceStore::registerAndKeep()
{
    const RegisterDeviceResponse answer = m_api->registerDevice(m_platform, m_deviceName);
    const bool saved = m_store->save(answer.deviceToken);
    bool firstFailure = false;
    {
        std::lock_guard lock(m_mutex);
        if (saved) {
            // A successful save drops any memory token, so later reads go to the store.
            m_memoryToken.reset();
        } else {
            m_memoryToken = answer.deviceToken;
            // Only the first failed save in a run is logged; later failures only refresh the
            // memory token.
            firstFailure = !m_saveFailed;
            m_saveFailed = true;
        }
    }
    if (firstFailure && m_log)
        m_log("the device token could not be saved; it is kept for this run only");
    return answer.deviceToken;
}

void DeviceStore::reportNameIfNeeded()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_nameReported || !m_deviceName || m_deviceName->empty())
            return;
        // Marked before the request, so concurrent callers skip it and a failed request is not
        // retried.
        m_nameReported = true;
    }
    try {
        m_api->updateDeviceName(*m_deviceName);
    } catch (const std::exception&) {
        // Not repeated in this run; the next start reports again.
    }
}

bool DeviceStore::tokenSaveFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_saveFailed;
}

bool DeviceStore::nameReported() const
{
    std::lock_guard lock(m_mutex);
    return m_nameReported;
}

} // namespace pelimo
