#pragma once

#include "core/model/Json.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The service's error body: {"error": {"code", "message", "prompt", "mode"}}.
struct ErrorEnvelope {
    struct E {
        std::string code;
        std::string message;
        std::optional<std::string> prompt;
        std::optional<std::string> mode;

        static constexpr auto fields()
        {
            return std::tuple{
                coding::field("code", &E::code),
                coding::field("message", &E::message),
                coding::field("prompt", &E::prompt),
                coding::field("mode", &E::mode),
            };
        }
    };
    E error;

    static constexpr auto fields() { return std::tuple{coding::field("error", &ErrorEnvelope::error)}; }
};

// The envelope in an error answer's body, or nothing when the body is not one (empty, not JSON,
// no "error" object, "code" or "message" missing or not text). Never throws.
std::optional<ErrorEnvelope> decodeErrorEnvelope(std::string_view body);

} // namespace pelimo
