#pragma once

// The console's failure texts. A failed console call is described by the service's refusal
// (APIError) or, when no usable answer came (no connection, time-out, unreadable body), by none.

#include "core/api/APIError.h"

#include <optional>
#include <string>

namespace pelimo::ConsoleTexts {

inline constexpr const char* cannotConnect = "서버에 연결할 수 없습니다.";
inline constexpr const char* loginRequired = "로그인이 필요합니다.";
inline constexpr const char* quotaExceeded = "오늘 보낼 수 있는 알림을 다 썼습니다. 내일 다시 시도해 주세요.";
inline constexpr const char* wrongCredentials = "이메일 또는 비밀번호가 올바르지 않습니다.";

// The service's message as it sent it, or cannotConnect without an answer.
std::string errorText(const std::optional<APIError>& error);

// Log-in: a 401 is the credential text; any other refusal its message.
std::string loginErrorText(const std::optional<APIError>& error);

// Sign-up: weak password and invalid e-mail (400 with those codes), an address already taken
// (409); any other refusal its message (a 401 included).
std::string signupErrorText(const std::optional<APIError>& error);

// Sending (now, re-notify, follow-up): "quota_exceeded" has its own text whatever the message.
std::string sendErrorText(const std::optional<APIError>& error);

} // namespace pelimo::ConsoleTexts
