/*
 * Checks ThreadRefresh::checkTurnsChanged, which decides whether a freshly fetched list of console
 * thread turns should replace the one shown. It should replace only when the fetch is non-empty
 * and differs from the current list, whether in length, in a turn's message id or in a field
 * inside a reply such as seenAt.
 */
#include "core/threads/ThreadRefresh.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Every turn is an "ask" with the same body, so cases differ only in message id and in the
// optional reply.
ConsoleThreadTurn turn(std::string id, std::optional<ConsoleThreadReply> reply = std::nullopt)
{
    ConsoleThreadTurn t;
    t.messageId = std::move(id);
    t.kind = "ask";
    t.body = "질문";
    t.reply = std::move(reply);
    return t;
}

TEST(ThreadRefresh, ReplacesOnlyWithANonEmptyChangedList)
{
    const ConsoleThreadReply answer{"네", std::nullopt, Timestamp(std::chrono::milliseconds(1000)), std::nullopt};
    ConsoleThreadReply seen = answer;
    // Only seenAt differs between answer and seen, so the "a reply was seen" case shows the
    // comparison looks inside replies, not just at message ids.
    seen.seenAt = Timestamp(std::chrono::milliseconds(2000));
    const std::vector<ConsoleThreadTurn> three = {turn("a"), turn("b", answer), turn("c")};
    const std::vector<ConsoleThreadTurn> threeSeen = {turn("a"), turn("b", seen), turn("c")};

    struct Case {
        const char *name;
        std::vector<ConsoleThreadTurn> current;
        std::vector<ConsoleThreadTurn> fetched;
        bool replace;
    };
    // An empty fetch never replaces, even over three current turns; a same-length fetch with a
    // different id does.
    const Case cases[] = {
        {"both empty", {}, {}, false},
        {"empty answer never blanks the thread", three, {}, false},
        {"first turns arrive", {}, {turn("a")}, true},
        {"a turn was added", {turn("a")}, {turn("a"), turn("b")}, true},
        {"unchanged", three, three, false},
        {"a reply was seen", three, threeSeen, true},
        {"same count, other turn", {turn("a")}, {turn("z")}, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThreadRefresh::checkTurnsChanged(c.current, c.fetched), c.replace) << c.name;
}

} // namespace
} // namespace pelimo
