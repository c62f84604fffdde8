/*
 * Builds feed cards in three steps: group items by threadId in order of first appearance, sort
 * each group and pick its root, then order the cards with compareCards. collapseTurns separately
 * cuts a thread's turns down to the last few.
 */
#include "core/threads/ThreadGrouping.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace pelimo::ThreadGrouping {

std::vector<ThreadCard> groupIntoCards(const std::vector<InboxItem> &items)
{
    // Threads in order of first appearance, each with its items in input order.
    std::vector<std::vector<const InboxItem *>> threads;
    // The keys view the threadId strings inside `items`, which stays unchanged for the whole call.
    std::unordered_map<std::string_view, std::size_t> threadIndex;
    for (const InboxItem &item : items) {
        // The index offered is the position of the next group, and it is kept only when the thread
        // is new.
        auto [it, added] = threadIndex.try_emplace(item.threadId, threads.size());
        if (added)
            threads.emplace_back();
        threads[it->second].push_back(&item);
    }

    std::vector<ThreadCard> cards;
    cards.reserve(threads.size());
    for (std::vector<const InboxItem *> &thread : threads) {
        std::stable_sort(thread.begin(), thread.end(), [](const InboxItem *a, const InboxItem *b) {
            if (a->createdAt != b->createdAt)
                return a->createdAt < b->createdAt;
            return a->messageId < b->messageId; // byte order of UTF-8 is code-point order
        });
        const std::string &threadId = thread.front()->threadId;
        const auto opener = std::find_if(thread.begin(), thread.end(),
                                         [&](const InboxItem *turn) { return turn->messageId == threadId; });
        ThreadCard card;
        // When no turn's messageId equals the thread id, the earliest turn after sorting becomes
        // the root.
        card.root = **(opener != thread.end() ? opener : thread.begin());
        card.turns.reserve(thread.size());
        for (const InboxItem *turn : thread)
            card.turns.push_back(*turn);
        cards.push_back(std::move(card));
    }
    std::stable_sort(cards.begin(), cards.end(), compareCards);
    return cards;
}

bool compareCards(const ThreadCard &a, const ThreadCard &b)
{
    // Equal times fall back to the thread id, so cards of different threads keep a fixed order.
    if (a.latestAt() == b.latestAt())
        return a.id() > b.id();
    return a.latestAt() > b.latestAt();
}

CollapsedTurns collapseTurns(const std::vector<InboxItem> &turns, bool expanded)
{
    if (expanded || turns.size() <= collapsedTurnCount)
        return {0, turns};
    // Example: five turns give hidden 2 and the last three shown.
    const std::size_t hidden = turns.size() - collapsedTurnCount;
    return {hidden, std::vector<InboxItem>(turns.begin() + static_cast<std::ptrdiff_t>(hidden), turns.end())};
}

} // namespace pelimo::ThreadGrouping
