#pragma once

#include "core/model/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// What the receiver is expected to do with a message.
enum class MessageKind { notify, ask };
// How urgent a message is; high is posted as a time-sensitive notification.
enum class Priority { normal, high };
// Where this receiver stands with an ask message.
enum class ReplyState { none, answered, expired };

template<>
struct coding::EnumCases<MessageKind>
{
    static constexpr std::string_view name = "MessageKind";
    static constexpr std::array cases = {std::pair{MessageKind::notify, std::string_view("notify")},
                                         std::pair{MessageKind::ask, std::string_view("ask")}};
};

template<>
struct coding::EnumCases<Priority>
{
    static constexpr std::string_view name = "Priority";
    static constexpr std::array cases = {std::pair{Priority::normal, std::string_view("normal")},
                                         std::pair{Priority::high, std::string_view("high")}};
};

template<>
struct coding::EnumCases<ReplyState>
{
    static constexpr std::string_view name = "ReplyState";
    static constexpr std::array cases = {std::pair{ReplyState::none, std::string_view("none")},
                                         std::pair{ReplyState::answered, std::string_view("answered")},
                                         std::pair{ReplyState::expired, std::string_view("expired")}};
};

// The short reference to a channel that the service embeds in other records.
struct AppRef
{
    std::string id{};
    std::string name{};
    std::optional<std::string> icon{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &AppRef::id),
            coding::field("name", &AppRef::name),
            coding::field("icon", &AppRef::icon),
        };
    }
};

// One message that a channel sent to this receiver, with this receiver's state of it.
// Every item has a thread: one that comes without "thread_id" (missing or null) starts its own,
// so its threadId is its messageId. A present empty thread id stays empty.
struct InboxItem
{
    std::string messageId{};
    MessageKind kind = MessageKind::notify;
    std::optional<std::string> title{};
    std::string body{};
    std::optional<std::string> url{};
    std::optional<std::string> image{};
    std::optional<std::string> icon{};
    Priority priority = Priority::normal;
    std::optional<Timestamp> expiresAt{};
    Timestamp createdAt{};
    std::optional<Timestamp> readAt{};
    std::optional<ReplyState> replyState{};
    std::optional<std::vector<std::string>> choices{};
    AppRef application{};
    std::optional<std::string> myReply{};
    std::string threadId{};
    std::optional<Timestamp> replySeenAt{};

    InboxItem() = default;
    InboxItem(std::string messageId, MessageKind kind, std::optional<std::string> title, std::string body,
              std::optional<std::string> url, std::optional<std::string> image, std::optional<std::string> icon,
              Priority priority, std::optional<Timestamp> expiresAt, Timestamp createdAt,
              std::optional<Timestamp> readAt, std::optional<ReplyState> replyState,
              std::optional<std::vector<std::string>> choices, AppRef application, std::optional<std::string> myReply,
              std::optional<std::string> threadId, std::optional<Timestamp> replySeenAt);

    const std::string &id() const { return messageId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &InboxItem::messageId),
            coding::field("kind", &InboxItem::kind),
            coding::field("title", &InboxItem::title),
            coding::field("body", &InboxItem::body),
            coding::field("url", &InboxItem::url),
            coding::field("image", &InboxItem::image),
            coding::field("icon", &InboxItem::icon),
            coding::field("priority", &InboxItem::priority),
            coding::field("expiresAt", &InboxItem::expiresAt),
            coding::field("createdAt", &InboxItem::createdAt),
            coding::field("readAt", &InboxItem::readAt),
            coding::field("replyState", &InboxItem::replyState),
            coding::field("choices", &InboxItem::choices),
            coding::field("application", &InboxItem::application),
            coding::field("myReply", &InboxItem::myReply),
            coding::field("threadId", &InboxItem::threadId).orElse(&InboxItem::messageId),
            coding::field("replySeenAt", &InboxItem::replySeenAt),
        };
    }
};

// One page of the inbox fetch. The cursors are opaque: they only go back to the service.
struct InboxPage
{
    std::vector<InboxItem> messages{};
    std::optional<std::string> nextCursor{};
    std::optional<std::string> syncCursor{};
    std::optional<std::int64_t> retentionDays{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messages", &InboxPage::messages),
            coding::field("nextCursor", &InboxPage::nextCursor),
            coding::field("syncCursor", &InboxPage::syncCursor),
            coding::field("retentionDays", &InboxPage::retentionDays),
        };
    }
};

} // namespace pelimo
