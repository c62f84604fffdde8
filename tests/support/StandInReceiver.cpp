// The stand-in's device-side endpoints: registration, device pairing, subscriptions, inbox,
// replies, pairing codes, house ads and announcements; plus the router and shared helpers.

#include "tests/support/StandInRouter.h"

#include <algorithm>
#include <random>

namespace pelimo::standin {

namespace {

// Call::device and Call::account throw this, so any endpoint that asks for the caller ends here
// when the credentials are absent or not recognised.
Response unauthorized()
{
    return Response::error(401, "unauthorized", "authentication required");
}

// The default text is generic. Lookups for pairings, subscriptions and messages pass their own
// text. pairingFor throws the result instead of returning it.
Response notFound(std::string what = "not found")
{
    return Response::error(404, "not_found", std::move(what));
}

// Upper-case letters and digits without the look-alikes I, O, 0 and 1.
std::string randomCode(std::size_t length)
{
    // With 32 symbols, a 6-character code has 32^6 = 1,073,741,824 possible values. Pairing codes
    // use 6 characters and device tokens use 24.
    return randomText("ABCDEFGHJKLMNPQRSTUVWXYZ23456789", length);
}

// This is a linear scan over all subscriptions. It returns the first match for this device and
// channel in the map's iteration order, or nullptr when the device has no subscription there.
const Subscription* subscriptionOf(const State& state, const std::string& deviceId, const std::string& channelId)
{
    for (const auto& [id, subscription] : state.subscriptions) {
        if (subscription.deviceId == deviceId && subscription.channelId == channelId)
            return &subscription;
    }
    return nullptr;
}

// The device's deliveries, with their messages; newest message first.
std::vector<std::pair<Message*, Delivery*>> inboxOf(State& state, const Device& device)
{
    std::vector<std::pair<Message*, Delivery*>> items;
    // Walking the messages in reverse gives newest first, because the endpoints here append new
    // messages at the end with push_back.
    for (auto message = state.messages.rbegin(); message != state.messages.rend(); ++message) {
        for (Delivery& delivery : message->deliveries) {
            // A delivery whose subscription has been erased, for example by DELETE
            // /v1/subscriptions/{}, fails this lookup and drops out of every inbox view.
            const auto subscription = state.subscriptions.find(delivery.subscriptionId);
            if (!delivery.deleted && subscription != state.subscriptions.end()
                && subscription->second.deviceId == device.id) {
                // The pointers go straight into state.messages and its deliveries. Callers
                // therefore mark reads, deletions and replies in place without a second lookup.
                items.emplace_back(&*message, &delivery);
            }
        }
    }
    return items;
}

// Refuses an external identifier that another member of the channel holds, unless the member
// confirmed a duplicate and the channel does not insist on unique identifiers.
std::optional<Response> duplicateRefusal(const State& state, const Channel& channel, const std::string& externalId,
                                         const std::string& ownSubscriptionId, bool confirmed)
{
    // Every member of the channel is compared except the caller's own subscription. Resending the
    // identifier the caller already holds is therefore never a duplicate.
    for (const auto& [id, other] : state.subscriptions) {
        if (id != ownSubscriptionId && other.channelId == channel.id && other.externalId == externalId) {
            // A confirmed duplicate passes in any mode other than "required". In "required" mode
            // confirmation never helps, and the 409 carries the mode so the client can tell the
            // two apart.
            if (confirmed && channel.externalIdMode != "required")
                return std::nullopt;
            return Response::error(409, "external_id_duplicate", "이미 사용 중인 식별자입니다.", std::nullopt,
                                   channel.externalIdMode);
        }
    }
    return std::nullopt;
}

// Lists every device that shares self's identity, self included and flagged with is_self. A device
// that was never paired gets a one-element list.
nlohmann::json pairedDevicesJson(const State& state, const Device& self)
{
    nlohmann::json devices = nlohmann::json::array();
    for (const auto& [id, device] : state.devices) {
        if (device.identityId != self.identityId)
            continue;
        nlohmann::json entry = {{"id", device.id},
                                {"platform", device.platform},
                                {"created_at", formatInstant(device.createdAt)},
                                {"is_self", device.id == self.id}};
        putOptional(entry, "name", device.name);
        devices.push_back(entry);
    }
    return devices;
}

DevicePairing& pairingFor(Call& call, const std::string& code)
{
    // The lookup is by code alone. Checking who may see the pairing is left to callers such as
    // issuedPairing and the GET endpoint. An unknown code is thrown as a 404, so handlers need no
    // check of their own.
    const auto it = call.state.devicePairings.find(code);
    if (it == call.state.devicePairings.end())
        throw notFound("pairing not found");
    DevicePairing& pairing = it->second;
    // A code ends at its expiry whether or not a device has submitted it: an undecided request
    // does not stay open for ever.
    if ((pairing.status == "pending" || pairing.status == "submitted") && pairing.expiresAt <= call.now)
        pairing.status = "expired";
    return pairing;
}

DevicePairing& issuedPairing(Call& call)
{
    // params.at(0) is the segment captured by "{}" in routes such as
    // /v1/device-pairings/{}/approve.
    DevicePairing& pairing = pairingFor(call, call.params.at(0));
    // A pairing issued by another device answers with the same 404 as an unknown code, so the
    // caller sees both cases alike.
    if (pairing.issuerDeviceId != call.device().id)
        throw notFound("pairing not found");
    return pairing;
}

std::int64_t secondsLeft(Instant until, Instant now)
{
    // Clamps at zero, so an expired code reports expires_in 0 rather than a negative count.
    // duration_cast truncates: 90.9 seconds left reports 90.
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(until - now).count());
}

// Subscribes the device to every channel and hands it the broadcasts already sent there.
void enroll(State& state, const Device& device, Instant now)
{
    for (const auto& [channelId, channel] : state.channels) {
        // Channels whose enrollsNewDevices flag is off are skipped.
        if (!channel.enrollsNewDevices)
            continue;
        // The subscription starts without an external identifier, whatever the channel's
        // externalIdMode, because registration supplies none.
        Subscription subscription{state.newId("sub"), channelId, device.id, std::nullopt, true, {}, {}, now};
        state.subscriptions[subscription.id] = subscription;
        // Backfill step: each broadcast already sent on the channel gains a delivery for the new
        // subscription, so the new device's inbox shows that history. Messages aimed at a single
        // subscription, such as welcomes, are not copied.
        for (Message& message : state.messages) {
            if (message.channelId == channelId && message.target == "broadcast")
                message.deliveries.push_back(Delivery::to(subscription.id));
        }
    }
}

} // namespace

