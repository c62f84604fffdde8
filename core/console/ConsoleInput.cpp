#include "core/console/ConsoleInput.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <memory>

namespace pelimo::ConsoleInput {

namespace {

// Calls `boundary` with the byte offset of each grapheme end, until it returns false.
template <class F>
void forEachGraphemeEnd(std::string_view text, F boundary)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it)
        return;
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    if (U_FAILURE(status))
        return;
    it->setText(&ut, status);
    if (U_SUCCESS(status)) {
        it->first();
        for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next()) {
            if (!boundary(static_cast<std::size_t>(end)))
                break;
        }
    }
    utext_close(&ut);
}

bool isSpaceOrTab(UChar32 c)
{
    return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR;
}

} // namespace

std::size_t graphemeCount(std::string_view text, std::optional<std::size_t> limit)
{
    std::size_t count = 0;
    forEachGraphemeEnd(text, [&](std::size_t) {
        ++count;
        return !limit || count < *limit;
    });
    return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count)
{
    if (count == 0)
        return {};
    std::size_t taken = 0;
    std::size_t endByte = text.size();
    forEachGraphemeEnd(text, [&](std::size_t end) {
        ++taken;
        if (taken == count) {
            endByte = end;
            return false;
        }
        return true;
    });
    return std::string(text.substr(0, endByte));
}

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
    return !busy && !email.empty() && password == confirm
        && graphemeCount(password, minimumPasswordLength) >= minimumPasswordLength;
}

std::optional<std::string> signupMessage(const std::string& password, const std::string& confirm,
                                         const std::optional<std::string>& storeMessage)
{
    if (passwordsDisagree(password, confirm))
        return std::string(passwordMismatch);
    return storeMessage;
}

std::string trimSpacesAndTabs(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        UChar32 c = 0;
        int32_t next = static_cast<int32_t>(start);
        U8_NEXT(text.data(), next, static_cast<int32_t>(text.size()), c);
        if (c < 0 || !isSpaceOrTab(c))
            break;
        start = static_cast<std::size_t>(next);
    }
    std::size_t end = text.size();
    while (end > start) {
        UChar32 c = 0;
        int32_t previous = static_cast<int32_t>(end);
        U8_PREV(text.data(), static_cast<int32_t>(start), previous, c);
        if (c < 0 || !isSpaceOrTab(c))
            break;
        end = static_cast<std::size_t>(previous);
    }
    return std::string(text.substr(start, end - start));
}

std::optional<NewChannel> newChannel(std::string_view name, std::string_view description)
{
    std::string trimmedName = trimSpacesAndTabs(name);
    if (trimmedName.empty())
        return std::nullopt;
    std::string trimmedDescription = trimSpacesAndTabs(description);
    NewChannel result{std::move(trimmedName), std::nullopt};
    if (!trimmedDescription.empty())
        result.description = std::move(trimmedDescription);
    return result;
}

} // namespace pelimo::ConsoleInput
