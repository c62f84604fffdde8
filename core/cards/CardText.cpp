/*
 * Builds the texts and display values of a message card from a ThreadCard and its root InboxItem:
 * clipboard text, thread header count, title and link lines, opacity, editor drafts and
 * wrap-friendly body text. Each function reads only its arguments, so they can be called in any
 * order on every redraw.
 */
#include "core/cards/CardText.h"

#include "core/calendar/Localized.h"
#include "core/text/AsciiCase.h"
#include "core/text/DisplayText.h"
#include "core/text/TextLines.h"
#include "core/text/Whitespace.h"

#include <algorithm>

namespace pelimo::CardText {

std::string copyText(const ThreadCard& card)
{
    std::string bodies;
    if (card.isThread()) {
        for (std::size_t i = 0; i < card.turns.size(); ++i) {
            if (i > 0)
                bodies += '\n';
            bodies += card.turns[i].body;
        }
    } else {
        // A single message copies only its newest turn's body.
        bodies = card.latest().body;
    }
    if (const auto title = titleLine(card.root))
        return *title + '\n' + bodies;
    return bodies;
}

std::string conversationCount(const ThreadCard& card)
{
    return localizedFormat("대화 %lld", static_cast<long long>(card.bubbleCount()));
}

std::optional<std::string> titleLine(const InboxItem& root)
{
    if (root.title && !root.title->empty())
        return root.title;
    return std::nullopt;
}

bool isOpenableLink(std::string_view address)
{
    if (std::any_of(address.begin(), address.end(),
                    [](unsigned char c) { return c <= 0x20 || c == 0x7f; }))
        return false;
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view scheme = address.substr(0, colon);
    if (!equalsIgnoringAsciiCase(scheme, "http") && !equalsIgnoringAsciiCase(scheme, "https"))
        return false;
    const std::string_view rest = address.substr(colon + 1);
    if (rest.substr(0, 2) != "//")
        return false;
    const std::string_view authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
    const std::size_t at = authority.rfind('@');
    const std::string_view hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    if (hostPort.empty())
        return false;
    if (hostPort.front() == '[') // an IPv6 literal
        return hostPort.find(']') > 1 && hostPort.find(']') != std::string_view::npos;
    return !hostPort.substr(0, hostPort.find(':')).empty();
}

std::optional<std::string> openableLink(const InboxItem& root)
{
    if (root.url && isOpenableLink(*root.url))
        return root.url;
    return std::nullopt;
}

double cardOpacity(const ThreadCard& card)
{
    return card.hasUnread() ? 1.0 : 0.72;
}

MessageDraft makeDraft(const InboxItem& root, std::string id)
{
    // The title is one line in every list: the first line of the title (or, without one, of the
    // body), cut to the longest title a backup keeps.
    const std::string& source = root.title && !trimWhitespaceAndNewlines(*root.title).empty() ? *root.title : root.body;
    // Trimming before firstLine skips leading blank lines; trimming after removes the spaces left
    // around that line.
    std::string title = prefixGraphemes(trimWhitespaceAndNewlines(firstLine(trimWhitespaceAndNewlines(source))),
                                        draftTitleLimit);
    return MessageDraft{std::move(id), std::move(title), root.application.id, root.application.name,
                        root.application.icon};
}

std::string wrappableText(std::string_view text, std::size_t maxRun)
{
    static constexpr std::string_view zeroWidthSpace = "\xE2\x80\x8B";
    const std::string cleaned = displayText(text);
    std::string shown;
    shown.reserve(cleaned.size());
    std::size_t run = 0;
    for (const char c : cleaned) {
        const auto byte = static_cast<unsigned char>(c);
        const bool visibleAscii = byte > 0x20 && byte < 0x7F;
        // With maxRun 24, a run of 30 letters gets the zero-width space before its 25th letter and
        // counting starts again; maxRun 0 never inserts one.
        if (visibleAscii && run == maxRun && maxRun > 0) {
            shown += zeroWidthSpace;
            run = 0;
        }
        shown += c;
        // Any other byte, including each byte of a multi-byte UTF-8 character, ends the run.
        run = visibleAscii ? run + 1 : 0;
    }
    return shown;
}

} // namespace pelimo::CardText
