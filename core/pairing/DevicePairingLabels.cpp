#include "core/pairing/DevicePairingLabels.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

namespace pelimo::DevicePairingLabels {
namespace {

std::string nameOr(const std::optional<std::string>& name, std::string_view platform)
{
    if (name && !name->empty())
        return *name;
    return std::string(platformLabel(platform));
}

Timestamp after(Timestamp from, std::int64_t seconds)
{
    // The count comes from the network; keep it where the millisecond arithmetic cannot overflow.
    constexpr std::int64_t bound = 1'000'000'000'000; // about 31,000 years
    return from + std::chrono::seconds(std::clamp(seconds, -bound, bound));
}

} // namespace

std::string_view platformLabel(std::string_view platform)
{
    if (platform == "ios")
        return "iPhone 기기";
    // The service knows no Linux: this client reports "macos" from any computer, so a device of
    // that platform may be a Mac or a computer like this one. "컴퓨터" is true of both.
    if (platform == "macos")
        return "컴퓨터";
    if (platform == "android")
        return "Android 기기";
    if (platform == "windows")
        return "Windows 기기";
    return "기기";
}

std::string displayName(const PairedDevice& device) { return nameOr(device.name, device.platform); }

std::string displayName(const DevicePairingState::Joiner& joiner) { return nameOr(joiner.name, joiner.platform); }

Timestamp expiry(const DevicePairingSession& session, Timestamp receivedAt)
{
    return after(receivedAt, session.expiresIn);
}

Timestamp expiry(const DevicePairingState& state, Timestamp receivedAt) { return after(receivedAt, state.expiresIn); }

} // namespace pelimo::DevicePairingLabels
