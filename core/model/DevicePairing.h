#pragma once

// Answers of the device-pairing operations: linking this device with another device of the same
// person, and the list of that person's devices.

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelimo {

// A pairing code issued for this device to show; expiresIn is in whole seconds.
struct DevicePairingSession
{
    std::string code{};
    Timestamp expiresAt{};
    std::int64_t expiresIn = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("code", &DevicePairingSession::code),
            coding::field("expiresAt", &DevicePairingSession::expiresAt),
            coding::field("expiresIn", &DevicePairingSession::expiresIn),
        };
    }
};

// The state of a pairing this device started. `status` is compared with "submitted",
// "approved", "rejected", "expired" and "cancelled"; other texts are kept.
struct DevicePairingState
{
    // The device that submitted the code.
    struct Joiner
    {
        std::string platform{};
        std::optional<std::string> name{};

        static constexpr auto fields()
        {
            return std::tuple{
                coding::field("platform", &Joiner::platform),
                coding::field("name", &Joiner::name),
            };
        }
    };

    std::string status{};
    Timestamp expiresAt{};
    std::int64_t expiresIn = 0;
    std::optional<Joiner> joiner{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("status", &DevicePairingState::status),
            coding::field("expiresAt", &DevicePairingState::expiresAt),
            coding::field("expiresIn", &DevicePairingState::expiresIn),
            coding::field("joiner", &DevicePairingState::joiner),
        };
    }
};

// One device of this person's identity; isSelf marks this device.
struct PairedDevice
{
    std::string id{};
    std::string platform{}; // "ios", "macos", "android", "windows"
    std::optional<std::string> name{};
    Timestamp createdAt{};
    bool isSelf = false;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &PairedDevice::id),
            coding::field("platform", &PairedDevice::platform),
            coding::field("name", &PairedDevice::name),
            coding::field("createdAt", &PairedDevice::createdAt),
            coding::field("isSelf", &PairedDevice::isSelf),
        };
    }
};

} // namespace pelimo
