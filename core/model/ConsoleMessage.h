#pragma once

// What the service tells an operator about the messages a channel has sent: delivery counters,
// history, full detail, answer tallies, recipients and daily figures. `kind`, `target`,
// `priority`, `status`, `device` and `platform` stay plain text; no count has a default.

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// queued + sent + failed is the number of the message's recipients.
struct DeliveryCounts
{
    std::int64_t queued = 0;
    std::int64_t sent = 0;
    std::int64_t failed = 0;
    std::int64_t read = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("queued", &DeliveryCounts::queued),
            coding::field("sent", &DeliveryCounts::sent),
            coding::field("failed", &DeliveryCounts::failed),
            coding::field("read", &DeliveryCounts::read),
        };
    }
};

// One sent message in a channel's history.
struct ConsoleHistoryItem
{
    std::string messageId{};
    std::string kind{};
    std::string target{};
    std::string bodyPreview{};
    std::string priority{};
    std::string status{};
    std::optional<std::string> title{};
    std::optional<std::string> image{};
    std::optional<std::string> parentMessageId{}; // set on a follow-up sent in a member's thread
    Timestamp createdAt{};
    DeliveryCounts deliveries{};
    std::int64_t replyCount = 0;

    const std::string &id() const { return messageId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messageId", &ConsoleHistoryItem::messageId),
            coding::field("kind", &ConsoleHistoryItem::kind),
            coding::field("target", &ConsoleHistoryItem::target),
            coding::field("bodyPreview", &ConsoleHistoryItem::bodyPreview),
            coding::field("priority", &ConsoleHistoryItem::priority),
            coding::field("status", &ConsoleHistoryItem::status),
            coding::field("title", &ConsoleHistoryItem::title),
            coding::field("image", &ConsoleHistoryItem::image),
            coding::field("parentMessageId", &ConsoleHistoryItem::parentMessageId),
            coding::field("createdAt", &ConsoleHistoryItem::createdAt),
            coding::field("deliveries", &ConsoleHistoryItem::deliveries),
            coding::field("replyCount", &ConsoleHistoryItem::replyCount),
        };
    }
};

// One sent message in full. Its `id` is data (the history item's messageId), not an identity.
struct ConsoleMessageDetail
{
    std::string id{};
    std::string target{};
    std::string kind{};
    std::string body{};
    std::string priority{};
    std::optional<std::string> title{};
    std::optional<std::string> url{};
    std::optional<std::string> image{};
    std::optional<std::string> icon{};
    std::optional<std::vector<std::string>> choices{};
    std::optional<Timestamp> expiresAt{};
    Timestamp createdAt{};
    DeliveryCounts deliveries{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ConsoleMessageDetail::id),
            coding::field("target", &ConsoleMessageDetail::target),
            coding::field("kind", &ConsoleMessageDetail::kind),
            coding::field("body", &ConsoleMessageDetail::body),
            coding::field("priority", &ConsoleMessageDetail::priority),
            coding::field("title", &ConsoleMessageDetail::title),
            coding::field("url", &ConsoleMessageDetail::url),
            coding::field("image", &ConsoleMessageDetail::image),
            coding::field("icon", &ConsoleMessageDetail::icon),
            coding::field("choices", &ConsoleMessageDetail::choices),
            coding::field("expiresAt", &ConsoleMessageDetail::expiresAt),
            coding::field("createdAt", &ConsoleMessageDetail::createdAt),
            coding::field("deliveries", &ConsoleMessageDetail::deliveries),
        };
    }
};

// The tally of the answers to one question.
struct ResponseStats
{
    // One answer option with the number of answers that chose it.
    struct Choice
    {
        std::int64_t index = 0;
        std::string label{};
        std::int64_t count = 0;

        static constexpr auto fields()
        {
            return std::tuple{
                coding::field("index", &Choice::index),
                coding::field("label", &Choice::label),
                coding::field("count", &Choice::count),
            };
        }
    };

    DeliveryCounts deliveries{};
    std::vector<Choice> choices{};
    std::int64_t freeTextCount = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("deliveries", &ResponseStats::deliveries),
            coding::field("choices", &ResponseStats::choices),
            coding::field("freeTextCount", &ResponseStats::freeTextCount),
        };
    }
};

// One recipient of a sent message with its delivery and answer state. An answer with repliedAt
// and without ackAt is one the operator has not seen yet.
struct ConsoleRecipient
{
    std::optional<std::string> subscriptionId{};
    std::optional<std::string> ownerDisplayName{};
    std::optional<std::string> externalId{};
    std::string device{};
    std::string platform{};
    std::string status{}; // "failed" marks a failed delivery
    std::optional<Timestamp> readAt{};
    std::optional<Timestamp> repliedAt{};
    std::optional<std::string> choice{};
    std::optional<std::string> body{};
    std::optional<Timestamp> ackAt{};

    // The subscription when there is one, else the device.
    const std::string &id() const { return subscriptionId ? *subscriptionId : device; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscriptionId", &ConsoleRecipient::subscriptionId),
            coding::field("ownerDisplayName", &ConsoleRecipient::ownerDisplayName),
            coding::field("externalId", &ConsoleRecipient::externalId),
            coding::field("device", &ConsoleRecipient::device),
            coding::field("platform", &ConsoleRecipient::platform),
            coding::field("status", &ConsoleRecipient::status),
            coding::field("readAt", &ConsoleRecipient::readAt),
            coding::field("repliedAt", &ConsoleRecipient::repliedAt),
            coding::field("choice", &ConsoleRecipient::choice),
            coding::field("body", &ConsoleRecipient::body),
            coding::field("ackAt", &ConsoleRecipient::ackAt),
        };
    }
};

// One day of a channel's sending volume; `day` is "yyyy-MM-dd" text.
struct UsageDay
{
    std::string day{};
    std::int64_t messagesCount = 0;
    std::int64_t deliveriesCount = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("day", &UsageDay::day),
            coding::field("messagesCount", &UsageDay::messagesCount),
            coding::field("deliveriesCount", &UsageDay::deliveriesCount),
        };
    }
};

// One day of a channel's delivery outcomes.
struct OutcomeDay
{
    std::string day{};
    std::int64_t sent = 0;
    std::int64_t failed = 0;
    std::int64_t read = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("day", &OutcomeDay::day),
            coding::field("sent", &OutcomeDay::sent),
            coding::field("failed", &OutcomeDay::failed),
            coding::field("read", &OutcomeDay::read),
        };
    }
};

} // namespace pelimo
