/*
 * Builds APIError values, fixing summary_ once at construction so what() returns a pointer that
 * stays valid for the exception's lifetime.
 */
#include "core/api/APIError.h"

namespace pelimo {

// summary_ reads status_ and code_, which are set first because members initialize in declaration
// order.
APIError::APIError(std::int64_t status, std::string code, std::string message,
                   std::optional<std::string> prompt, std::optional<std::string> mode)
    : status_(status)
    , code_(std::move(code))
    , message_(std::move(message))
    , prompt_(std::move(prompt))
    , mode_(std::move(mode))
    , summary_("API error " + std::to_string(status_) + " " + code_)
{
}

APIError APIError::fromStatus(std::int64_t status)
{
    const std::string number = std::to_string(status);
    return APIError(status, "http_" + number, "HTTP " + number);
}

} // namespace pelimo
