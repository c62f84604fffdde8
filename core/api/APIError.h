#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

namespace pelimo {

// The service answered, but not with success (a status outside 200-299), or a console log-in
// answer set no session cookie. Every other failure of an API call (no connection, a body that
// cannot be encoded, a success answer that cannot be decoded) is a different exception, so
// callers can tell a refusal from not getting a usable answer at all.
class APIError : public std::exception {
public:
    APIError(std::int64_t status, std::string code, std::string message,
             std::optional<std::string> prompt = std::nullopt,
             std::optional<std::string> mode = std::nullopt);

    // The fallback when the answer carries no readable error envelope: "http_502", "HTTP 502".
    static APIError fromStatus(std::int64_t status);

    std::int64_t status() const noexcept { return status_; }
    const std::string& code() const noexcept { return code_; }
    const std::string& message() const noexcept { return message_; }
    const std::optional<std::string>& prompt() const noexcept { return prompt_; }
    const std::optional<std::string>& mode() const noexcept { return mode_; }

    // "<status> <code>", for logs; the service's message is not repeated here.
    const char* what() const noexcept override { return summary_.c_str(); }

    friend bool operator==(const APIError& a, const APIError& b)
    {
        return a.status_ == b.status_ && a.code_ == b.code_ && a.message_ == b.message_
            && a.prompt_ == b.prompt_ && a.mode_ == b.mode_;
    }

private:
    std::int64_t status_;
    std::string code_;
    std::string message_;
    std::optional<std::string> prompt_;
    std::optional<std::string> mode_;
    std::string summary_;
};

} // namespace pelimo
