#pragma once

#include <exception>
#include <string>

namespace pelimo {

class APIError;

// The Korean texts the add-code screens show for a failed request.
namespace FailureText {

// Why a request failed, for a user: the service's message for a service refusal (or a generic
// sentence when it sent none), else what went wrong on the way (no connection, time-out, an
// answer that cannot be read, the keyring refusing the device token).
std::string describe(const std::exception_ptr& error);

// A refused pairing-code redemption, by HTTP status: 404, 410, 409, anything else.
std::string redeemError(const APIError& error);
// A refused subscription: an unknown (404) or expired (410) code, else the service's message.
std::string subscribeError(const APIError& error);

// The device token cannot be read from the keyring.
std::string keyringRefused();
// Any failure without a text of its own.
std::string generic();
// A release request that did not go through.
std::string releaseFailed();

} // namespace FailureText

} // namespace pelimo
