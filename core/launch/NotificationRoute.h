#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pelimo {

// Where a click on one of the application's notifications leads, decided from its user info.
namespace NotificationRoute {

struct OpenDDay { std::string ddayId; friend bool operator==(const OpenDDay&, const OpenDDay&) = default; };
struct OpenTodo { std::string todoId; friend bool operator==(const OpenTodo&, const OpenTodo&) = default; };
struct OpenOperatorResponse {
    std::string channelId;
    std::string messageId;
    friend bool operator==(const OpenOperatorResponse&, const OpenOperatorResponse&) = default;
};
struct OpenMessage {
    std::string channelId;
    std::string messageId;
    friend bool operator==(const OpenMessage&, const OpenMessage&) = default;
};
struct OpenChannel {
    std::string channelId;
    friend bool operator==(const OpenChannel&, const OpenChannel&) = default;
};
struct Nothing { friend bool operator==(const Nothing&, const Nothing&) = default; };

using Target = std::variant<Nothing, OpenDDay, OpenTodo, OpenOperatorResponse, OpenMessage, OpenChannel>;

// The text under a user-info key; none when the key is absent or its value is not text.
using TextLookup = std::function<std::optional<std::string>(std::string_view key)>;

// The keys, tried in this fixed order: "ddayId"; "todoId"; "opChannelId" with "opMessageId";
// "messageId" (with "appId", else nothing); "appId" alone (a channel's summary of new messages).
// A key counts only when its value is text.
Target route(const TextLookup& textOf);

} // namespace NotificationRoute

// The application's badge number.
namespace BadgeMath {

// D-Day reminders' notification identifiers begin with "dday-".
bool isDDayIdentifier(std::string_view identifier);
long long countDDayIdentifiers(const std::vector<std::string>& identifiers);
// Unread messages + unseen member replies + delivered D-Day reminders; no upper cap.
long long total(long long unread, long long operatorUnseen, const std::vector<std::string>& deliveredIdentifiers);

} // namespace BadgeMath

} // namespace pelimo
