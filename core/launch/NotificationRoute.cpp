/*
 * Turns a notification's user info into a navigation target through a lookup callback. It also
 * sums the badge number from the unread counts and the delivered reminder identifiers.
 */
#include "core/launch/NotificationRoute.h"

#include <algorithm>

namespace pelimo {

NotificationRoute::Target NotificationRoute::route(const TextLookup& textOf)
{
    if (auto id = textOf("ddayId"))
        return OpenDDay{std::move(*id)};
    if (auto id = textOf("todoId"))
        return OpenTodo{std::move(*id)};
    auto channel = textOf("opChannelId");
    auto sent = textOf("opMessageId");
    // Both operator keys are looked up before the check, so either one alone falls through to the
    // message and channel keys.
    if (channel && sent)
        return OpenOperatorResponse{std::move(*channel), std::move(*sent)};
    // A message id without an app id gives Nothing rather than falling through to the channel
    // case, which needs appId anyway.
    if (auto message = textOf("messageId")) {
        if (auto app = textOf("appId"))
            return OpenMessage{std::move(*app), std::move(*message)};
        return Nothing{};
    }
    if (auto app = textOf("appId"))
        return OpenChannel{std::move(*app)};
    return Nothing{};
}

bool BadgeMath::isDDayIdentifier(std::string_view identifier)
{
    // substr clips at the size, so a shorter identifier such as "dday" just compares unequal.
    return identifier.substr(0, 5) == "dday-";
}

long long BadgeMath::countDDayIdentifiers(const std::vector<std::string>& identifiers)
{
    return std::count_if(identifiers.begin(), identifiers.end(),
                         [](const std::string& id) { return isDDayIdentifier(id); });
}

long long BadgeMath::total(long long unread, long long operatorUnseen, const std::vector<std::string>& deliveredIdentifiers)
{
    // There is no cap or overflow check. For example, 3 unread, 1 unseen and two "dday-"
    // identifiers give 6.
    return unread + operatorUnseen + countDDayIdentifiers(deliveredIdentifiers);
}

} // namespace pelimo
