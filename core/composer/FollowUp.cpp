/*
 * Turns the follow-up composer's toggles and typed choice text into a kind, an optional list of
 * choices and a send check. choices relies on isAsk, so the closing toggle, changed through
 * setClosing, decides whether any choices are carried at all.
 */
#include "core/composer/FollowUp.h"

#include "core/composer/ComposerRules.h"
#include "core/text/Whitespace.h"

namespace pelimo {

namespace FollowUpKind {

std::string chooseKind(bool wantsReply, bool closing) { return isAsk(wantsReply, closing) ? "ask" : "notify"; }
bool isAsk(bool wantsReply, bool closing) { return wantsReply && !closing; }

} // namespace FollowUpKind

namespace FollowUp {

Toggles setClosing(Toggles toggles, bool closing)
{
    // Setting the same value returns the toggles untouched, so the answer and choice toggles are
    // only reset on a real change.
    if (toggles.closing == closing)
        return toggles;
    toggles.closing = closing;
    if (closing) {
        toggles.wantsReply = false;
        toggles.wantsChoices = false;
    } else {
        // Only the answer comes back; wantsChoices stays off until turned on again.
        toggles.wantsReply = true;
    }
    return toggles;
}

std::vector<std::string> splitChoices(std::string_view text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // Pieces blank after trimming are kept: "a, ,b" gives ["a", "", "b"], while "a,,b" gives ["a",
    // "b"] and a trailing comma adds nothing.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const std::string_view piece = text.substr(start, end - start);
        if (!piece.empty())
            out.emplace_back(ComposerRules::trimSpaces(piece));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return out;
}

std::optional<std::vector<std::string>> choices(const Toggles& toggles, std::string_view choiceText)
{
    if (!FollowUpKind::isAsk(toggles.wantsReply, toggles.closing) || !toggles.wantsChoices)
        return std::nullopt;
    return splitChoices(choiceText);
}

std::optional<std::string> checkChoiceCount(const std::optional<std::vector<std::string>>& choices)
{
    // No choices (not an ask) always passes; 6 choices pass and 7 are refused.
    if (choices && choices->size() > maxChoices)
        return std::string(tooManyChoicesText);
    return std::nullopt;
}

bool canSend(bool sending, std::string_view draft)
{
    // A draft of only spaces and newlines cannot be sent, and nothing can while a send is running.
    return !sending && !trimWhitespaceAndNewlines(draft).empty();
}

} // namespace FollowUp

} // namespace pelimo
