#pragma once

#include "core/device/LogSink.h"
#include "core/identity/TokenStore.h"

#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace pelimo {

class APIClient;

// The token store could not be read, so whether this device has a token is unknown. Nothing is
// registered then: a locked keyring must not cost the device its identity.
class DeviceStoreError : public std::exception {
public:
    enum class Kind { tokenUnavailable };

    explicit DeviceStoreError(Kind kind) : m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override { return "device token store unavailable"; }

    friend bool operator==(const DeviceStoreError& a, const DeviceStoreError& b) { return a.m_kind == b.m_kind; }

private:
    Kind m_kind;
};

// The device's identity with the service: hands out the device token, registering the device
// when it has none, reports the device's display name once a run, and re-registers on request.
//
// Thread-safe and synchronous; calls that register block for the registration request. At most
// one registration is in flight: every caller that needs a token while one runs waits for that
// same registration and receives its token or its error. No lock is held across the request.
//
// A registered token that the token store cannot keep (save fails) is kept in memory for the rest
// of the run, so the device does not register again with every request; tokenSaveFailed() then
// reports it and one warning is logged. A stored token is only ever replaced by a newer one, never
// removed first, so a failed re-registration leaves the device with the token it had.
class DeviceStore {
public:
    // `platform` is sent at registration ("macos" on the wire); `deviceName` with the registration
    // or, when this run does not register, by reportNameIfNeeded().
    DeviceStore(std::shared_ptr<APIClient> api, std::shared_ptr<TokenStore> store, std::string platform,
                std::optional<std::string> deviceName, LogSink log = stderrLogSink("com.pelimo.mac.device"));

    DeviceStore(const DeviceStore&) = delete;
    DeviceStore& operator=(const DeviceStore&) = delete;

    // The token in use, without registering: the one kept in memory after a failed save, else the
    // stored one. Nothing when there is none or the store cannot be read.
    std::optional<std::string> storedToken() const;
    // As storedToken(), telling "none stored" from "store unreadable".
    TokenLoad loadToken() const;

    // The device token; registers the device when none is stored (or joins the registration that
    // runs). Throws DeviceStoreError when the store cannot be read, else the registration's
    // APIError or TransportError.
    std::string token();

    // Sends the display name to the service unless it was sent (or a registration carrying it
    // started) in this run, or there is no name. Never throws; a failure is not retried this run.
    void reportNameIfNeeded();

    // Obtains a new token for a token the service refused: joins the registration that runs, else
    // registers anew. The refused token stays stored until the new one replaces it. Throws the
    // registration's error.
    std::string reregister();

    // Whether a registered token could not be saved, so it lasts only for this run.
    bool tokenSaveFailed() const;
    bool nameReported() const;
    const std::optional<std::string>& deviceName() const { return m_deviceName; }

private:
    // Starts a registration (the lock is held on entry and released inside) and returns its
    // token to this caller.
    std::string runRegistration(std::unique_lock<std::mutex>& lock);
    // The registration request and the save of its token; runs without the lock.
    std::string registerAndKeep();

    const std::shared_ptr<APIClient> m_api;
    const std::shared_ptr<TokenStore> m_store;
    const std::string m_platform;
    const std::optional<std::string> m_deviceName;
    const LogSink m_log;

    mutable std::mutex m_mutex;
    std::optional<std::shared_future<std::string>> m_registration; // the registration in flight
    std::optional<std::string> m_memoryToken; // a registered token the store could not keep
    bool m_saveFailed = false;
    bool m_nameReported = false;
};

} // namespace pelimo
