/*
 * Builds an inbox item field by field from its arguments. An item given no thread id takes its own
 * message id as its thread.
 */
#include "core/model/InboxItem.h"

namespace pelimo {

// threadId reads this->messageId because the parameter has already been moved from. This works
// only because messageId is declared, and so initialised, before threadId.
InboxItem::InboxItem(std::string messageId, MessageKind kind, std::optional<std::string> title, std::string body,
                     std::optional<std::string> url, std::optional<std::string> image,
                     std::optional<std::string> icon, Priority priority, std::optional<Timestamp> expiresAt,
                     Timestamp createdAt, std::optional<Timestamp> readAt, std::optional<ReplyState> replyState,
                     std::optional<std::vector<std::string>> choices, AppRef application,
                     std::optional<std::string> myReply, std::optional<std::string> threadId,
                     std::optional<Timestamp> replySeenAt)
    : messageId(std::move(messageId))
    , kind(kind)
    , title(std::move(title))
    , body(std::move(body))
    , url(std::move(url))
    , image(std::move(image))
    , icon(std::move(icon))
    , priority(priority)
    , expiresAt(expiresAt)
    , createdAt(createdAt)
    , readAt(readAt)
    , replyState(replyState)
    , choices(std::move(choices))
    , application(std::move(application))
    , myReply(std::move(myReply))
    , threadId(threadId ? std::move(*threadId) : this->messageId)
    , replySeenAt(replySeenAt)
{
}

} // namespace pelimo
