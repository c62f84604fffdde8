#pragma once

// The request bodies the API client writes and the small answer records through which it reads
// wrapped answers. The service records they carry belong to core/model.

#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/Json.h"
#include "core/model/Timestamp.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// ---- Request bodies -----------------------------------------------------------------------------

// Body of subscribing with a code. "confirm_duplicate" is either true or left out.
struct SubscribeBody {
    std::string subscribe_code;
    std::optional<std::string> external_id;
    std::optional<bool> confirm_duplicate;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscribe_code", &SubscribeBody::subscribe_code).key("subscribe_code"),
            coding::field("external_id", &SubscribeBody::external_id).key("external_id"),
            coding::field("confirm_duplicate", &SubscribeBody::confirm_duplicate).key("confirm_duplicate"),
        };
    }
};

// Body of binding an external identifier to a subscription.
struct BindExternalBody {
    std::string external_id;
    std::optional<bool> confirm_duplicate;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("external_id", &BindExternalBody::external_id).key("external_id"),
            coding::field("confirm_duplicate", &BindExternalBody::confirm_duplicate).key("confirm_duplicate"),
        };
    }
};

// Body of sending or scheduling a console message. Absent optional fields write no key.
struct ConsoleSendBody {
    SendTarget to = SendTarget::broadcast();
    std::string kind = "notify";
    std::optional<std::string> title;
    std::string body;
    std::optional<std::vector<std::string>> choices;
    std::optional<Timestamp> expiresAt;
    std::optional<Timestamp> scheduledAt;
    std::optional<std::string> parentMessageId;
    std::optional<std::string> image;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("to", &ConsoleSendBody::to),
            coding::field("kind", &ConsoleSendBody::kind),
            coding::field("title", &ConsoleSendBody::title),
            coding::field("body", &ConsoleSendBody::body),
            coding::field("choices", &ConsoleSendBody::choices),
            coding::field("expiresAt", &ConsoleSendBody::expiresAt),
            coding::field("scheduledAt", &ConsoleSendBody::scheduledAt),
            coding::field("parentMessageId", &ConsoleSendBody::parentMessageId),
            coding::field("image", &ConsoleSendBody::image),
        };
    }
};

// Body of marking a member's thread seen.
struct ThreadSeenBody {
    std::string subscriptionId;

    static constexpr auto fields() { return std::tuple{coding::field("subscriptionId", &ThreadSeenBody::subscriptionId)}; }
};

// ---- Answers handed to callers ------------------------------------------------------------------

// What console log-in and sign-up yield: the account and the session cookie's value.
struct ConsoleLoginResult {
    ConsoleAccount account;
    std::string sessionToken;
};

// Answer of uploading a message image.
struct UploadedImage {
    std::string url;
    Timestamp expiresAt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("url", &UploadedImage::url),
            coding::field("expiresAt", &UploadedImage::expiresAt),
        };
    }
};

// Answer of scheduling a console message.
struct ScheduledSend {
    std::string scheduledId;
    Timestamp scheduledAt{};

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("scheduledId", &ScheduledSend::scheduledId),
            coding::field("scheduledAt", &ScheduledSend::scheduledAt),
        };
    }
};

// One page of a channel's members.
struct ConsoleSubscriberPage {
    std::vector<ConsoleSubscriber> subscribers;
    std::optional<std::string> nextCursor;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("subscribers", &ConsoleSubscriberPage::subscribers),
            coding::field("nextCursor", &ConsoleSubscriberPage::nextCursor),
        };
    }
};

// One page of a channel's sent messages, newest first.
struct ConsoleHistoryPage {
    std::vector<ConsoleHistoryItem> messages;
    std::optional<std::string> nextCursor;
    std::optional<std::int64_t> total;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("messages", &ConsoleHistoryPage::messages),
            coding::field("nextCursor", &ConsoleHistoryPage::nextCursor),
            coding::field("total", &ConsoleHistoryPage::total),
        };
    }
};

// One page of a sent message's recipients.
struct ConsoleRecipientPage {
    std::vector<ConsoleRecipient> recipients;
    std::optional<std::string> nextCursor;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("recipients", &ConsoleRecipientPage::recipients),
            coding::field("nextCursor", &ConsoleRecipientPage::nextCursor),
        };
    }
};

// ---- Wrapped answers, unwrapped by their operation ----------------------------------------------

namespace answer {

// A wire key as a template argument, so each wrapper names its key once.
template <std::size_t N>
struct Key {
    char text[N]{};
    constexpr Key(const char (&key)[N]) { std::copy_n(key, N, text); }
    constexpr std::string_view view() const { return std::string_view(text, N - 1); }
};

// {"<key>": [T, ...]}: the list is required, an empty array is an empty list.
template <class T, Key K>
struct List {
    std::vector<T> items;

    static constexpr auto fields() { return std::tuple{coding::field("items", &List::items).key(K.view())}; }
};

// {"<key>": T}
template <class T, Key K>
struct One {
    T value;

    static constexpr auto fields() { return std::tuple{coding::field("value", &One::value).key(K.view())}; }
};

} // namespace answer

} // namespace pelimo
