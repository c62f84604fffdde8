#pragma once

// The thread follow-up composer's rules: the kind, the toggles and the typed choices.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

namespace FollowUpKind {

// "ask" when an answer is wanted and the follow-up is not a wrap-up; "notify" otherwise.
std::string chooseKind(bool wantsReply, bool closing);
bool isAsk(bool wantsReply, bool closing);

} // namespace FollowUpKind

namespace FollowUp {

inline constexpr std::size_t maxChoices = 6;
inline constexpr std::string_view tooManyChoicesText = "선택지는 6개까지 넣을 수 있습니다.";

struct Toggles
{
    bool wantsReply = true;
    bool wantsChoices = false;
    bool closing = false;

    friend bool operator==(const Toggles&, const Toggles&) = default;
};

// A change of the wrap-up toggle: on clears the other two, off turns the answer back on.
Toggles setClosing(Toggles toggles, bool closing);

// The pieces between commas, empty ones dropped, each trimmed of spaces and tabs, in order
// (duplicates and pieces left blank by trimming are kept for the check to refuse).
std::vector<std::string> splitChoices(std::string_view text);

// The choices a follow-up carries: nothing unless an ask with choices, else the split text (an
// empty list is a free-text question).
std::optional<std::vector<std::string>> choices(const Toggles& toggles, std::string_view choiceText);

// The refusal of more than maxChoices choices, checked before the message goes out.
std::optional<std::string> checkChoiceCount(const std::optional<std::vector<std::string>>& choices);

bool canSend(bool sending, std::string_view draft);

} // namespace FollowUp

} // namespace pelimo
