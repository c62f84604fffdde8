#pragma once

#include "core/model/InboxItem.h"
#include "core/model/Json.h"
#include "core/model/Timestamp.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pelimo {

// One conversation of the receiver's feed: the message that opened a thread and every message of
// that thread, the opener included, oldest first (by createdAt, then messageId).
//
// Cards built by groupIntoCards always have at least one turn, all turns share the root's
// threadId and the root is one of them. The members that read the last turn require a non-empty
// `turns`.
struct ThreadCard
{
    InboxItem root;
    std::vector<InboxItem> turns;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("root", &ThreadCard::root),
            coding::field("turns", &ThreadCard::turns),
        };
    }

    // The thread id, which identifies the card.
    const std::string &id() const { return root.threadId; }

    // The newest message of the thread and its time.
    const InboxItem &latest() const { return turns.back(); }
    Timestamp latestAt() const { return turns.back().createdAt; }

    bool isThread() const { return turns.size() > 1; }
    std::size_t turnCount() const { return turns.size(); }
    // The bubbles a thread view draws: every turn, plus the receiver's answer to each answered one.
    std::size_t bubbleCount() const;
    // The conversation was closed with a notice rather than a question.
    bool endsWithNotify() const { return latest().kind == MessageKind::notify; }
    bool hasUnread() const;
    // The question still waiting for this receiver: the last turn when it is an ask whose reply
    // state is known and none. An earlier unanswered ask, or an ask of unknown state, never is.
    const InboxItem *pendingAsk() const;
    // The turns that the thread bubbles draw, in order: every turn but the root, and the root only
    // when it carries a non-empty answer (the card itself shows the root's message).
    std::vector<InboxItem> bubbleTurns() const;
};

// The receiver answered one of the item's offered choices.
bool hasAnsweredChoices(const InboxItem &item);

} // namespace pelimo
