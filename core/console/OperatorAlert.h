#pragma once

// The operator's unseen member replies: which channels deserve an alert after a poll, the alert
// itself (one notification per channel, "oprep-" + channel id), and the count tables the sidebar
// and the console lists show.

#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleThread.h"
#include "core/notify/NotificationRequest.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::OperatorAlert {

inline constexpr std::string_view identifierPrefix = "oprep-";

// The channels whose count rose since the previous successful poll (a channel new to `previous`
// counts from 0). Nothing before the poller is primed. Keeps the order of `channels`.
std::vector<OperatorUnseenChannel> newAlerts(bool primed, const std::map<std::string, std::int64_t>& previous,
                                             const std::vector<OperatorUnseenChannel>& channels);

// applicationId -> count (a later duplicate wins; zero counts kept).
std::map<std::string, std::int64_t> countsByChannel(const std::vector<OperatorUnseenChannel>& channels);
// messageId -> count over every channel's messages (a later duplicate wins).
std::map<std::string, std::int64_t> unseenCountsByMessage(const std::vector<OperatorUnseenChannel>& channels);

// "oprep-" followed by the channel id.
std::string notificationIdentifier(std::string_view channelId);
bool isAlertIdentifier(std::string_view identifier);

// The alert of one channel: titled with the operated channel's name ("내 채널" when the account
// does not list it), "새 응답 N건", the default sound, and the ids a click is routed by.
NotificationRequest alertRequest(const OperatorUnseenChannel& channel, const std::vector<ConsoleChannel>& operated);

// Counts from the service are never shown below zero.
std::int64_t clampCount(std::int64_t count);

} // namespace pelimo::OperatorAlert
