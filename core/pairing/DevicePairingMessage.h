#pragma once

#include <exception>
#include <string>

namespace pelimo::DevicePairingMessage {

// The one sentence every pairing screen shows for a failed pairing, listing or unlinking request:
// chosen by the service's error code alone; any failure that is not a service answer (no
// connection, time-out, cancellation) reads as a network problem.
std::string text(const std::exception_ptr& error);

} // namespace pelimo::DevicePairingMessage
