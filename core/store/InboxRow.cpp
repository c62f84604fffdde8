#include "core/store/InboxRow.h"

#include "core/store/PelDate.h"
#include "core/store/StringsJson.h"

namespace pelimo {

InboxRow InboxRow::fromItem(const InboxItem& item, bool locallyDeleted, bool notified)
{
    InboxRow row;
    row.message_id = item.messageId;
    row.app_id = item.application.id;
    row.app_name = item.application.name;
    row.app_icon = item.application.icon;
    row.kind = enumText(item.kind);
    row.title = item.title;
    row.body = item.body;
    row.url = item.url;
    row.image = item.image;
    row.icon = item.icon;
    row.priority = enumText(item.priority);
    row.choices = encodeStringsJSON(item.choices);
    if (item.replyState)
        row.reply_state = enumText(*item.replyState);
    row.expires_at = PelDate::string(item.expiresAt);
    row.created_at = PelDate::string(item.createdAt);
    row.read_at = PelDate::string(item.readAt);
    row.locally_deleted = locallyDeleted;
    row.notified = notified;
    row.my_reply = item.myReply;
    row.thread_id = item.threadId;
    row.reply_seen_at = PelDate::string(item.replySeenAt);
    return row;
}

InboxItem InboxRow::toItem() const
{
    InboxItem item;
    item.messageId = message_id;
    item.kind = enumFromText<MessageKind>(kind).value_or(MessageKind::notify);
    item.title = title;
    item.body = body;
    item.url = url;
    item.image = image;
    item.icon = icon;
    item.priority = enumFromText<Priority>(priority).value_or(Priority::normal);
    item.expiresAt = PelDate::date(expires_at);
    item.createdAt = PelDate::date(created_at).value_or(Timestamp{});
    item.readAt = PelDate::date(read_at);
    if (reply_state)
        item.replyState = enumFromText<ReplyState>(*reply_state);
    item.choices = decodeStringsJSON(choices);
    item.application = AppRef{app_id, app_name, app_icon};
    item.myReply = my_reply;
    item.threadId = thread_id.value_or(message_id);
    item.replySeenAt = PelDate::date(reply_seen_at);
    return item;
}

} // namespace pelimo
