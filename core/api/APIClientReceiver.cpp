// The device-side operations: registration, device pairing, subscriptions, inbox, replies and
// pairing codes. Each adds its path, body and flags; the pipeline does the rest.

#include "core/api/APIClient.h"

namespace pelimo {

namespace {

// Device-side calls start from the default pipeline options, which unlike the console's carry the
// device credential; withBody only adds a JSON body to those defaults. Two calls switch auth off:
// registering a device and listing house ads. Most answers decode straight into a record or a
// List/One wrapper and are returned unwrapped; fetchInbox instead takes the raw answer through
// send and decodes each message separately, so one bad item does not cost the whole page. Device
// pairings and pairing codes are both addressed by a code in the path, each with its own set of
// actions.
RequestOptions withBody(nlohmann::json body)
{
    RequestOptions options;
    options.body = std::move(body);
    return options;
}

} // namespace

// ---- Devices and device pairing -----------------------------------------------------------------

RegisterDeviceResponse APIClient::registerDevice(const std::string& platform, const std::optional<std::string>& name)
{
    nlohmann::json body = {{"platform", platform}};
    // An empty name is treated like none and the key is left out.
    if (name && !name->empty())
        body["name"] = *name;
    RequestOptions options = withBody(std::move(body));
    options.auth = false;
    return request<RegisterDeviceResponse>(ApiPath("/v1/devices"), "POST", options);
}

void APIClient::updateDeviceName(const std::string& name)
{
    requestVoid(ApiPath("/v1/devices/self"), "PATCH", withBody({{"name", name}}));
}

DevicePairingSession APIClient::createDevicePairing()
{
    // No options are passed, so the POST goes with the defaults and no body.
    return request<DevicePairingSession>(ApiPath("/v1/device-pairings"), "POST");
}

DevicePairingState APIClient::fetchDevicePairing(const std::string& code)
{
    return request<DevicePairingState>(ApiPath("/v1/device-pairings").segment(code), "GET");
}

void APIClient::submitDevicePairing(const std::string& code)
{
    requestVoid(ApiPath("/v1/device-pairings").segment(code).then("/submit"), "POST");
}

std::vector<PairedDevice> APIClient::approveDevicePairing(const std::string& code)
{
    using Answer = answer::List<PairedDevice, "devices">;
    // Approving answers with the device list, returned as it is.
    return request<Answer>(ApiPath("/v1/device-pairings").segment(code).then("/approve"), "POST").items;
}

void APIClient::rejectDevicePairing(const std::string& code)
{
    requestVoid(ApiPath("/v1/device-pairings").segment(code).then("/reject"), "POST");
}

void APIClient::cancelDevicePairing(const std::string& code)
{
    requestVoid(ApiPath("/v1/device-pairings").segment(code), "DELETE");
}

std::vector<PairedDevice> APIClient::listPairedDevices()
{
    using Answer = answer::List<PairedDevice, "devices">;
    return request<Answer>(ApiPath("/v1/identity/devices"), "GET").items;
}

void APIClient::unlinkPairedDevice(const std::string& deviceId)
{
    requestVoid(ApiPath("/v1/identity/devices").segment(deviceId), "DELETE");
}

// ---- Subscriptions, house ads, announcements ----------------------------------------------------

std::vector<SubscriptionSummary> APIClient::listSubscriptions()
{
    using Answer = answer::List<SubscriptionSummary, "subscriptions">;
    std::vector<SubscriptionSummary> subscriptions = request<Answer>(ApiPath("/v1/subscriptions"), "GET").items;
    return subscriptions;
}

std::vector<HouseAd> APIClient::listHouseAds()
{
    using Answer = answer::List<HouseAd, "house_ads">;
    RequestOptions options;
    // House ads are fetched without the device credential.
    options.auth = false;
    return request<Answer>(ApiPath("/v1/house-ads"), "GET", options).items;
}

std::vector<Announcement> APIClient::listAnnouncements(const std::string& kind)
{
    using Answer = answer::List<Announcement, "announcements">;
    RequestOptions options;
    // The kind is always sent, even when empty.
    options.query = {{"kind", kind}};
    return request<Answer>(ApiPath("/v1/announcements"), "GET", options).items;
}

// ---- Receiver -----------------------------------------------------------------------------------

SubscribeResponse APIClient::subscribe(const std::string& code, const std::optional<std::string>& externalId,
                                       bool confirmDuplicate)
{
    // Without confirmDuplicate the key is left out rather than sent as false.
    SubscribeBody body{code, externalId, confirmDuplicate ? std::optional<bool>(true) : std::nullopt};
    return request<SubscribeResponse>(ApiPath("/v1/subscriptions"), "POST", withBody(encodeJson(body)));
}

void APIClient::unsubscribe(const std::string& subscriptionId)
{
    requestVoid(ApiPath("/v1/subscriptions").segment(subscriptionId), "DELETE");
}

void APIClient::bindExternalID(const std::string& subscriptionId, const std::string& externalId, bool confirmDuplicate)
{
    // As with subscribing, confirm_duplicate is either true or not sent at all.
    BindExternalBody body{externalId, confirmDuplicate ? std::optional<bool>(true) : std::nullopt};
    requestVoid(ApiPath("/v1/subscriptions").segment(subscriptionId).then("/external"), "PUT",
                withBody(encodeJson(body)));
}

std::string APIClient::requestExternalIDRelease(const std::string& code, const std::string& externalId)
{
    using Answer = answer::One<std::string, "request_id">;
    // The answer is only the new request's identifier, read from "request_id".
    return request<Answer>(ApiPath("/v1/external-release-requests"), "POST",
                           withBody({{"subscribe_code", code}, {"external_id", externalId}}))
        .value;
}

InboxPage APIClient::fetchInbox(const InboxQuery& query, std::vector<SkippedInboxItem>* skipped)
{
    RequestOptions options;
    // The limit is always sent; the four optional parameters are added in this fixed order and
    // only when set.
    options.query.push_back({"limit", std::to_string(query.limit)});
    const std::pair<const char*, const std::optional<std::string>*> optionalItems[] = {
        {"cursor", &query.cursor}, {"since", &query.since}, {"app", &query.app}, {"q", &query.q}};
    for (const auto& [name, value] : optionalItems) {
        if (*value)
            options.query.push_back({name, **value});
    }
    // send returns the raw answer, so the inbox body is parsed here instead of being decoded in
    // one step.
    nlohmann::json document = parseAnswer(send(ApiPath("/v1/inbox"), "GET", options).body);

    // The items are taken out and read one at a time; the page around them is read as a whole.
    nlohmann::json items = nlohmann::json::array();
    if (document.is_object()) {
        if (const auto found = document.find("messages"); found != document.end() && found->is_array()) {
            // The messages are moved out and replaced with an empty array, so decoding the page
            // below cannot fail on a bad item; when "messages" is missing or not an array, items
            // stays empty and the page decode decides what happens.
            items = std::move(*found);
            *found = nlohmann::json::array();
        }
    }
    // A page with more items than asked for is taken as it is: the answer's size is bounded by the
    // byte cap whatever the count, and refusing it would only ask for the same page again.
    InboxPage page = decodeJson<InboxPage>(document);
    page.messages.reserve(items.size());
    for (const nlohmann::json& item : items) {
        // Only a DecodingError is caught; any other exception from an item still ends the call.
        try {
            page.messages.push_back(decodeJson<InboxItem>(item));
        } catch (const DecodingError& error) {
            // With no sink for skipped items, a bad item is dropped without a trace.
            if (!skipped)
                continue;
            SkippedInboxItem left;
            if (item.is_object()) {
                // The identifier is recorded only when it is a string; otherwise the skipped entry
                // has none and only the reason.
                if (const auto id = item.find("message_id"); id != item.end() && id->is_string())
                    left.messageId = id->get<std::string>();
            }
            left.reason = error.what();
            skipped->push_back(std::move(left));
        }
    }
    return page;
}

UnreadCounts APIClient::fetchUnreadCounts()
{
    return request<UnreadCounts>(ApiPath("/v1/inbox/unread-counts"), "GET");
}

void APIClient::markAppRead(const std::string& channelId)
{
    // The answer's count is read (a malformed answer still fails) but not passed on.
    using Answer = answer::One<std::int64_t, "read">;
    // Decoding still requires "read" to be an integer, but the value is discarded.
    request<Answer>(ApiPath("/v1/inbox/read"), "POST", withBody({{"application_id", channelId}}));
}

void APIClient::deleteMessage(const std::string& messageId)
{
    try {
        requestVoid(ApiPath("/v1/inbox").segment(messageId), "DELETE");
    } catch (const APIError& error) {
        // A 404 means the message is already gone, so it counts as success; any other refusal is
        // thrown on.
        if (error.status() != 404)
            throw;
    }
}

std::int64_t APIClient::deleteMessages(const std::vector<std::string>& messageIds)
{
    // An empty list returns 0 without asking the service.
    if (messageIds.empty())
        return 0;
    using Answer = answer::One<std::int64_t, "deleted">;
    return request<Answer>(ApiPath("/v1/inbox/delete"), "POST", withBody({{"message_ids", messageIds}})).value;
}

std::int64_t APIClient::deleteAppMessages(const std::string& channelId)
{
    using Answer = answer::One<std::int64_t, "deleted">;
    // The same delete path as deleteMessages; the body key decides whether ids or a whole channel
    // are deleted.
    return request<Answer>(ApiPath("/v1/inbox/delete"), "POST", withBody({{"application_id", channelId}})).value;
}

ReplyResponse APIClient::replyChoice(const std::string& messageId, const std::string& choice)
{
    return request<ReplyResponse>(ApiPath("/v1/messages").segment(messageId).then("/reply"), "POST",
                                  withBody({{"choice", choice}}));
}

ReplyResponse APIClient::replyText(const std::string& messageId, const std::string& text)
{
    // Choice and text replies share one path; only the body key differs, "choice" or "body".
    return request<ReplyResponse>(ApiPath("/v1/messages").segment(messageId).then("/reply"), "POST",
                                  withBody({{"body", text}}));
}

PairingCreateResponse APIClient::createPairingCode()
{
    // Creating sends an empty JSON object, whereas redeeming below sends no body at all.
    return request<PairingCreateResponse>(ApiPath("/v1/pairing-codes"), "POST",
                                          withBody(nlohmann::json::object()));
}

PairingRedeemResponse APIClient::redeemPairingCode(const std::string& code)
{
    return request<PairingRedeemResponse>(ApiPath("/v1/pairing-codes").segment(code).then("/redeem"), "POST");
}

PairingStatusResponse APIClient::fetchPairingCodeStatus(const std::string& code)
{
    return request<PairingStatusResponse>(ApiPath("/v1/pairing-codes").segment(code), "GET");
}

} // namespace pelimo
