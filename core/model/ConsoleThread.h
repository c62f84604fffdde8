#pragma once

// The operator's side of the conversation with members: threads under a sent message, unseen
// replies, the recipients of a send and its answer, and scheduled messages. Text fields
// (`kind`, `lastBy`, `state`, `status`, `failReason`) keep whatever text the service sends.

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// A member's answer to one turn.
struct ConsoleThreadReply
{
    std::optional<std::string> choice{};
    std::optional<std::string> body{};
    Timestamp createdAt{};
    std::optional<Timestamp> seenAt{}; // absent while the operator has not seen it

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("choice", &ConsoleThreadReply::choice),
            coding::field("body", &ConsoleThreadReply::body),
            coding::field("createdAt", &ConsoleThreadReply::createdAt),
            coding::field("seenAt", &ConsoleThreadReply::seenAt),
        };
    }
};

// One message the operator sent into a thread, with the member's reply to it.
struct ConsoleThreadTurn
{
    std::string messageId{};
    std::string kind{}; // "notify" or "ask"
    std::optional<std::string> title{};
    std::string body{};
    std::optional<std::string> image{};
    std::optional<std::vector<std::string>> choices{};
    Timestamp createdAt{};
    std::optional<Timestamp> expiresAt{};
    std::optional<Timestamp> readAt{};
    std::optional<ConsoleThreadReply> reply{};

    const std::string &id() const { return messageId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &ConsoleThreadTurn::messageId),
            coding::field("kind", &ConsoleThreadTurn::kind),
            coding::field("title", &ConsoleThreadTurn::title),
            coding::field("body", &ConsoleThreadTurn::body),
            coding::field("image", &ConsoleThreadTurn::image),
            coding::field("choices", &ConsoleThreadTurn::choices),
            coding::field("createdAt", &ConsoleThreadTurn::createdAt),
            coding::field("expiresAt", &ConsoleThreadTurn::expiresAt),
            coding::field("readAt", &ConsoleThreadTurn::readAt),
            coding::field("reply", &ConsoleThreadTurn::reply),
        };
    }
};

// One member's thread under one sent message.
struct ConsoleThreadPage
{
    std::vector<ConsoleThreadTurn> turns{};

    static constexpr auto fields() { return std::tuple{coding::field("turns", &ConsoleThreadPage::turns)}; }
};

// One member's thread as a row of the response view.
struct ConsoleThreadSummary
{
    std::string subscriptionId{};
    std::int64_t turns = 0;
    Timestamp lastTurnAt{};
    std::string lastBy{}; // "operator", anything else is the member
    std::string lastPreview{};
    std::string state{}; // "mine" waits for the operator, anything else for the member

    const std::string &id() const { return subscriptionId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscriptionId", &ConsoleThreadSummary::subscriptionId),
            coding::field("turns", &ConsoleThreadSummary::turns),
            coding::field("lastTurnAt", &ConsoleThreadSummary::lastTurnAt),
            coding::field("lastBy", &ConsoleThreadSummary::lastBy),
            coding::field("lastPreview", &ConsoleThreadSummary::lastPreview),
            coding::field("state", &ConsoleThreadSummary::state),
        };
    }
};

// The unseen replies to one sent message.
struct OperatorUnseenMessage
{
    std::string messageId{};
    std::int64_t count = 0;

    const std::string &id() const { return messageId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &OperatorUnseenMessage::messageId),
            coding::field("count", &OperatorUnseenMessage::count),
        };
    }
};

// The unseen replies in one channel the operator runs.
struct OperatorUnseenChannel
{
    std::string applicationId{};
    std::int64_t count = 0;
    std::string latestMessageId{};
    Timestamp latestAt{};
    std::vector<OperatorUnseenMessage> messages{};

    const std::string &id() const { return applicationId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("applicationId", &OperatorUnseenChannel::applicationId),
            coding::field("count", &OperatorUnseenChannel::count),
            coding::field("latestMessageId", &OperatorUnseenChannel::latestMessageId),
            coding::field("latestAt", &OperatorUnseenChannel::latestAt),
            coding::field("messages", &OperatorUnseenChannel::messages),
        };
    }
};

// The answer of the unseen-reply poll; `total` is the service's own count.
struct OperatorUnseen
{
    std::vector<OperatorUnseenChannel> channels{};
    std::int64_t total = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("channels", &OperatorUnseen::channels),
            coding::field("total", &OperatorUnseen::total),
        };
    }
};

// The service's answer to a console send.
struct SendResult
{
    std::string messageId{};
    std::int64_t queuedDeliveries = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &SendResult::messageId),
            coding::field("queuedDeliveries", &SendResult::queuedDeliveries),
        };
    }
};

// A console message waiting to be sent at a set time.
struct ScheduledMessage
{
    std::string id{};
    std::string target{};
    std::string kind{};
    std::optional<std::string> title{};
    std::string body{};
    std::optional<std::vector<std::string>> choices{};
    std::optional<Timestamp> expiresAt{};
    Timestamp scheduledAt{};
    std::string status{}; // "failed", anything else is still scheduled
    std::optional<std::string> failReason{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ScheduledMessage::id),
            coding::field("target", &ScheduledMessage::target),
            coding::field("kind", &ScheduledMessage::kind),
            coding::field("title", &ScheduledMessage::title),
            coding::field("body", &ScheduledMessage::body),
            coding::field("choices", &ScheduledMessage::choices),
            coding::field("expiresAt", &ScheduledMessage::expiresAt),
            coding::field("scheduledAt", &ScheduledMessage::scheduledAt),
            coding::field("status", &ScheduledMessage::status),
            coding::field("failReason", &ScheduledMessage::failReason),
        };
    }
};

// The recipients of a console send: every member, or the members with these subscription ids in
// the order given. A send body holds it as a field (e.g. `to`) and it is written as the JSON
// string "broadcast" or as an array of "sub:" + id, one per id, repeats and all.
class SendTarget
{
public:
    static SendTarget broadcast() { return SendTarget(); }
    static SendTarget subs(std::vector<std::string> subscriptionIds)
    {
        SendTarget target;
        target.m_isBroadcast = false;
        target.m_subscriptionIds = std::move(subscriptionIds);
        return target;
    }

    bool isBroadcast() const { return m_isBroadcast; }
    // The ids of a `subs` target; empty for broadcast.
    const std::vector<std::string> &subscriptionIds() const { return m_subscriptionIds; }

private:
    SendTarget() = default;

    bool m_isBroadcast = true;
    std::vector<std::string> m_subscriptionIds{};
};

template<>
struct coding::Codec<SendTarget>
{
    static constexpr std::string_view kSubscriptionPrefix = "sub:";

    // Reading exists for test doubles of the service; the client only writes.
    static SendTarget decode(const nlohmann::json &j, const CodingOptions &o);
    static nlohmann::json encode(const SendTarget &target, const CodingOptions &o);
    // By case, then by the ids in order (text compared as everywhere in the records).
    static bool equal(const SendTarget &a, const SendTarget &b);
    static void hash(Hasher &h, const SendTarget &target);
};

inline bool operator==(const SendTarget &a, const SendTarget &b)
{
    return coding::Codec<SendTarget>::equal(a, b);
}

} // namespace pelimo

template<>
struct std::hash<pelimo::SendTarget>
{
    std::size_t operator()(const pelimo::SendTarget &target) const { return pelimo::hashValue(target); }
};
