/*
 * Maps an API error, or its absence, to the line shown to the operator. refusalText checks, in
 * order, known codes, any 3xx status, an error with no text of its own, and finally the service's
 * own message. Log-in and sign-up put their own cases ahead of this chain.
 */
#include "core/console/ConsoleTexts.h"

#include "core/console/ConsoleInput.h"
#include <string_view>

namespace pelimo::ConsoleTexts {

namespace {

// The service's codes whose meaning this app knows, in the operator's words.
std::optional<std::string> knownCodeText(std::string_view code)
{
    struct Known {
        std::string_view code;
        const char* text;
    };
    // Searched in order, first match wins; an unknown code falls through to the status checks.
    static constexpr Known known[] = {
        {"quota_exceeded", quotaExceeded},
        {"no_recipients", noRecipients},
        {"image_too_large", "이미지는 2MB 이하만 올릴 수 있습니다."},
        {"unsupported_media_type", "JPEG 이미지만 올릴 수 있습니다."},
        {"invalid_target", "받는 사람 중에 이 채널의 구성원이 아닌 분이 있습니다."},
    };
    for (const Known& each : known) {
        if (each.code == code)
            return std::string(each.text);
    }
    return std::nullopt;
}

// An answer that carried no error text of its own ("http_<status>", from the status alone).
bool hasNoServiceText(const APIError& error)
{
    // For example, code "http_502" with status 502 gives the generic line naming HTTP 502.
    return error.code() == "http_" + std::to_string(error.status());
}

std::string refusalText(const APIError& error)
{
    if (auto known = knownCodeText(error.code()))
        return *known;
    if (error.status() >= 300 && error.status() <= 399)
        return redirected;
    if (hasNoServiceText(error))
        return "서버가 요청을 처리하지 못했습니다 (HTTP " + std::to_string(error.status()) + ").";
    return error.message();
}

} // namespace

std::string errorText(const std::optional<APIError>& error, bool unreadable)
{
    // With no error, `unreadable` tells an answer that could not be read from no answer at all.
    if (!error)
        return unreadable ? unreadableAnswer : cannotConnect;
    // 401 is checked before the codes, so an expired session wins even over a known code.
    if (error->status() == 401)
        return sessionExpired;
    return refusalText(*error);
}

std::string loginErrorText(const std::optional<APIError>& error, bool unreadable)
{
    // At log-in a 401 means wrong credentials, not an expired session.
    if (error && error->status() == 401)
        return wrongCredentials;
    return errorText(error, unreadable);
}

std::string signupErrorText(const std::optional<APIError>& error, bool unreadable)
{
    if (!error)
        return errorText(error, unreadable);
    if (error->status() == 400 && error->code() == "weak_password")
        return ConsoleInput::passwordTooShort;
    if (error->status() == 400 && error->code() == "invalid_email")
        return "올바른 이메일 주소를 입력해 주세요.";
    if (error->status() == 409)
        return "이미 가입된 이메일입니다.";
    // Sign-up goes straight to refusalText, so a 401 there is not reported as an expired session.
    return refusalText(*error);
}

} // namespace pelimo::ConsoleTexts
