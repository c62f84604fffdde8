#include "core/inbox/SidebarRules.h"

#include <algorithm>

#include "core/calendar/Localized.h"
#include "core/dday/DDayOccurrences.h"
#include "core/inbox/InboxSearch.h"
#include "core/todo/TodoSections.h"

namespace pelimo::SidebarRules {

std::optional<UpcomingDDay> nextUpcoming(const std::vector<DDay>& ddays, Timestamp now, const Calendar& calendar,
                                         std::string_view localeId)
{
    // Occurrences are compared with the start of today, not with now, so an occurrence earlier
    // today still counts as upcoming.
    const Timestamp today = calendar.startOfDay(now);
    const DDay* best = nullptr;
    Timestamp bestOccurrence{};
    for (const DDay& dday : ddays) {
        const Timestamp occurrence = DDayCalc::nextOccurrence(dday, now, calendar);
        if (occurrence < today)
            continue;
        // The strict comparison keeps the first D-Day in the list when occurrences are equal.
        if (!best || occurrence < bestOccurrence) {
            best = &dday;
            bestOccurrence = occurrence;
        }
    }
    if (!best)
        return std::nullopt;
    const long long days = DDayCalc::daysUntil(bestOccurrence, now, calendar);
    return UpcomingDDay{best->title, DDayCalc::label(days), DDayCalc::dateText(bestOccurrence, days, calendar, localeId),
                        days};
}

SmartRowContent ddayRow(const std::vector<DDay>& ddays, Timestamp now, const Calendar& calendar,
                        std::string_view localeId)
{
    SmartRowContent row{"calendar", localized("디데이"), localized("일정 없음"), {}};
    const auto next = nextUpcoming(ddays, now, calendar, localeId);
    // Without an upcoming D-Day the subtitle stays "일정 없음".
    if (next)
        row.subtitle = next->title + " · " + next->dateText;
    const int today = DDayCalc::todayCount(ddays, now, calendar);
    // A D-Day today takes the trailing slot over the nearest label. With none today and none
    // upcoming, the trailing is dcount with no label, which shows nothing.
    if (today >= 1)
        row.trailing = {SmartRowTrailing::Kind::today, std::nullopt, today};
    else
        row.trailing = {SmartRowTrailing::Kind::dcount, next ? std::optional(next->label) : std::nullopt, 0};
    return row;
}

SmartRowContent todoRow(const std::vector<Todo>& todos)
{
    const long long open = TodoCalc::openCount(todos);
    if (open >= 1)
        return {"checklist", localized("할 일"), localizedFormat("남은 할 일 %lld", open),
                {SmartRowTrailing::Kind::count, std::nullopt, open}};
    return {"checklist", localized("할 일"), localized("모두 완료"), {}};
}

bool containsIgnoringCase(std::string_view text, std::string_view query)
{
    return TextNeedle(query).isFoundIn(text);
}

std::vector<SubscriptionSummary> filterSubscriptions(const std::vector<SubscriptionSummary>& subscriptions,
                                                     std::string_view query)
{
    // The query is not trimmed here, so a query of only spaces is a real needle and matches only
    // names that contain those spaces.
    if (query.empty())
        return subscriptions;
    const TextNeedle needle(query);
    std::vector<SubscriptionSummary> result;
    for (const SubscriptionSummary& subscription : subscriptions)
        if (needle.isFoundIn(subscription.applicationName))
            result.push_back(subscription);
    return result;
}

std::vector<ConsoleChannel> filterOperatedChannels(const std::vector<ConsoleChannel>& channels, std::string_view query)
{
    if (query.empty())
        return channels;
    const TextNeedle needle(query);
    std::vector<ConsoleChannel> result;
    for (const ConsoleChannel& channel : channels)
        if (needle.isFoundIn(channel.name) || (channel.description && needle.isFoundIn(*channel.description)))
            result.push_back(channel);
    return result;
}

std::map<std::string, std::int64_t> operatorCountsByChannel(const std::vector<OperatorUnseenChannel>& channels)
{
    std::map<std::string, std::int64_t> counts;
    // Plain assignment, so a repeated channel id keeps the later count.
    for (const OperatorUnseenChannel& channel : channels)
        counts[channel.applicationId] = channel.count;
    return counts;
}

std::optional<std::string> subscriptionSubtitle(const SubscriptionSummary& subscription)
{
    return subscription.applicationDescription;
}

std::optional<std::string> operatedChannelSubtitle(const ConsoleChannel& channel)
{
    if (channel.description && !channel.description->empty())
        return channel.description;
    return std::nullopt;
}

std::int64_t shownUnreadTotal(const std::map<std::string, std::int64_t>& unreadByChannel,
                              const std::vector<SubscriptionSummary>& subscriptions)
{
    std::int64_t total = 0;
    std::vector<std::string_view> counted;
    for (const SubscriptionSummary& subscription : subscriptions) {
        const std::string_view channel = subscription.applicationId;
        // Already counted ids are skipped, so a channel subscribed twice adds its unread count
        // once. For example, A, A and B with A=3 and B=2 give 5, not 8. The views point into
        // `subscriptions`, which outlives the loop.
        if (std::find(counted.begin(), counted.end(), channel) != counted.end())
            continue;
        counted.push_back(channel);
        if (const auto it = unreadByChannel.find(subscription.applicationId); it != unreadByChannel.end())
            total += it->second;
    }
    return total;
}

} // namespace pelimo::SidebarRules
