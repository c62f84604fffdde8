#pragma once

#include "core/threads/ThreadCard.h"

#include <cstddef>
#include <vector>

namespace pelimo::ThreadGrouping {

// Groups items by threadId into cards, newest conversation first (compareCards). Within a card
// the turns are sorted by createdAt, then messageId; the root is the turn whose messageId is the
// thread id, else the earliest turn. Nothing is dropped or merged: two items with one messageId
// are two turns. O(n log n).
std::vector<ThreadCard> groupIntoCards(const std::vector<InboxItem> &items);

// Whether card a goes before card b in the feed: the later newest turn first; on equal times the
// greater thread id first; false for two cards of the same thread at the same time.
bool compareCards(const ThreadCard &a, const ThreadCard &b);

struct CollapsedTurns
{
    std::size_t hidden = 0;        // earlier turns not shown
    std::vector<InboxItem> shown;  // the turns to show, in order
};

// A collapsed thread shows its last 3 turns; an expanded one, or one of at most 3 turns, all.
inline constexpr std::size_t collapsedTurnCount = 3;
CollapsedTurns collapseTurns(const std::vector<InboxItem> &turns, bool expanded);

} // namespace pelimo::ThreadGrouping
