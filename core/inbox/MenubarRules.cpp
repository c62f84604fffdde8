/*
 * Works out the tray bell and the menu rows from counts and lists the caller passes in; nothing is
 * kept between calls.
 */
#include "core/inbox/MenubarRules.h"

#include "core/calendar/Localized.h"

namespace pelimo {

MenubarBellLabel MenubarBellLabel::make(std::int64_t unreadTotal, std::int64_t operatorUnseenTotal,
                                        int ddayTodayCount, long long todoOverdueCount)
{
    // Only the sum is tested, so 0 unread with 2 unseen replies still badges. Attention needs at
    // least one D-Day today or one overdue to-do.
    return {unreadTotal + operatorUnseenTotal > 0, ddayTodayCount >= 1 || todoOverdueCount > 0};
}

std::string MenubarBellLabel::symbolName() const
{
    return unread ? "bell.badge.fill" : "bell.fill";
}

namespace MenubarRules {

std::int64_t headerTotal(std::int64_t unreadTotal, std::int64_t operatorUnseenTotal)
{
    return unreadTotal + operatorUnseenTotal;
}

std::vector<InboxItem> unreadRows(const std::vector<InboxItem>& recentInbox)
{
    std::vector<InboxItem> rows;
    for (const InboxItem& item : recentInbox) {
        // The limit is checked before each item, so the scan stops at five rows and never reads
        // further.
        if (rows.size() == unreadRowLimit)
            break;
        if (!item.readAt)
            rows.push_back(item);
    }
    return rows;
}

const std::string& messageRowTitle(const InboxItem& item)
{
    return item.title ? *item.title : item.body;
}

std::optional<std::string> todoRowText(long long dueToday, long long overdue)
{
    // The row is dropped only when both counts are empty. For example, dueToday 0 with overdue 2
    // still gives "오늘 0 · 임박 2".
    if (dueToday <= 0 && overdue < 1)
        return std::nullopt;
    if (overdue == 0)
        return localizedFormat("오늘 %lld", dueToday);
    return localizedFormat("오늘 %lld · 임박 %lld", dueToday, overdue);
}

std::optional<std::string> operatorRowText(std::int64_t operatorUnseenTotal)
{
    if (operatorUnseenTotal < 1)
        return std::nullopt;
    return localizedFormat("내 채널 새 응답 %lld건", operatorUnseenTotal);
}

std::optional<std::pair<std::string, std::string>> latestOperatorReply(const std::vector<OperatorUnseenChannel>& channels)
{
    const OperatorUnseenChannel* latest = nullptr;
    for (const OperatorUnseenChannel& channel : channels)
        if (!latest || channel.latestAt > latest->latestAt)
            latest = &channel;
    if (!latest)
        return std::nullopt;
    return std::pair{latest->applicationId, latest->latestMessageId};
}

std::optional<std::string> operatorLatestMessageId(const std::vector<OperatorUnseenChannel>& channels,
                                                   const std::string& channelId)
{
    for (const OperatorUnseenChannel& channel : channels)
        if (channel.applicationId == channelId)
            return channel.latestMessageId;
    return std::nullopt;
}

} // namespace MenubarRules

} // namespace pelimo
