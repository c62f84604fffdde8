#pragma once

// What the service tells a signed-in operator about the account, its channels, their members and
// requests to release an external identifier. `externalIdMode` and `platform` stay plain text.

#include "core/model/Json.h"

#include <optional>
#include <string>

namespace pelimo {

// The account a console log-in or sign-up answers with.
struct ConsoleAccount
{
    std::string id{};
    std::string email{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ConsoleAccount::id),
            coding::field("email", &ConsoleAccount::email),
        };
    }
};

// The signed-in account; every other key of the answer is ignored.
struct ConsoleMe
{
    std::string id{};
    std::string email{};
    bool isAdmin = false;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ConsoleMe::id),
            coding::field("email", &ConsoleMe::email),
            coding::field("isAdmin", &ConsoleMe::isAdmin),
        };
    }
};

// A channel in the operator's list. `defaultIcon` is a "data:image/..." text or an image address.
struct ConsoleChannel
{
    std::string id{};
    std::string name{};
    std::optional<std::string> defaultIcon{};
    std::optional<std::string> description{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ConsoleChannel::id),
            coding::field("name", &ConsoleChannel::name),
            coding::field("defaultIcon", &ConsoleChannel::defaultIcon),
            coding::field("description", &ConsoleChannel::description),
        };
    }
};

// A channel's full settings; its first four fields are those of ConsoleChannel.
struct ConsoleAppDetail
{
    std::string id{};
    std::string name{};
    std::optional<std::string> defaultIcon{};
    std::optional<std::string> description{};
    std::string subscribeCode{};
    std::optional<std::string> welcomeMessage{};
    std::optional<std::string> welcomeTitle{};
    std::string externalIdMode{};
    std::optional<std::string> externalIdPrompt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ConsoleAppDetail::id),
            coding::field("name", &ConsoleAppDetail::name),
            coding::field("defaultIcon", &ConsoleAppDetail::defaultIcon),
            coding::field("description", &ConsoleAppDetail::description),
            coding::field("subscribeCode", &ConsoleAppDetail::subscribeCode),
            coding::field("welcomeMessage", &ConsoleAppDetail::welcomeMessage),
            coding::field("welcomeTitle", &ConsoleAppDetail::welcomeTitle),
            coding::field("externalIdMode", &ConsoleAppDetail::externalIdMode),
            coding::field("externalIdPrompt", &ConsoleAppDetail::externalIdPrompt),
        };
    }
};

// One member of a channel as its operator sees it.
struct ConsoleSubscriber
{
    std::string subscriptionId{};
    std::string platform{};
    std::optional<std::string> externalId{};
    bool pushEnabled = false;
    Timestamp createdAt{};
    std::optional<std::string> ownerDisplayName{};
    std::optional<std::string> ownerNote{};

    const std::string &id() const { return subscriptionId; }

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscriptionId", &ConsoleSubscriber::subscriptionId),
            coding::field("platform", &ConsoleSubscriber::platform),
            coding::field("externalId", &ConsoleSubscriber::externalId),
            coding::field("pushEnabled", &ConsoleSubscriber::pushEnabled),
            coding::field("createdAt", &ConsoleSubscriber::createdAt),
            coding::field("ownerDisplayName", &ConsoleSubscriber::ownerDisplayName),
            coding::field("ownerNote", &ConsoleSubscriber::ownerNote),
        };
    }
};

// A request that an external identifier held by a member be released for another subscriber.
struct ReleaseRequest
{
    std::string id{};
    std::string externalId{};
    std::string platform{};
    Timestamp createdAt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ReleaseRequest::id),
            coding::field("externalId", &ReleaseRequest::externalId),
            coding::field("platform", &ReleaseRequest::platform),
            coding::field("createdAt", &ReleaseRequest::createdAt),
        };
    }
};

} // namespace pelimo
