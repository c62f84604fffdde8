#include "core/console/ConsoleTexts.h"

#include "core/console/ConsoleInput.h"

namespace pelimo::ConsoleTexts {

std::string errorText(const std::optional<APIError>& error)
{
    return error ? error->message() : std::string(cannotConnect);
}

std::string loginErrorText(const std::optional<APIError>& error)
{
    if (error && error->status() == 401)
        return wrongCredentials;
    return errorText(error);
}

std::string signupErrorText(const std::optional<APIError>& error)
{
    if (!error)
        return cannotConnect;
    if (error->status() == 400 && error->code() == "weak_password")
        return ConsoleInput::passwordTooShort;
    if (error->status() == 400 && error->code() == "invalid_email")
        return "올바른 이메일 주소를 입력해 주세요.";
    if (error->status() == 409)
        return "이미 가입된 이메일입니다.";
    return error->message();
}

std::string sendErrorText(const std::optional<APIError>& error)
{
    if (error && error->code() == "quota_exceeded")
        return quotaExceeded;
    return errorText(error);
}

} // namespace pelimo::ConsoleTexts
