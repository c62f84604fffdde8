#pragma once

// What the console's sheets check before they ask the account store: the log-in and sign-up
// fields (sent exactly as typed, never trimmed) and the new channel's name and description.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo::ConsoleInput {

inline constexpr std::size_t minimumPasswordLength = 8;
inline constexpr const char* passwordMismatch = "비밀번호가 일치하지 않습니다.";
inline constexpr const char* passwordTooShort = "비밀번호는 8자 이상이어야 합니다.";

// The log-in may be sent: both fields filled and no log-in running.
bool canLogin(const std::string& email, const std::string& password, bool busy);

// The sign-up's passwords disagree: a confirmation was typed and differs from the password.
bool passwordsDisagree(const std::string& password, const std::string& confirm);
// The sign-up may be sent: an e-mail address, a password of 8 or more characters, a matching
// confirmation, and no sign-up running.
bool canSignup(const std::string& email, const std::string& password, const std::string& confirm, bool busy);
// The one message line of the sign-up sheet, about the input as it is now: the mismatch; else,
// once the confirmation is typed, a password that is too short; else the store's text (which the
// sheet passes only while the input is the one that was sent); else none.
std::optional<std::string> signupMessage(const std::string& password, const std::string& confirm,
                                         const std::optional<std::string>& storeMessage);

// The channel-creation input as the store receives it; none when the trimmed name is empty.
struct NewChannel {
    std::string name;
    std::optional<std::string> description; // none when empty after trimming

    friend bool operator==(const NewChannel&, const NewChannel&) = default;
};
std::optional<NewChannel> newChannel(std::string_view name, std::string_view description);

} // namespace pelimo::ConsoleInput
