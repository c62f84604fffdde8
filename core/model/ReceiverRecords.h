#pragma once

// What the service answers the receiving device outside the inbox: house ads, unread counts and
// the answers of registration, subscribing, pairing codes and replies. Text fields whose values
// come from a small set on the service's side (externalIdMode, status, actionType) stay plain text.

#include "core/model/InboxItem.h"
#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// A card the service offers for display; nothing shows it yet.
struct HouseAd
{
    std::string id{};
    std::string title{};
    std::string subtitle{};
    std::string icon{};
    std::string label{};
    std::string actionType{};
    std::optional<std::string> actionValue{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &HouseAd::id),
            coding::field("title", &HouseAd::title),
            coding::field("subtitle", &HouseAd::subtitle),
            coding::field("icon", &HouseAd::icon),
            coding::field("label", &HouseAd::label),
            coding::field("actionType", &HouseAd::actionType),
            coding::field("actionValue", &HouseAd::actionValue),
        };
    }
};

struct UnreadCount
{
    std::string applicationId{};
    std::int64_t unread = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("applicationId", &UnreadCount::applicationId),
            coding::field("unread", &UnreadCount::unread),
        };
    }
};

// `total` is the service's own figure; it is not recomputed from `counts`.
struct UnreadCounts
{
    std::vector<UnreadCount> counts{};
    std::int64_t total = 0;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("counts", &UnreadCounts::counts),
            coding::field("total", &UnreadCounts::total),
        };
    }
};

struct RegisterDeviceResponse
{
    std::string deviceId{};
    std::string deviceToken{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("deviceId", &RegisterDeviceResponse::deviceId),
            coding::field("deviceToken", &RegisterDeviceResponse::deviceToken),
        };
    }
};

struct SubscribeResponse
{
    std::string subscriptionId{};
    bool externalBound = false;
    std::optional<std::string> externalIdMode{};
    std::optional<std::string> externalIdPrompt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscriptionId", &SubscribeResponse::subscriptionId),
            coding::field("externalBound", &SubscribeResponse::externalBound),
            coding::field("externalIdMode", &SubscribeResponse::externalIdMode),
            coding::field("externalIdPrompt", &SubscribeResponse::externalIdPrompt),
        };
    }
};

// A pairing code issued for this device to show.
struct PairingCreateResponse
{
    std::string code{};
    Timestamp expiresAt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("code", &PairingCreateResponse::code),
            coding::field("expiresAt", &PairingCreateResponse::expiresAt),
        };
    }
};

// The answer of redeeming another party's pairing code; here the external id is required.
struct PairingRedeemResponse
{
    std::string subscriptionId{};
    std::string externalId{};
    AppRef application{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscriptionId", &PairingRedeemResponse::subscriptionId),
            coding::field("externalId", &PairingRedeemResponse::externalId),
            coding::field("application", &PairingRedeemResponse::application),
        };
    }
};

// The state of a code issued for this device: only "redeemed" means it was used.
struct PairingStatusResponse
{
    std::string status{};
    std::optional<std::string> subscriptionId{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("status", &PairingStatusResponse::status),
            coding::field("subscriptionId", &PairingStatusResponse::subscriptionId),
        };
    }
};

struct ReplyResponse
{
    std::string id{};
    std::optional<std::string> choice{};
    std::optional<std::string> body{};
    Timestamp createdAt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &ReplyResponse::id),
            coding::field("choice", &ReplyResponse::choice),
            coding::field("body", &ReplyResponse::body),
            coding::field("createdAt", &ReplyResponse::createdAt),
        };
    }
};

} // namespace pelimo