// ---- Router and helpers -------------------------------------------------------------------------

std::vector<std::string> pathSegments(std::string_view path)
{
    std::vector<std::string> parts;
    // Only one leading slash is stripped. The rest is split on every slash and empty pieces are
    // kept. For example, "/v1/inbox/" gives "v1", "inbox" and "", so a trailing slash adds a
    // segment and the path no longer matches "/v1/inbox". An empty path gives a single empty
    // segment.
    if (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    while (true) {
        const auto slash = path.find('/');
        parts.emplace_back(path.substr(0, slash));
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

void putOptional(nlohmann::json& object, const char* key, const std::optional<std::string>& value)
{
    // An empty optional leaves the key out entirely instead of writing null.
    if (value)
        object[key] = *value;
}

void putOptional(nlohmann::json& object, const char* key, const std::optional<Instant>& value)
{
    if (value)
        object[key] = formatInstant(*value);
}

std::string randomText(std::string_view alphabet, std::size_t length)
{
    // thread_local gives each thread its own generator, seeded once from std::random_device, so
    // concurrent callers never share generator state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    // The distribution's bounds are inclusive, so size() - 1 is the last index. The alphabet must
    // not be empty.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        text += alphabet[pick(generator)];
    return text;
}

void Router::add(std::string method, std::string_view path, Endpoint endpoint)
{
    // Patterns are split once, here at registration. Segments spelled "{}" become parameters when
    // a request is matched.
    routes_.push_back({std::move(method), pathSegments(path), std::move(endpoint)});
}

const EndpointRoute* Router::find(const RecordedRequest& request, std::vector<std::string>& params) const
{
    // Only routes with the same method and segment count compete. The one with the most literal
    // segments wins. For example, if /v1/devices/self and /v1/devices/{} were both registered for
    // one method, the request /v1/devices/self would pick the first (3 literals against 2). A tie
    // keeps the route added earliest, because only a strictly larger count replaces it.
    const EndpointRoute* best = nullptr;
    // Starting at -1 lets a pattern made only of "{}" segments, which has 0 literals, still win
    // when nothing better matches.
    int bestLiterals = -1;
    for (const EndpointRoute& route : routes_) {
        if (route.method != request.method || route.pattern.size() != request.segments.size())
            continue;
        // Captures go into a scratch vector, so params is only overwritten by a route that
        // actually becomes the best.
        std::vector<std::string> found;
        int literals = 0;
        bool match = true;
        // The loop stops at the first literal that differs, because match is part of the
        // condition.
        for (std::size_t i = 0; i < route.pattern.size() && match; ++i) {
            if (route.pattern[i] == "{}") {
                found.push_back(request.segments[i]);
            } else {
                match = route.pattern[i] == request.segments[i];
                ++literals;
            }
        }
        if (match && literals > bestLiterals) {
            best = &route;
            bestLiterals = literals;
            params = std::move(found);
        }
    }
    // Returns nullptr when nothing matched. params is then left as the caller passed it.
    return best;
}

const Device& Call::device() const
{
    const auto authorization = request.header("Authorization");
    // The header must begin with exactly "Bearer ", capitalised and with one space. The token is
    // everything after those 7 characters.
    if (!authorization || !authorization->starts_with("Bearer "))
        throw unauthorized();
    // The token is resolved again on every call, and the returned reference points into
    // state.devices.
    const Device* device = state.deviceByToken(authorization->substr(7));
    if (device == nullptr)
        throw unauthorized();
    return *device;
}

const ConsoleAccount& Call::account() const
{
    const auto cookie = request.header("Cookie");
    if (!cookie)
        throw unauthorized();
    // Walks the Cookie header pair by pair, split on ';' with leading spaces dropped, looking for
    // the first pel_session.
    std::string_view rest(*cookie);
    while (!rest.empty()) {
        const auto semicolon = rest.find(';');
        std::string_view pair = rest.substr(0, semicolon);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        if (pair.starts_with("pel_session=")) {
            // 12 is the length of "pel_session=". An unknown session is a 401 at once, and later
            // cookie pairs are not consulted.
            if (const auto id = state.accountBySession(pair.substr(12)))
                return state.accounts.at(*id);
            throw unauthorized();
        }
        if (semicolon == std::string_view::npos)
            break;
        rest.remove_prefix(semicolon + 1);
    }
    throw unauthorized();
}

nlohmann::json Call::body() const
{
    const nlohmann::json parsed = request.json();
    // Any JSON value other than an object, including arrays and null, is a 400.
    if (!parsed.is_object())
        throw Response::error(400, "invalid_body", "JSON object expected");
    return parsed;
}

std::string Call::text(const nlohmann::json& body, const char* key) const
{
    const auto it = body.find(key);
    // A key that is present but holds a non-string value, such as a number, counts as missing.
    if (it == body.end() || !it->is_string())
        throw Response::error(400, "invalid_body", std::string("missing ") + key);
    return it->get<std::string>();
}

std::string cursorFor(char kind, std::int64_t number)
{
    // For example, cursorFor('s', 42) gives "s42". The letter keeps sync cursors ('s') apart from
    // paging cursors ('c').
    return std::string(1, kind) + std::to_string(number);
}

std::optional<std::int64_t> cursorNumber(const std::string& cursor, char kind)
{
    // A cursor with the wrong letter is refused, so a 'c' cursor passed as since fails. stoll
    // reads a leading number and ignores trailing text, so "s12x" reads as 12. "sx" or an
    // out-of-range number makes stoll throw, and both map to nullopt.
    if (cursor.size() < 2 || cursor.front() != kind)
        return std::nullopt;
    try {
        return std::stoll(cursor.substr(1));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

nlohmann::json appRefJson(const Channel& channel)
{
    nlohmann::json ref = {{"id", channel.id}, {"name", channel.name}};
    putOptional(ref, "icon", channel.icon);
    return ref;
}

nlohmann::json inboxItemJson(const Message& message, const Delivery& delivery, const Channel& channel)
{
    // thread_id and application are always present. The optional fields below appear only when
    // set.
    nlohmann::json item = {{"message_id", message.id},
                           {"kind", message.kind},
                           {"body", message.body},
                           {"priority", message.priority},
                           {"created_at", formatInstant(message.createdAt)},
                           {"application", appRefJson(channel)},
                           {"thread_id", message.threadId}};
    putOptional(item, "title", message.title);
    putOptional(item, "url", message.url);
    putOptional(item, "image", message.image);
    putOptional(item, "icon", message.icon);
    putOptional(item, "expires_at", message.expiresAt);
    putOptional(item, "read_at", delivery.readAt);
    if (message.choices)
        item["choices"] = *message.choices;
    // Only "ask" messages carry reply_state. It is "answered" when this delivery has a reply.
    // Otherwise it is "expired" once expiresAt has passed, judged against now() because no request
    // time reaches this function, and "none" before that.
    if (message.kind == "ask") {
        if (delivery.reply) {
            item["reply_state"] = "answered";
            // A chosen option is preferred. A free-text reply with no body shows as an empty
            // string.
            item["my_reply"] = delivery.reply->choice ? *delivery.reply->choice : delivery.reply->body.value_or("");
            putOptional(item, "reply_seen_at", delivery.reply->seenAt);
        } else {
            item["reply_state"] = message.expiresAt && *message.expiresAt <= now() ? "expired" : "none";
        }
    }
    return item;
}

nlohmann::json subscriptionJson(const Subscription& subscription, const Channel& channel)
{
    // external_bound reports only whether an identifier is set, while external_id itself is added
    // only when it exists.
    nlohmann::json entry = {{"application_id", channel.id},
                            {"subscription_id", subscription.id},
                            {"application_name", channel.name},
                            {"subscribe_code", channel.subscribeCode},
                            {"external_bound", subscription.externalId.has_value()},
                            {"external_id_mode", channel.externalIdMode},
                            {"created_at", formatInstant(subscription.createdAt)}};
    putOptional(entry, "application_icon", channel.icon);
    putOptional(entry, "application_description", channel.description);
    putOptional(entry, "external_id", subscription.externalId);
    return entry;
}

// Each delivery falls into exactly one of failed, queued and sent, and any other status counts as
// sent. read is counted separately, so one delivery can be both sent and read. Example: statuses
// failed, queued and delivered, with the last one read, give queued 1, sent 1, failed 1 and read
// 1.
nlohmann::json deliveryCountsJson(const Message& message)
{
    std::int64_t sent = 0, failed = 0, read = 0, queued = 0;
    for (const Delivery& delivery : message.deliveries) {
        if (delivery.status == "failed")
            ++failed;
        else if (delivery.status == "queued")
            ++queued;
        else
            ++sent;
        if (delivery.readAt)
            ++read;
    }
    return {{"queued", queued}, {"sent", sent}, {"failed", failed}, {"read", read}};
}

// ---- Endpoints ----------------------------------------------------------------------------------

void addReceiverEndpoints(Router& router)
{
    // Devices
    router.add("POST", "/v1/devices", [](Call& call) {
        // No Authorization is needed here, since registering is how a device obtains its bearer
        // token.
        const nlohmann::json body = call.body();
        Device device;
        device.id = call.state.newId("dev");
        // The token is "tok_" followed by 24 code characters.
        device.token = "tok_" + randomCode(24);
        device.platform = call.text(body, "platform");
        if (const auto name = body.find("name"); name != body.end() && name->is_string())
            device.name = name->get<std::string>();
        // Each new device gets a fresh identity of its own. Device pairing later moves a joiner
        // onto the issuer's identity.
        device.identityId = call.state.newId("idn");
        device.createdAt = call.now;
        call.state.devices[device.id] = device;
        // The state-wide enrollNewDevices switch gates enrollment on top of each channel's own
        // flag. It runs after the device is stored.
        if (call.state.enrollNewDevices)
            enroll(call.state, device, call.now);
        return Response::json({{"device_id", device.id}, {"device_token", device.token}}, 201);
    });
    router.add("PATCH", "/v1/devices/self", [](Call& call) {
        const std::string id = call.device().id;
        // For an assignment the right side is evaluated first, so a missing or non-string name
        // throws a 400 before the device is touched.
        call.state.devices[id].name = call.text(call.body(), "name");
        return Response::json({{"status", "ok"}});
    });

    // Device pairing
    router.add("POST", "/v1/device-pairings", [](Call& call) {
        DevicePairing pairing;
        pairing.code = randomCode(6);
        pairing.issuerDeviceId = call.device().id;
        // Right after creation, expires_in equals devicePairingTtl in whole seconds.
        pairing.expiresAt = call.now + call.state.devicePairingTtl;
        call.state.devicePairings[pairing.code] = pairing;
        return Response::json({{"code", pairing.code},
                               {"expires_at", formatInstant(pairing.expiresAt)},
                               {"expires_in", secondsLeft(pairing.expiresAt, call.now)}},
                              201);
    });
    router.add("GET", "/v1/device-pairings/{}", [](Call& call) {
        const Device& device = call.device();
        DevicePairing& pairing = pairingFor(call, call.params.at(0));
        // Only the issuer and the joiner may read the status. pairingFor may already have switched
        // it to expired.
        if (pairing.issuerDeviceId != device.id && pairing.joinerDeviceId != device.id)
            throw notFound("pairing not found");
        nlohmann::json state = {{"status", pairing.status},
                                {"expires_at", formatInstant(pairing.expiresAt)},
                                {"expires_in", secondsLeft(pairing.expiresAt, call.now)}};
        // The joiner only exists after a submit, so a fresh code reports no joiner.
        if (pairing.joinerDeviceId) {
            const Device& joiner = call.state.devices.at(*pairing.joinerDeviceId);
            nlohmann::json entry = {{"platform", joiner.platform}};
            putOptional(entry, "name", joiner.name);
            state["joiner"] = entry;
        }
        return Response::json(state);
    });
    router.add("POST", "/v1/device-pairings/{}/submit", [](Call& call) {
        const Device& device = call.device();
        DevicePairing& pairing = pairingFor(call, call.params.at(0));
        const Device& issuer = call.state.devices.at(pairing.issuerDeviceId);
        // The order of checks decides the error. Expiry comes first (410), then self-pairing, then
        // an identity already shared, then status. So a device already on the issuer's identity
        // gets already_paired even for a pending code, while an approved, rejected or cancelled
        // code gives already_submitted.
        if (pairing.status == "expired")
            return Response::error(410, "code_expired", "code expired");
        if (issuer.id == device.id)
            return Response::error(409, "self_pairing", "cannot pair with itself");
        if (issuer.identityId == device.identityId)
            return Response::error(409, "already_paired", "already paired");
        if (pairing.status != "pending")
            return Response::error(409, "already_submitted", "already submitted");
        // Submitting only records the joiner. Identities are merged on approve.
        pairing.joinerDeviceId = device.id;
        pairing.status = "submitted";
        return Response::json({{"status", pairing.status}});
    });
    router.add("POST", "/v1/device-pairings/{}/approve", [](Call& call) {
        DevicePairing& pairing = issuedPairing(call);
        if (pairing.status != "submitted" || !pairing.joinerDeviceId)
            return Response::error(409, "not_submitted", "nothing to approve");
        const Device& issuer = call.state.devices.at(pairing.issuerDeviceId);
        // Counts the devices already on the issuer's identity, the issuer included. With
        // devicesPerIdentity 3, two linked devices may take a third, but three are refused, so the
        // cap is the largest total after the join.
        std::size_t linked = 0;
        for (const auto& [id, device] : call.state.devices)
            linked += device.identityId == issuer.identityId ? 1 : 0;
        if (linked >= call.state.devicesPerIdentity)
            return Response::error(409, "identity_full", "too many devices");
        // Only the joiner moves. Devices that shared its old identity stay on it, and its
        // subscriptions are unchanged.
        call.state.devices.at(*pairing.joinerDeviceId).identityId = issuer.identityId;
        pairing.status = "approved";
        // The list is built from the issuer's view, so is_self marks the issuer, not the joiner.
        return Response::json({{"devices", pairedDevicesJson(call.state, issuer)}});
    });
    router.add("POST", "/v1/device-pairings/{}/reject", [](Call& call) {
        // The status is set whatever it was before, even approved or expired. Reject and cancel
        // differ only in the stored status and the response.
        issuedPairing(call).status = "rejected";
        return Response::json({{"status", "rejected"}});
    });
    router.add("DELETE", "/v1/device-pairings/{}", [](Call& call) {
        issuedPairing(call).status = "cancelled";
        return Response::empty();
    });
    router.add("GET", "/v1/identity/devices", [](Call& call) {
        return Response::json({{"devices", pairedDevicesJson(call.state, call.device())}});
    });
    router.add("DELETE", "/v1/identity/devices/{}", [](Call& call) {
        const Device& self = call.device();
        const auto other = call.state.devices.find(call.params.at(0));
        // Unknown ids, devices on another identity and the caller itself all get the same 404.
        if (other == call.state.devices.end() || other->second.identityId != self.identityId || other->first == self.id)
            return Response::error(404, "not_paired", "device is not paired");
        // Unpairing gives the removed device a brand-new identity. The caller and any other paired
        // devices stay together.
        other->second.identityId = call.state.newId("idn");
        return Response::empty();
    });

    // Subscriptions, house ads, announcements
    router.add("GET", "/v1/subscriptions", [](Call& call) {
        const Device& device = call.device();
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [id, subscription] : call.state.subscriptions) {
            // Only this device's subscriptions are listed. Paired devices on the same identity do
            // not share them.
            if (subscription.deviceId == device.id)
                list.push_back(subscriptionJson(subscription, call.state.channels.at(subscription.channelId)));
        }
        return Response::json({{"subscriptions", list}});
    });
    router.add("GET", "/v1/house-ads", [](Call& call) {
        // No authentication is needed: device() is never called here.
        return Response::json({{"house_ads", call.state.houseAds}});
    });
    router.add("GET", "/v1/announcements", [](Call& call) {
        // Called only for the 401 it throws when the token is missing or unknown.
        call.device();
        // A missing kind becomes "". That matches only announcements whose kind is empty or
        // absent, because value() yields "" for both.
        const std::string kind = call.request.queryValue("kind").value_or("");
        nlohmann::json list = nlohmann::json::array();
        for (const auto& announcement : call.state.announcements) {
            if (announcement.value("kind", "") == kind)
                list.push_back(announcement);
        }
        return Response::json({{"announcements", list}});
    });
    router.add("POST", "/v1/subscriptions", [](Call& call) {
        const Device& device = call.device();
        const nlohmann::json body = call.body();
        const Channel* channel = call.state.channelByCode(call.text(body, "subscribe_code"));
        if (channel == nullptr)
            return Response::error(404, "invalid_code", "구독 코드를 찾을 수 없습니다.");
        std::optional<std::string> externalId;
        if (const auto it = body.find("external_id"); it != body.end() && it->is_string())
            externalId = it->get<std::string>();
        // nlohmann's value() throws if confirm_duplicate is present but not a boolean.
        const bool confirmed = body.value("confirm_duplicate", false);

        // Subscribing again is allowed. An existing subscription is updated instead of duplicated,
        // and the answer is 200 instead of 201.
        const Subscription* existing = subscriptionOf(call.state, device.id, channel->id);
        // The identifier is demanded only on a first subscription. An existing subscriber may
        // resend the code without one.
        if (!existing && channel->externalIdMode == "required" && !externalId) {
            return Response::error(422, "external_id_required", "식별자가 필요합니다.",
                                   channel->externalIdPrompt.value_or("이름을 입력하세요"), channel->externalIdMode);
        }
        if (externalId) {
            // The existing subscription's id is passed so that its own identifier is not counted
            // as a duplicate. An empty id exempts nothing.
            if (auto refusal = duplicateRefusal(call.state, *channel, *externalId, existing ? existing->id : "", confirmed))
                return *refusal;
        }
        std::string subscriptionId;
        if (existing) {
            subscriptionId = existing->id;
            // Without a new identifier the old binding is kept, not cleared.
            if (externalId)
                call.state.subscriptions[subscriptionId].externalId = externalId;
        } else {
            Subscription subscription{call.state.newId("sub"), channel->id, device.id, externalId, true, {}, {}, call.now};
            subscriptionId = subscription.id;
            call.state.subscriptions[subscription.id] = subscription;
            // A welcome goes only to new subscriptions, and only when the welcome text is
            // non-empty. It targets this one subscription, so enroll never copies it to other
            // devices, and it starts its own thread.
            if (channel->welcomeMessage && !channel->welcomeMessage->empty()) {
                Message welcome;
                welcome.id = call.state.newId("msg");
                // sequence comes from the shared counter that inbox cursors compare against, so
                // the welcome sorts after every earlier message.
                welcome.sequence = call.state.nextNumber++;
                welcome.channelId = channel->id;
                welcome.title = channel->welcomeTitle;
                welcome.body = *channel->welcomeMessage;
                welcome.createdAt = call.now;
                welcome.threadId = welcome.id;
                welcome.target = "sub:" + subscription.id;
                welcome.deliveries.push_back(Delivery::to(subscription.id));
                call.state.messages.push_back(welcome);
            }
        }
        // Re-read from the map so the answer reflects the identifier just stored, for both new and
        // existing subscriptions.
        const Subscription& stored = call.state.subscriptions.at(subscriptionId);
        nlohmann::json answer = {{"subscription_id", stored.id},
                                 {"external_bound", stored.externalId.has_value()},
                                 {"external_id_mode", channel->externalIdMode}};
        putOptional(answer, "external_id_prompt", channel->externalIdPrompt);
        return Response::json(answer, existing ? 200 : 201);
    });
    router.add("DELETE", "/v1/subscriptions/{}", [](Call& call) {
        const Device& device = call.device();
        const auto it = call.state.subscriptions.find(call.params.at(0));
        if (it == call.state.subscriptions.end() || it->second.deviceId != device.id)
            return notFound("subscription not found");
        // Deliveries to the removed subscription remain inside their messages. They drop out of
        // inbox views because inboxOf can no longer find the subscription.
        call.state.subscriptions.erase(it);
        return Response::empty();
    });
    router.add("PUT", "/v1/subscriptions/{}/external", [](Call& call) {
        const Device& device = call.device();
        const nlohmann::json body = call.body();
        const auto it = call.state.subscriptions.find(call.params.at(0));
        if (it == call.state.subscriptions.end() || it->second.deviceId != device.id)
            return notFound("subscription not found");
        const std::string externalId = call.text(body, "external_id");
        const Channel& channel = call.state.channels.at(it->second.channelId);
        // Passing the subscription's own id exempts the identifier it already holds. Unlike POST
        // /v1/subscriptions, external_id is mandatory here.
        if (auto refusal = duplicateRefusal(call.state, channel, externalId, it->first, body.value("confirm_duplicate", false)))
            return *refusal;
        it->second.externalId = externalId;
        return Response::json({{"status", "ok"}});
    });
    router.add("POST", "/v1/external-release-requests", [](Call& call) {
        const Device& device = call.device();
        const nlohmann::json body = call.body();
        const Channel* channel = call.state.channelByCode(call.text(body, "subscribe_code"));
        if (channel == nullptr)
            return Response::error(404, "invalid_code", "구독 코드를 찾을 수 없습니다.");
        // Recorded as pending with the caller's platform and device. Nothing here checks that the
        // identifier is in use or changes any subscription.
        ReleaseRequest request{call.state.newId("rel"), channel->id, call.text(body, "external_id"), device.platform,
                               device.id, call.now, "pending"};
        call.state.releaseRequests[request.id] = request;
        return Response::json({{"request_id", request.id}}, 201);
    });

    // Inbox
    router.add("GET", "/v1/inbox", [](Call& call) {
        const Device& device = call.device();
        // limit defaults to 50 and is clamped to 1..500, so 0 gives 1 and 9999 gives 500. stoll
        // reads a leading number, so "20abc" is 20. A non-numeric or out-of-range value is a 400.
        std::size_t limit = 50;
        if (const auto text = call.request.queryValue("limit")) {
            try {
                limit = static_cast<std::size_t>(std::clamp(std::stoll(*text), 1LL, 500LL));
            } catch (const std::exception&) {
                return Response::error(400, "invalid_limit", "limit must be a number");
            }
        }
        // inboxExtraItems is added after clamping, so a page can hold more than 500 items.
        limit += call.state.inboxExtraItems;
        const auto app = call.request.queryValue("app");
        const auto search = call.request.queryValue("q");
        const auto since = call.request.queryValue("since");
        const auto cursor = call.request.queryValue("cursor");

        std::vector<std::pair<Message*, Delivery*>> items = inboxOf(call.state, device);
        // app must equal the channel id exactly. q is a case-sensitive substring test on the body
        // or the title.
        std::erase_if(items, [&](const auto& item) {
            const Message& message = *item.first;
            if (app && message.channelId != *app)
                return true;
            if (search && message.body.find(*search) == std::string::npos
                && message.title.value_or("").find(*search) == std::string::npos)
                return true;
            return false;
        });
        // newest is the highest sequence over all messages, not only this device's. Sync cursors
        // can therefore move past messages the device never received.
        std::int64_t newest = 0;
        for (const Message& message : call.state.messages)
            newest = std::max(newest, message.sequence);

        nlohmann::json page = {{"retention_days", call.state.retentionDays}};
        nlohmann::json messages = nlohmann::json::array();
        if (since) {
            // Newer than the position, oldest first, so the position can advance page by page.
            const std::optional<std::int64_t> sincePosition = cursorNumber(*since, 's');
            if (!sincePosition)
                return Response::error(400, "invalid_cursor", "unknown cursor");
            const std::int64_t after = *sincePosition;
            // items were newest first, so reversing them walks oldest first.
            std::reverse(items.begin(), items.end());
            std::int64_t position = after;
            // Example: the device has sequences 3, 5 and 8, and since is "s4" with limit 1. The
            // first page returns 5 with cursor s5. The next returns 8 with cursor s8, because the
            // page is full and there is no jump. The next returns nothing and jumps to the global
            // newest.
            for (const auto& [message, delivery] : items) {
                if (message->sequence <= after)
                    continue;
                if (messages.size() >= limit)
                    break;
                messages.push_back(inboxItemJson(*message, *delivery, call.state.channels.at(message->channelId)));
                position = message->sequence;
            }
            // A page that is not full means nothing newer is waiting for this device, so the
            // cursor jumps to the global newest.
            if (messages.size() < limit)
                position = std::max(position, newest);
            page["sync_cursor"] = cursorFor('s', position);
        } else {
            // An empty cursor parameter is treated like none.
            const bool paged = cursor && !cursor->empty();
            const std::optional<std::int64_t> before = paged ? cursorNumber(*cursor, 'c') : std::nullopt;
            if (paged && !before)
                return Response::error(400, "invalid_cursor", "unknown cursor");
            std::int64_t last = 0;
            bool more = false;
            for (const auto& [message, delivery] : items) {
                // before is exclusive: cursor c12 returns messages with a sequence below 12,
                // newest first.
                if (before && message->sequence >= *before)
                    continue;
                // more is set only when an item exists beyond a full page. An exactly full last
                // page, such as 3 items with limit 3, gives no next_cursor.
                if (messages.size() >= limit) {
                    more = true;
                    break;
                }
                messages.push_back(inboxItemJson(*message, *delivery, call.state.channels.at(message->channelId)));
                last = message->sequence;
            }
            if (more)
                page["next_cursor"] = cursorFor('c', last);
            // Without since, sync_cursor is always the global newest, so a client can switch to
            // since-based syncing after its first page.
            page["sync_cursor"] = cursorFor('s', newest);
        }
        page["messages"] = messages;
        return Response::json(page);
    });
    router.add("GET", "/v1/inbox/unread-counts", [](Call& call) {
        const Device& device = call.device();
        // std::map keeps the counts ordered by channel id. Channels with nothing unread are left
        // out.
        std::map<std::string, std::int64_t> perChannel;
        std::int64_t total = 0;
        for (const auto& [message, delivery] : inboxOf(call.state, device)) {
            if (!delivery->readAt) {
                ++perChannel[message->channelId];
                ++total;
            }
        }
        nlohmann::json counts = nlohmann::json::array();
        for (const auto& [channel, unread] : perChannel)
            counts.push_back({{"application_id", channel}, {"unread", unread}});
        return Response::json({{"counts", counts}, {"total", total}});
    });
    router.add("POST", "/v1/inbox/read", [](Call& call) {
        const Device& device = call.device();
        const std::string channel = call.text(call.body(), "application_id");
        std::int64_t read = 0;
        for (const auto& [message, delivery] : inboxOf(call.state, device)) {
            // Only unread deliveries are marked, so already-read ones keep their original time.
            // read counts just those changed now.
            if (message->channelId == channel && !delivery->readAt) {
                delivery->readAt = call.now;
                ++read;
            }
        }
        return Response::json({{"read", read}});
    });
    router.add("DELETE", "/v1/inbox/{}", [](Call& call) {
        // inboxOf skips deleted deliveries, so deleting the same message twice gives 404 the
        // second time. If the device has several deliveries of the message, only the first found
        // is hidden.
        for (const auto& [message, delivery] : inboxOf(call.state, call.device())) {
            if (message->id == call.params.at(0)) {
                delivery->deleted = true;
                return Response::empty();
            }
        }
        return notFound("message not found");
    });
    router.add("POST", "/v1/inbox/delete", [](Call& call) {
        const Device& device = call.device();
        const nlohmann::json body = call.body();
        std::int64_t deleted = 0;
        // With a message_ids array, ids are compared as JSON values, so non-string entries never
        // match. Without that array, application_id is required. Already-deleted deliveries are
        // not counted.
        if (const auto ids = body.find("message_ids"); ids != body.end() && ids->is_array()) {
            for (const auto& [message, delivery] : inboxOf(call.state, device)) {
                if (std::find(ids->begin(), ids->end(), message->id) != ids->end()) {
                    delivery->deleted = true;
                    ++deleted;
                }
            }
        } else {
            const std::string channel = call.text(body, "application_id");
            for (const auto& [message, delivery] : inboxOf(call.state, device)) {
                if (message->channelId == channel) {
                    delivery->deleted = true;
                    ++deleted;
                }
            }
        }
        return Response::json({{"deleted", deleted}});
    });
    router.add("POST", "/v1/messages/{}/reply", [](Call& call) {
        const Device& device = call.device();
        const nlohmann::json body = call.body();
        for (const auto& [message, delivery] : inboxOf(call.state, device)) {
            if (message->id != call.params.at(0))
                continue;
            // Checks run in this order: the message kind, an existing reply, expiry against the
            // request time, and then the choice.
            if (message->kind != "ask")
                return Response::error(400, "not_a_question", "this message takes no answer");
            if (delivery->reply)
                return Response::error(409, "already_answered", "이미 응답했습니다.");
            if (message->expiresAt && *message->expiresAt <= call.now)
                return Response::error(410, "expired", "응답 기한이 지났습니다.");
            Reply reply;
            reply.createdAt = call.now;
            // A string choice must equal one of message.choices exactly, so a message without
            // choices rejects every choice. When no string choice is sent, body is required.
            if (const auto choice = body.find("choice"); choice != body.end() && choice->is_string()) {
                const auto& choices = message->choices.value_or(std::vector<std::string>{});
                if (std::find(choices.begin(), choices.end(), choice->get<std::string>()) == choices.end())
                    return Response::error(400, "invalid_choice", "no such choice");
                reply.choice = choice->get<std::string>();
            } else {
                reply.body = call.text(body, "body");
            }
            delivery->reply = reply;
            // The id is minted for the response and is not written into the stored reply.
            nlohmann::json answer = {{"id", call.state.newId("rep")}, {"created_at", formatInstant(call.now)}};
            putOptional(answer, "choice", reply.choice);
            putOptional(answer, "body", reply.body);
            return Response::json(answer, 201);
        }
        return notFound("message not found");
    });

    // Pairing codes: share one of this device's subscriptions with another device
    router.add("POST", "/v1/pairing-codes", [](Call& call) {
        const Device& device = call.device();
        const Subscription* shared = nullptr;
        for (const auto& [id, subscription] : call.state.subscriptions) {
            // The first subscription in map order is taken, then replaced by any later one that
            // has an external identifier. So the last identified subscription wins, or the first
            // one when none is identified.
            if (subscription.deviceId == device.id && (!shared || subscription.externalId))
                shared = &subscription;
        }
        if (shared == nullptr)
            return Response::error(409, "no_subscription", "nothing to share");
        // The code stays valid for pairingCodeLife from now and starts unredeemed.
        PairingCode code{randomCode(6), shared->id, call.now + call.state.pairingCodeLife, std::nullopt};
        call.state.pairingCodes[code.code] = code;
        return Response::json({{"code", code.code}, {"expires_at", formatInstant(code.expiresAt)}}, 201);
    });
    router.add("POST", "/v1/pairing-codes/{}/redeem", [](Call& call) {
        const Device& device = call.device();
        const auto it = call.state.pairingCodes.find(call.params.at(0));
        if (it == call.state.pairingCodes.end())
            return Response::error(404, "invalid_code", "unknown code");
        PairingCode& code = it->second;
        // Expiry is checked before direction, so an expired code gives code_expired even on the
        // device that issued it.
        if (code.expiresAt <= call.now)
            return Response::error(410, "code_expired", "code expired");
        const Subscription issuer = call.state.subscriptions.at(code.issuerSubscriptionId);
        // A code works once and never on the device that issued it. Both cases share one error.
        if (issuer.deviceId == device.id || code.redeemedSubscriptionId)
            return Response::error(409, "wrong_direction", "this code cannot be redeemed here");
        // The copy takes the channel and the external identifier but is a separate subscription.
        // Deliveries already made to the issuer are not copied.
        Subscription copy{call.state.newId("sub"), issuer.channelId, device.id, issuer.externalId, true, {}, {}, call.now};
        call.state.subscriptions[copy.id] = copy;
        code.redeemedSubscriptionId = copy.id;
        return Response::json({{"subscription_id", copy.id},
                               {"external_id", copy.externalId.value_or("")},
                               {"application", appRefJson(call.state.channels.at(copy.channelId))}});
    });
    router.add("GET", "/v1/pairing-codes/{}", [](Call& call) {
        const Device& device = call.device();
        const auto it = call.state.pairingCodes.find(call.params.at(0));
        // Only the device that owns the issuing subscription may query the code. Anyone else gets
        // the same 404 as for an unknown code.
        if (it == call.state.pairingCodes.end()
            || call.state.subscriptions.at(it->second.issuerSubscriptionId).deviceId != device.id)
            return Response::error(404, "invalid_code", "unknown code");
        const PairingCode& code = it->second;
        // Redeemed takes precedence over expired, so a code redeemed before its expiry keeps
        // reading "redeemed" afterwards.
        const char* state = code.redeemedSubscriptionId ? "redeemed" : code.expiresAt <= call.now ? "expired" : "pending";
        nlohmann::json status = {{"status", state}};
        putOptional(status, "subscription_id", it->second.redeemedSubscriptionId);
        return Response::json(status);
    });
}

} // namespace pelimo::standin
