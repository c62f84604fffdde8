/*
 * Maps an inbox item to its kind symbol and tint. tint checks the reply state before kind and
 * priority, so an expired question or an answered one ignores its priority.
 */
#include "core/inbox/KindIcon.h"

namespace pelimo::KindIcon {

std::string symbolName(const InboxItem& item)
{
    if (item.kind == MessageKind::ask)
        return item.replyState == ReplyState::answered ? "checkmark.circle.fill" : "bubble.left.fill";
    return item.priority == Priority::high ? "bell.badge.fill" : "bell.fill";
}

Tint tint(const InboxItem& item)
{
    if (item.replyState == ReplyState::expired)
        return Tint::secondaryFaded;
    if (item.replyState == ReplyState::answered)
        return Tint::success;
    if (item.kind == MessageKind::ask || item.priority == Priority::high)
        return Tint::accent;
    return Tint::secondary;
}

} // namespace pelimo::KindIcon
