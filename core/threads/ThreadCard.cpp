/*
 * Computes what a thread card draws from its turns: its bubble count, its unread state, the
 * question still waiting and the turns that get bubbles. Every member only reads root and turns.
 */
#include "core/threads/ThreadCard.h"

#include <algorithm>

namespace pelimo {

namespace {

bool isAnswered(const InboxItem &item)
{
    return item.replyState == ReplyState::answered;
}

} // namespace

std::size_t ThreadCard::bubbleCount() const
{
    // Example: three turns, one of them answered, give four bubbles.
    return turns.size() + static_cast<std::size_t>(std::count_if(turns.begin(), turns.end(), isAnswered));
}

bool ThreadCard::hasUnread() const
{
    return std::any_of(turns.begin(), turns.end(), [](const InboxItem &turn) { return !turn.readAt; });
}

const InboxItem *ThreadCard::pendingAsk() const
{
    const InboxItem &last = latest();
    if (last.kind == MessageKind::ask && last.replyState == ReplyState::none)
        return &last;
    return nullptr;
}

std::vector<InboxItem> ThreadCard::bubbleTurns() const
{
    std::vector<InboxItem> shown;
    for (const InboxItem &turn : turns) {
        // The match is by messageId, so every turn sharing the root's id is treated as the root.
        if (turn.messageId != root.messageId)
            shown.push_back(turn);
        else if (isAnswered(turn) && turn.myReply && !turn.myReply->empty())
            shown.push_back(turn);
    }
    return shown;
}

bool hasAnsweredChoices(const InboxItem &item)
{
    return item.choices && !item.choices->empty() && isAnswered(item);
}

} // namespace pelimo
