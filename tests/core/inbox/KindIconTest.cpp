/*
 * Checks which symbol name and tint `KindIcon` picks for an inbox item, from its message kind,
 * priority and optional reply state. Kind and priority choose the symbol, an answered question
 * switches to a checkmark, and the reply state then overrides the tint: answered gives success and
 * expired gives a faded tint, whatever the priority.
 */
#include "core/inbox/KindIcon.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// An ask with unknown reply state keeps the accent tint, as an open one does. A notice's symbol
// gains a badge only at high priority, while an answered notice keeps its bell but takes the
// success tint.
TEST(KindIcon, SymbolAndTintByKindPriorityAndReplyState)
{
    using KindIcon::Tint;
    struct Case {
        const char* name;
        MessageKind kind;
        Priority priority;
        std::optional<ReplyState> reply;
        const char* symbol;
        Tint tint;
    };
    const Case cases[] = {
        {"open_question", MessageKind::ask, Priority::normal, ReplyState::none, "bubble.left.fill", Tint::accent},
        {"answered_question", MessageKind::ask, Priority::normal, ReplyState::answered, "checkmark.circle.fill", Tint::success},
        {"expired_question", MessageKind::ask, Priority::normal, ReplyState::expired, "bubble.left.fill", Tint::secondaryFaded},
        {"urgent_question_unknown_state", MessageKind::ask, Priority::high, std::nullopt, "bubble.left.fill", Tint::accent},
        {"urgent_notice", MessageKind::notify, Priority::high, std::nullopt, "bell.badge.fill", Tint::accent},
        {"notice", MessageKind::notify, Priority::normal, std::nullopt, "bell.fill", Tint::secondary},
        {"expired_urgent_notice", MessageKind::notify, Priority::high, ReplyState::expired, "bell.badge.fill", Tint::secondaryFaded},
        {"answered_notice", MessageKind::notify, Priority::normal, ReplyState::answered, "bell.fill", Tint::success},
    };
    for (const Case& c : cases) {
        // Only kind, priority and reply state are set; every other field stays default, so they
        // cannot affect the icon.
        InboxItem item;
        item.kind = c.kind;
        item.priority = c.priority;
        item.replyState = c.reply;
        EXPECT_EQ(KindIcon::symbolName(item), c.symbol) << c.name;
        EXPECT_EQ(KindIcon::tint(item), c.tint) << c.name;
    }
}

} // namespace
} // namespace pelimo
