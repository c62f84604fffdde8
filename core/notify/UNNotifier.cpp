/*
 * Turns messages, channel summaries and reminders into notification requests for the
 * NotificationCenter. Every public entry first checks serviceAvailable. Reminder texts come from
 * reminderContent. One-shot reminders go through scheduleOnce, where minuteComponents turns
 * `fireAt` into a non-repeating trigger in m_currentCalendar. Missed reminders go through showNow
 * without a trigger. De-duplication of messages and the running count of a channel summary are
 * read back from the centre's delivered list, so the only members are the centre reference and the
 * calendar.
 */
#include "core/notify/UNNotifier.h"

#include "core/calendar/Localized.h"
#include "core/notify/CalendarMatching.h"
#include "core/text/DisplayText.h"

#include <algorithm>
#include <charconv>

namespace pelimo {
namespace {

NotificationContent reminderContent(const char* ownerKey, const std::string& ownerId, const std::string& requestId,
    const std::string& title, const std::string& body, std::int64_t badge)
{
    NotificationContent content;
    content.title = title;
    content.body = body;
    content.playsDefaultSound = true;
    // A badge of 0 or below leaves the field unset, so the application badge is left as it is.
    if (badge >= 1)
        content.badge = badge;
    // "reminderId" repeats the request identifier, so an opened notification leads back to its
    // request.
    content.userInfo = {{ownerKey, ownerId}, {"reminderId", requestId}};
    return content;
}

// Older builds keyed the message id as "message_id"; both mean the message is on screen.
bool showsMessage(const DeliveredNotification& delivered, const std::string& messageId)
{
    static constexpr const char* keys[] = {"message_id", "messageId"};
    const UserInfo& info = delivered.request.content.userInfo;
    return std::any_of(std::begin(keys), std::end(keys), [&](const char* key) {
        auto found = info.find(key);
        return found != info.end() && found->second == messageId;
    });
}

} // namespace

UNNotifier::UNNotifier(NotificationCenter& center, TriggerCalendar currentCalendar)
    : m_center(center)
    , m_currentCalendar(std::move(currentCalendar))
{
}

void UNNotifier::requestAuthorization()
{
    if (!m_center.serviceAvailable())
        return;
    m_center.requestAuthorization();
}

void UNNotifier::notify(const InboxItem& item)
{
    if (!m_center.serviceAvailable())
        return;
    // Only delivered notifications are checked. A message already on screen under either user-info
    // key posts nothing.
    const auto delivered = m_center.deliveredNotifications();
    if (std::any_of(delivered.begin(), delivered.end(),
            [&](const DeliveredNotification& d) { return showsMessage(d, item.messageId); }))
        return;

    NotificationRequest request;
    request.identifier = item.messageId;
    // An empty title would show as a blank heading; the channel's name says who is writing.
    request.content.title = item.title && !item.title->empty() ? *item.title : item.application.name;
    request.content.body = item.body;
    request.content.userInfo = {{"messageId", item.messageId}, {"appId", item.application.id}};
    // Only high priority is time-sensitive; every other priority stays standard.
    if (item.priority == Priority::high)
        request.content.interruptionLevel = InterruptionLevel::timeSensitive;
    m_center.add(request);
}

void UNNotifier::notifyChannelSummary(const AppRef& channel, std::int64_t count)
{
    // A count of zero or below posts nothing and leaves any summary already shown untouched.
    if (!m_center.serviceAvailable() || count <= 0)
        return;
    NotificationRequest request;
    request.identifier = "channel-summary:" + channel.id;
    std::int64_t total = count;
    // The count carried by a summary still on screen is added, and the new request with the same
    // identifier takes its place. Example: a shown summary with "newCount" "3" and `count` 2 gives
    // total 5, shown as "새 메시지 5건".
    for (const DeliveredNotification& shown : m_center.deliveredNotifications()) {
        if (shown.request.identifier != request.identifier)
            continue;
        const UserInfo& info = shown.request.content.userInfo;
        if (const auto before = info.find("newCount"); before != info.end()) {
            std::int64_t earlier = 0;
            const char* end = before->second.data() + before->second.size();
            // Only a value that parses in full as a positive integer is added; "3x", "0" or "-1"
            // add nothing.
            if (const auto [ptr, error] = std::from_chars(before->second.data(), end, earlier);
                error == std::errc() && ptr == end && earlier > 0)
                total += earlier;
        }
    }
    // The channel's name sits inside a sentence of ours: it must not turn the words around it.
    request.content.title =
        isolatedText(channel.name) + ": " + localizedFormat("새 메시지 %lld건", static_cast<long long>(total));
    // "newCount" stores the total, so the next call can add to it.
    request.content.userInfo = {{"appId", channel.id}, {"newCount", std::to_string(total)}};
    m_center.add(request);
}

NotifAuthStatus UNNotifier::authorizationStatus()
{
    if (!m_center.serviceAvailable())
        return NotifAuthStatus::unsupported;
    return m_center.authorizationStatus();
}

void UNNotifier::scheduleOnce(const std::string& requestId, const char* ownerKey, const std::string& ownerId,
    const std::string& title, const std::string& body, std::int64_t badge, Timestamp fireAt)
{
    if (!m_center.serviceAvailable())
        return;
    NotificationRequest request;
    request.identifier = requestId;
    request.content = reminderContent(ownerKey, ownerId, requestId, title, body, badge);
    // minuteComponents leaves the second unset, and an unset finer field takes its smallest value,
    // so the reminder fires at second 0 of that minute.
    request.trigger = CalendarTrigger{minuteComponents(fireAt, m_currentCalendar), m_currentCalendar, false};
    m_center.add(request);
}

void UNNotifier::scheduleDDayReminder(const std::string& requestId, const std::string& ddayId,
    const std::string& title, const std::string& body, std::int64_t badge, Timestamp fireAt)
{
    scheduleOnce(requestId, "ddayId", ddayId, title, body, badge, fireAt);
}

void UNNotifier::scheduleTodoReminder(const std::string& requestId, const std::string& todoId,
    const std::string& title, const std::string& body, std::int64_t badge, Timestamp fireAt)
{
    scheduleOnce(requestId, "todoId", todoId, title, body, badge, fireAt);
}

void UNNotifier::scheduleRepeatingReminder(const std::string& requestId, const std::string& ddayId,
    const std::string& title, const std::string& body, std::int64_t badge, const DateComponents& matching,
    const TriggerCalendar& calendar)
{
    if (!m_center.serviceAvailable())
        return;
    NotificationRequest request;
    request.identifier = requestId;
    request.content = reminderContent("ddayId", ddayId, requestId, title, body, badge);
    // Repeating reminders use the caller's calendar, not m_currentCalendar.
    request.trigger = CalendarTrigger{matching, calendar, true};
    m_center.add(request);
}

void UNNotifier::showNow(const std::string& requestId, const char* ownerKey, const std::string& ownerId,
    const std::string& title, const std::string& body)
{
    if (!m_center.serviceAvailable())
        return;
    NotificationRequest request;
    request.identifier = requestId;
    // Badge 0 sets no badge, and without a trigger the centre shows the request at once.
    request.content = reminderContent(ownerKey, ownerId, requestId, title, body, 0);
    m_center.add(request);
}

void UNNotifier::showMissedDDayReminder(const std::string& requestId, const std::string& ddayId,
    const std::string& title, const std::string& body)
{
    showNow(requestId, "ddayId", ddayId, title, body);
}

void UNNotifier::showMissedTodoReminder(const std::string& requestId, const std::string& todoId,
    const std::string& title, const std::string& body)
{
    showNow(requestId, "todoId", todoId, title, body);
}

void UNNotifier::removeRequests(const std::vector<std::string>& identifiers)
{
    if (!m_center.serviceAvailable() || identifiers.empty())
        return;
    // Both lists are cleared, since an identifier may still be waiting or already be on screen.
    m_center.removePendingRequests(identifiers);
    m_center.removeDeliveredNotifications(identifiers);
}

} // namespace pelimo
