#pragma once

// How the pairing screens name a device and measure a code's remaining life. The records
// themselves (PairedDevice, DevicePairingSession, DevicePairingState) are the service's answers
// in core/model.

#include "core/model/DevicePairing.h"
#include "core/model/Timestamp.h"

#include <string>
#include <string_view>

namespace pelimo::DevicePairingLabels {

// The generic Korean name of a device of that platform; exact, case-sensitive match ("iOS" and
// " ios" are unknown platforms and get "기기"). "macos" is "컴퓨터", never a Mac: it is also what
// this client reports from Linux.
std::string_view platformLabel(std::string_view platform);

// The reported name when present and not empty (blanks count as a name), else the platform label.
std::string displayName(const PairedDevice& device);
std::string displayName(const DevicePairingState::Joiner& joiner);

// `receivedAt` plus expiresIn seconds: the code's expiry on this device's clock, measured from the
// moment the answer arrived (the service's expiresAt is not used, so clock skew does not matter).
Timestamp expiry(const DevicePairingSession& session, Timestamp receivedAt);
Timestamp expiry(const DevicePairingState& state, Timestamp receivedAt);

} // namespace pelimo::DevicePairingLabels
