#pragma once

#include "core/model/InboxItem.h"
#include "core/threads/ThreadCard.h"

#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// A D-Day or to-do prefilled from a received message, waiting for its editor.
struct MessageDraft {
    std::string id;    // a fresh UUID
    std::string title; // the message's title, or its body when it has none
    std::string appId;
    std::string appName;
    std::optional<std::string> appIcon;

    friend bool operator==(const MessageDraft&, const MessageDraft&) = default;
};

// Text and visibility rules of a message card.
namespace CardText {

// What "복사" puts on the clipboard: the root's title (when not empty) and a line feed, then the
// bodies of every turn in order joined by line feeds (a single message: its body). No trailing
// line feed; channel names, times and answers are not copied.
std::string copyText(const ThreadCard& card);

// "대화 N" with the card's bubble count, shown in a thread's header.
std::string conversationCount(const ThreadCard& card);

// The root's title when present and not empty.
std::optional<std::string> titleLine(const InboxItem& root);

// The address the card's "열기 →" button opens: the root's url only when it is an absolute http
// or https address with a host and no white space or control characters. Anything else (another
// scheme such as file: or javascript:, a relative or malformed address) shows no link, so a
// message can never make the card run a local program or open a local file.
std::optional<std::string> openableLink(const InboxItem& root);
bool isOpenableLink(std::string_view address);

// Unread conversations at full strength, read ones faded.
double cardOpacity(const ThreadCard& card);

// A text as a card shows it: direction overrides and control characters taken out (displayText),
// and inside a run of more than `maxRun` visible ASCII characters (a long
// address, a code), a zero-width space after every `maxRun` of them, so that a word wider than the
// card wraps instead of running past its edge. Other text (spaces, Hangul, emoji) is unchanged.
std::string wrappableText(std::string_view text, std::size_t maxRun = 24);

// The longest draft title, in user-perceived characters.
inline constexpr std::size_t draftTitleLimit = 200;

// The draft a card's "디데이로 저장" / "할 일로 저장" hands on, from the card's root message: its title
// is the first line of the message's title (or, when it has none or a blank one, of its body),
// trimmed and cut to draftTitleLimit.
MessageDraft makeDraft(const InboxItem& root, std::string id);

} // namespace CardText

} // namespace pelimo
