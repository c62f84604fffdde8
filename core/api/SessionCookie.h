#pragma once

#include "core/api/HttpTransport.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelimo {

// The console session travels as this cookie: set by the log-in answer, sent back as
// "Cookie: pel_session=<value>".
inline constexpr std::string_view sessionCookieName = "pel_session";

// A session value that could split or extend the Cookie header.
class InvalidCookieError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// False for values holding CR, LF, ";" or ",", which would end the cookie or the header.
bool isSafeCookieValue(std::string_view value);

// "pel_session=<value>"; throws InvalidCookieError for an unsafe value.
std::string sessionCookieHeader(std::string_view session);

// The value of the first "pel_session" cookie (name compared case-sensitively) that the answer's
// Set-Cookie headers set for requestHost, in header order. A cookie whose Domain attribute does
// not cover requestHost, or whose value is empty or unsafe, is passed over. Never throws.
std::optional<std::string> extractSessionCookie(const HttpResponse& response, std::string_view requestHost);

} // namespace pelimo
