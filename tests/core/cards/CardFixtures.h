/*
 * Test builders for inbox items and thread cards. `seoul` turns a Seoul wall-clock date into a
 * Timestamp. `notice` makes a plain item with one fixed channel application and replyState none.
 * `ask` starts from `notice` and overrides the kind, reply state, choices and own reply. `cardOf`
 * wraps items, given oldest first, into a ThreadCard whose root is the first item, so each test
 * case can be a single expression.
 */
#pragma once

#include "core/model/InboxItem.h"
#include "core/threads/ThreadCard.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace pelimo::testing {

// A wall-clock time in Seoul (UTC+9, no daylight saving).
inline Timestamp seoul(int y, unsigned m, unsigned d, int hour, int minute, int second = 0)
{
    using namespace std::chrono;
    // Example: seoul(2026,12,1,9,0) is midnight UTC of Dec 1 plus hours(0), so 09:00 Seoul is
    // 00:00 UTC. An hour below 9 gives a negative offset that lands on the previous UTC day.
    return Timestamp(sys_days(year{y} / month{m} / day{d}).time_since_epoch()) + hours(hour - 9) + minutes(minute)
        + seconds(second);
}

inline InboxItem notice(std::string id, std::string thread, Timestamp at, std::string body = "본문")
{
    InboxItem it;
    it.messageId = std::move(id);
    it.threadId = std::move(thread);
    it.createdAt = at;
    it.body = std::move(body);
    // Every item gets this same application with no icon; a test that needs another channel
    // overwrites it.
    it.application = {"ch1", "채널", std::nullopt};
    it.replyState = ReplyState::none;
    return it;
}

inline InboxItem ask(std::string id, std::string thread, Timestamp at, std::optional<ReplyState> state,
                     std::optional<std::vector<std::string>> choices = std::nullopt,
                     std::optional<std::string> myReply = std::nullopt)
{
    InboxItem it = notice(std::move(id), std::move(thread), at);
    it.kind = MessageKind::ask;
    // Assigned exactly as given, so an ask can have an absent reply state, whereas notice always
    // sets none.
    it.replyState = state;
    it.choices = std::move(choices);
    it.myReply = std::move(myReply);
    return it;
}

// A card of these turns, given oldest first; the first is the root.
inline ThreadCard cardOf(std::vector<InboxItem> turns)
{
    ThreadCard card;
    // front() on an empty vector is undefined, so at least one turn is required. The root is
    // copied before the vector is moved into turns.
    card.root = turns.front();
    card.turns = std::move(turns);
    return card;
}

} // namespace pelimo::testing
