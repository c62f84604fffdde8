/*
 * Trims, checks and stores the user's external identifier. The default lives in a key-value store
 * and is read back trimmed, so a stored blank counts as none.
 */
#include "core/codes/ExternalID.h"

#include "core/settings/KeyValueStore.h"
#include "core/text/Graphemes.h"
#include "core/text/Whitespace.h"

namespace pelimo::ExternalID {

std::string trimmed(std::string_view typed)
{
    return std::string(trimWhitespaceAndNewlines(typed));
}

Check check(std::string_view typed)
{
    const std::string_view t = trimWhitespaceAndNewlines(typed);
    if (t.empty())
        return Check::empty;
    // The limit counts grapheme clusters, not bytes, so 128 multi-byte characters still pass.
    if (!hasAtMostGraphemes(t, maxCharacters))
        return Check::tooLong;
    return Check::ok;
}

std::string checkMessage(Check check)
{
    switch (check) {
    case Check::ok:
        return {};
    case Check::empty:
        return "아이디를 입력하세요.";
    case Check::tooLong:
        return "아이디는 128자 이하로 입력하세요.";
    }
    // Reached only for a value outside the enumerators, which the switch does not cover.
    return {};
}

std::optional<std::string> savedDefault(const KeyValueStore& defaults)
{
    const std::optional<std::string> stored = defaults.string(defaultKey);
    if (!stored)
        return std::nullopt;
    std::string t = trimmed(*stored);
    if (t.empty())
        return std::nullopt;
    return t;
}

void saveDefault(KeyValueStore& defaults, std::string_view id)
{
    defaults.setString(defaultKey, trimmed(id));
}

} // namespace pelimo::ExternalID
