#pragma once

// The console's failure texts. A failed console call is described by the service's refusal
// (APIError) or, when no usable answer came, by none: then either nothing came at all (no
// connection, time-out) or an answer came that could not be read (not JSON, wrong types, an HTML
// page in place of the answer).

#include "core/api/APIError.h"

#include <optional>
#include <string>

namespace pelimo::ConsoleTexts {

inline constexpr const char* cannotConnect = "서버에 연결할 수 없습니다.";
inline constexpr const char* unreadableAnswer = "서버 응답을 읽지 못했습니다.";
inline constexpr const char* loginRequired = "로그인이 필요합니다.";
inline constexpr const char* sessionExpired = "로그인이 만료되었습니다. 다시 로그인해 주세요.";
inline constexpr const char* quotaExceeded = "오늘 보낼 수 있는 알림을 다 썼습니다. 내일 다시 시도해 주세요.";
inline constexpr const char* noRecipients = "받을 구성원이 없습니다. 구성원이 들어온 뒤에 보내 주세요.";
inline constexpr const char* wrongCredentials = "이메일 또는 비밀번호가 올바르지 않습니다.";
inline constexpr const char* redirected = "서버가 다른 주소로 안내했습니다. 서비스 주소가 맞는지 확인해 주세요.";

// What the operator reads for a failed console call: the codes this app knows in Korean (the
// day's quota, no members to send to, an image too large, ...), an expired session (401), a
// redirect, an answer without an error text of its own by its status; any other refusal as the
// service worded it. Without a refusal: unreadableAnswer when an answer came that could not be
// read, else cannotConnect.
std::string errorText(const std::optional<APIError>& error, bool unreadable = false);

// Log-in: a 401 is the credential text; anything else as errorText.
std::string loginErrorText(const std::optional<APIError>& error, bool unreadable = false);

// Sign-up: weak password and invalid e-mail (400 with those codes), an address already taken
// (409); anything else as errorText, but a 401 as the service worded it (no session is involved).
std::string signupErrorText(const std::optional<APIError>& error, bool unreadable = false);

} // namespace pelimo::ConsoleTexts
