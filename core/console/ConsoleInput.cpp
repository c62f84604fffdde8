/*
 * Implements the sheet checks as pure functions of the current field values. canSignup and
 * signupMessage share the same length rule, hasAtMostGraphemes with minimumPasswordLength - 1, so
 * the button and the message agree.
 */
#include "core/console/ConsoleInput.h"

#include "core/text/Graphemes.h"
#include "core/text/TextLines.h"

namespace pelimo::ConsoleInput {

bool canLogin(const std::string& email, const std::string& password, bool busy)
{
    return !busy && !email.empty() && !password.empty();
}

bool passwordsDisagree(const std::string& password, const std::string& confirm)
{
    return !confirm.empty() && confirm != password;
}

bool canSignup(const std::string& email, const std::string& password, const std::string& confirm, bool busy)
{
    // "Not at most 7" means at least 8, counted by hasAtMostGraphemes rather than by bytes.
    return !busy && !email.empty() && password == confirm
        && !hasAtMostGraphemes(password, minimumPasswordLength - 1);
}

std::optional<std::string> signupMessage(const std::string& password, const std::string& confirm,
                                         const std::optional<std::string>& storeMessage)
{
    // A mismatch is reported ahead of a short password.
    if (passwordsDisagree(password, confirm))
        return std::string(passwordMismatch);
    // While the password is still being typed its length is no problem yet.
    if (!confirm.empty() && hasAtMostGraphemes(password, minimumPasswordLength - 1))
        return std::string(passwordTooShort);
    // The store's text shows only when neither local check applies.
    return storeMessage;
}

std::optional<NewChannel> newChannel(std::string_view name, std::string_view description)
{
    std::string trimmedName(trimHorizontalSpace(name));
    if (trimmedName.empty())
        return std::nullopt;
    std::string trimmedDescription(trimHorizontalSpace(description));
    NewChannel result{std::move(trimmedName), std::nullopt};
    // A description that is blank after trimming becomes none rather than an empty string.
    if (!trimmedDescription.empty())
        result.description = std::move(trimmedDescription);
    return result;
}

} // namespace pelimo::ConsoleInput
