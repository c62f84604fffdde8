/*
 * Compares the unseen-reply counts of one poll with the previous poll's counts to pick the
 * channels to alert, builds one notification request per such channel, and flattens a poll into
 * per-channel and per-message count tables. countsByChannel produces a table of the same shape
 * that newAlerts reads as previous.
 */
#include "core/console/OperatorAlert.h"

#include <algorithm>

namespace pelimo::OperatorAlert {

std::vector<OperatorUnseenChannel> newAlerts(bool primed, const std::map<std::string, std::int64_t>& previous,
                                             const std::vector<OperatorUnseenChannel>& channels)
{
    std::vector<OperatorUnseenChannel> alerts;
    // While unprimed, no channel alerts, whatever its count.
    if (!primed)
        return alerts;
    for (const OperatorUnseenChannel& channel : channels) {
        const auto known = previous.find(channel.applicationId);
        // For a known channel only a rise alerts: 2 then 3 does, while 2 then 1 or 2 then 2 does
        // not. For an unknown channel any count of 1 or more alerts.
        const bool rose = known != previous.end() ? channel.count > known->second : channel.count >= 1;
        if (rose)
            alerts.push_back(channel);
    }
    return alerts;
}

std::map<std::string, std::int64_t> countsByChannel(const std::vector<OperatorUnseenChannel>& channels)
{
    std::map<std::string, std::int64_t> counts;
    // Assignment rather than insert lets a later duplicate overwrite an earlier one.
    for (const OperatorUnseenChannel& channel : channels)
        counts[channel.applicationId] = channel.count;
    return counts;
}

std::map<std::string, std::int64_t> unseenCountsByMessage(const std::vector<OperatorUnseenChannel>& channels)
{
    std::map<std::string, std::int64_t> counts;
    for (const OperatorUnseenChannel& channel : channels) {
        for (const OperatorUnseenMessage& message : channel.messages)
            counts[message.messageId] = message.count;
    }
    return counts;
}

std::string notificationIdentifier(std::string_view channelId)
{
    return std::string(identifierPrefix) + std::string(channelId);
}

bool isAlertIdentifier(std::string_view identifier)
{
    return identifier.starts_with(identifierPrefix);
}

NotificationRequest alertRequest(const OperatorUnseenChannel& channel, const std::vector<ConsoleChannel>& operated)
{
    NotificationRequest request;
    request.identifier = notificationIdentifier(channel.applicationId);
    const auto named = std::find_if(operated.begin(), operated.end(),
                                    [&](const ConsoleChannel& c) { return c.id == channel.applicationId; });
    // A fixed title is used when the channel is not among the operated ones.
    request.content.title = named != operated.end() ? named->name : std::string("내 채널");
    request.content.body = "새 응답 " + std::to_string(clampCount(channel.count)) + "건";
    request.content.playsDefaultSound = true;
    // userInfo carries the channel id and its latest message id under fixed keys.
    request.content.userInfo = {{"opChannelId", channel.applicationId}, {"opMessageId", channel.latestMessageId}};
    return request;
}

std::int64_t clampCount(std::int64_t count)
{
    return std::max<std::int64_t>(0, count);
}

} // namespace pelimo::OperatorAlert
