#pragma once

#include "core/model/InboxItem.h"
#include "core/model/Json.h"

#include <optional>
#include <string>

namespace pelimo {

// One row of "inbox_items": a received message as stored. Dates are PelDate texts, the answer
// options JSON text (encodeStringsJSON), kind, priority and reply state their raw texts.
struct InboxRow {
    static constexpr const char* tableName = "inbox_items";

    std::string message_id;
    std::string app_id;
    std::string app_name;
    std::optional<std::string> app_icon;
    std::string kind;
    std::optional<std::string> title;
    std::string body; // empty once the message is deleted on this device
    std::optional<std::string> url;
    std::optional<std::string> image;
    std::optional<std::string> icon;
    std::string priority;
    std::optional<std::string> choices;
    std::optional<std::string> reply_state;
    std::optional<std::string> expires_at;
    std::string created_at;
    std::optional<std::string> read_at; // absent while unread
    bool locally_deleted = false;
    bool notified = false; // kept through updates; nothing sets it yet
    std::optional<std::string> my_reply;
    std::optional<std::string> thread_id; // absent in rows stored before threads existed
    std::optional<std::string> reply_seen_at;

    // The row for a service item.
    static InboxRow fromItem(const InboxItem& item, bool locallyDeleted, bool notified);

    // The item back. Never fails: unreadable stored values turn into fixed ones (creation time
    // 1970-01-01T00:00:00Z, notify, normal priority, no reply state, no options, the thread of
    // the message itself).
    InboxItem toItem() const;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("message_id", &InboxRow::message_id),
            coding::field("app_id", &InboxRow::app_id),
            coding::field("app_name", &InboxRow::app_name),
            coding::field("app_icon", &InboxRow::app_icon),
            coding::field("kind", &InboxRow::kind),
            coding::field("title", &InboxRow::title),
            coding::field("body", &InboxRow::body),
            coding::field("url", &InboxRow::url),
            coding::field("image", &InboxRow::image),
            coding::field("icon", &InboxRow::icon),
            coding::field("priority", &InboxRow::priority),
            coding::field("choices", &InboxRow::choices),
            coding::field("reply_state", &InboxRow::reply_state),
            coding::field("expires_at", &InboxRow::expires_at),
            coding::field("created_at", &InboxRow::created_at),
            coding::field("read_at", &InboxRow::read_at),
            coding::field("locally_deleted", &InboxRow::locally_deleted),
            coding::field("notified", &InboxRow::notified),
            coding::field("my_reply", &InboxRow::my_reply),
            coding::field("thread_id", &InboxRow::thread_id),
            coding::field("reply_seen_at", &InboxRow::reply_seen_at),
        };
    }
};

} // namespace pelimo
