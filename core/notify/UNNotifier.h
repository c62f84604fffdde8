#pragma once

#include "core/notify/NotificationCenter.h"
#include "core/notify/Notifier.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelimo {

// Every local notification of the application except the operator's reply alerts: new messages,
// D-Day and to-do reminders (one-shot and repeating), their removal, and the permission state.
// It decides titles, texts, identifiers and user info; the centre decides how they reach the
// desktop. It keeps no state, so any number may share one centre.
//
// When the centre reports no notification service, every operation does nothing and the status
// is `unsupported`.
class UNNotifier final : public Notifier {
public:
    // `currentCalendar` is the calendar whose wall clock one-shot reminders are set in.
    explicit UNNotifier(NotificationCenter& center, TriggerCalendar currentCalendar = TriggerCalendar::current());

    void requestAuthorization() override;
    // Identifier: the message id. Title: the message's title, or the channel's name when it has
    // none or an empty one. User info "messageId" and "appId". Time-sensitive when high priority.
    void notify(const InboxItem& item) override;
    // Identifier: "channel-summary:" and the channel id, so a channel has one summary on screen.
    // Title "<channel>: 새 메시지 N건", where N adds the count of the summary it replaces while that
    // one is still shown (the user has seen neither). User info "appId" (a click opens the
    // channel) and "newCount".
    void notifyChannelSummary(const AppRef& channel, std::int64_t count) override;
    NotifAuthStatus authorizationStatus() override;

    // One-shot reminders at the minute of `fireAt` in the current calendar (seconds dropped), with
    // the default sound, the badge when it is 1 or more, and user info "ddayId"/"todoId" and
    // "reminderId" (the request identifier).
    void scheduleDDayReminder(const std::string& requestId, const std::string& ddayId, const std::string& title,
        const std::string& body, std::int64_t badge, Timestamp fireAt);
    void scheduleTodoReminder(const std::string& requestId, const std::string& todoId, const std::string& title,
        const std::string& body, std::int64_t badge, Timestamp fireAt);
    // A D-Day reminder that fires at every match of `matching` in `calendar`.
    void scheduleRepeatingReminder(const std::string& requestId, const std::string& ddayId, const std::string& title,
        const std::string& body, std::int64_t badge, const DateComponents& matching, const TriggerCalendar& calendar);

    // A reminder that fell due while the application was not running, shown now under its own
    // identifier with the same texts and user info ("ddayId"/"todoId", "reminderId"), no badge.
    void showMissedDDayReminder(const std::string& requestId, const std::string& ddayId, const std::string& title,
        const std::string& body);
    void showMissedTodoReminder(const std::string& requestId, const std::string& todoId, const std::string& title,
        const std::string& body);

    // Withdraws pending and delivered notifications with these identifiers.
    void removeRequests(const std::vector<std::string>& identifiers);

private:
    void showNow(const std::string& requestId, const char* ownerKey, const std::string& ownerId,
        const std::string& title, const std::string& body);
    void scheduleOnce(const std::string& requestId, const char* ownerKey, const std::string& ownerId,
        const std::string& title, const std::string& body, std::int64_t badge, Timestamp fireAt);

    NotificationCenter& m_center;
    TriggerCalendar m_currentCalendar;
};

} // namespace pelimo
