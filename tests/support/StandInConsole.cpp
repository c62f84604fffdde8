// The stand-in's console endpoints: accounts and sessions, channels, members, sending, threads,
// responses, history, recipients and the daily figures.

#include "tests/support/StandInRouter.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <unordered_map>

namespace pelimo::standin {

namespace {

// Session tokens are "s" followed by 32 characters drawn from lowercase letters and digits;
// signedIn stores each one in state.sessions, mapped to the account it signed in.
std::string newSession()
{
    return "s" + randomText("abcdefghijklmnopqrstuvwxyz0123456789", 32);
}

// User-perceived characters, as the client's sign-up sheet counts a password.
std::size_t graphemes(const std::string& text)
{
    // ICU calls here share `status`. If making the iterator fails, the later calls see the failed
    // status, the counting block is skipped and the result is 0. The sign-up check then treats the
    // password as too short.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    UText ut = UTEXT_INITIALIZER;
    utext_openUTF8(&ut, text.data(), static_cast<int64_t>(text.size()), &status);
    std::size_t count = 0;
    if (U_SUCCESS(status) && it) {
        // Walking over the UTF-8 text through UText avoids converting it to UTF-16 first.
        it->setText(&ut, status);
        it->first();
        // Each boundary after the first one ends a character. For "ab" the boundaries are 0, 1 and
        // 2: first() lands on 0 and next() returns 1 and 2 before DONE, so the count is 2. An "e"
        // followed by a combining accent is one character here, not two.
        while (it->next() != icu::BreakIterator::DONE)
            ++count;
    }
    // The UText is closed on both paths, whether or not counting ran.
    utext_close(&ut);
    return count;
}

// A reply the operator has looked at neither in its thread nor on the response screen.
bool unseen(const Delivery& delivery)
{
    // Opening the thread (seenAt) or acknowledging the message's responses (ackAt) each clears
    // this state. The unseen-replies endpoint counts only replies with neither.
    return delivery.reply && !delivery.reply->seenAt && !delivery.reply->ackAt;
}

// Refuses a send beyond the channel's daily allowance: the messages it sent and scheduled today.
std::optional<Response> quotaRefusal(const State& state, const Channel& channel, Instant now)
{
    // A channel without a quota may send without limit.
    if (!channel.dailyQuota)
        return std::nullopt;
    // Today is `now` rounded down to whole days of the clock. A message counts when its createdAt
    // rounds down to the same day.
    const auto today = std::chrono::floor<std::chrono::days>(now);
    std::int64_t used = 0;
    for (const Message& message : state.messages) {
        if (message.channelId == channel.id && std::chrono::floor<std::chrono::days>(message.createdAt) == today)
            ++used;
    }
    // Every pending scheduled message of the channel counts, whatever day it is due. With a quota
    // of 3, two messages sent today and one scheduled for next week make used 3, so the next send
    // is refused.
    for (const auto& [id, scheduled] : state.scheduled) {
        if (scheduled.channelId == channel.id && scheduled.status == "scheduled")
            ++used;
    }
    // A send passes only while used is strictly below the quota, so a quota of 0 refuses every
    // send.
    if (used < *channel.dailyQuota)
        return std::nullopt;
    return Response::error(429, "quota_exceeded", "daily sending limit reached");
}

// Each sign-in makes a new session and leaves the account's older sessions in place; logout
// removes all of them together.
Response signedIn(State& state, const ConsoleAccount& account, int status)
{
    const std::string session = newSession();
    state.sessions[session] = account.id;
    Response response = Response::json({{"id", account.id}, {"email", account.email}}, status);
    // The cookie carries only the token. The account is found again through state.sessions on
    // later calls.
    response.headers.emplace_back("Set-Cookie", "pel_session=" + session + "; Path=/; HttpOnly; SameSite=Lax");
    return response;
}

// The short form used in the channel list; putOptional is given the optional icon and description
// for the keys "default_icon" and "description".
nlohmann::json channelJson(const Channel& channel)
{
    nlohmann::json entry = {{"id", channel.id}, {"name", channel.name}};
    putOptional(entry, "default_icon", channel.icon);
    putOptional(entry, "description", channel.description);
    return entry;
}

// The full form returned by create, fetch and edit: the short form plus the subscribe code, the
// external-id mode and the welcome and prompt texts.
nlohmann::json channelDetailJson(const Channel& channel)
{
    nlohmann::json entry = channelJson(channel);
    entry["subscribe_code"] = channel.subscribeCode;
    entry["external_id_mode"] = channel.externalIdMode;
    putOptional(entry, "welcome_message", channel.welcomeMessage);
    putOptional(entry, "welcome_title", channel.welcomeTitle);
    putOptional(entry, "external_id_prompt", channel.externalIdPrompt);
    return entry;
}

// A missing channel and another account's channel give the same 404. The endpoints below call this
// first, so they never act on a channel the caller does not own.
Channel& ownedChannel(Call& call, const std::string& id)
{
    const ConsoleAccount& account = call.account();
    const auto it = call.state.channels.find(id);
    if (it == call.state.channels.end() || it->second.ownerAccountId != account.id)
        throw Response::error(404, "not_found", "channel not found");
    return it->second;
}

// The message's channel is checked through ownedChannel, which is called only for its possible
// throw; its result is not used.
Message& ownedMessage(Call& call, const std::string& id)
{
    Message* message = call.state.message(id);
    if (message == nullptr)
        throw Response::error(404, "not_found", "message not found");
    ownedChannel(call, message->channelId);
    return *message;
}

// Same pattern as ownedMessage: the member is reached through its channel's ownership check.
Subscription& ownedSubscription(Call& call, const std::string& id)
{
    const auto it = call.state.subscriptions.find(id);
    if (it == call.state.subscriptions.end())
        throw Response::error(404, "not_found", "member not found");
    ownedChannel(call, it->second.channelId);
    return it->second;
}

// The limit is clamped to 1..500, so "0" gives 1 and "9999" gives 500. Text that stoll cannot
// read, or a number too large for it, becomes a 400. A value stoll reads a prefix of, such as
// "12abc", is taken as 12.
std::size_t pageLimit(const Call& call, std::size_t fallback)
{
    if (const auto text = call.request.queryValue("limit")) {
        try {
            return static_cast<std::size_t>(std::clamp(std::stoll(*text), 1LL, 500LL));
        } catch (const std::exception&) {
            throw Response::error(400, "invalid_limit", "limit must be a number");
        }
    }
    return fallback;
}

// The cursor is decoded with the 'i' tag, the same tag the pages below pass to cursorFor, and
// gives the index to start from. Without a cursor the page starts at 0.
std::size_t pageOffset(const Call& call)
{
    if (const auto cursor = call.request.queryValue("cursor")) {
        const auto offset = cursorNumber(*cursor, 'i');
        if (!offset || *offset < 0)
            throw Response::error(400, "invalid_cursor", "unknown cursor");
        return static_cast<std::size_t>(*offset);
    }
    return 0;
}

// The first characters of a text, cut at a character boundary.
std::string preview(const std::string& text, std::size_t maxBytes = 80)
{
    // Text within the limit comes back unchanged, without the ellipsis.
    if (text.size() <= maxBytes)
        return text;
    std::size_t end = maxBytes;
    // The loop steps back over UTF-8 continuation bytes (10xxxxxx) to the start of a character.
    // With Korean syllables of three bytes each and maxBytes 80, bytes 80 and 79 are continuations
    // and byte 78 starts the 27th syllable. The cut is at 78, keeping 26 whole syllables.
    // text[end] is in range because the text is longer than maxBytes.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "…";
}

std::int64_t replyCount(const Message& message)
{
    // A delivery counts once it has any reply, whether a choice or free text.
    return std::count_if(message.deliveries.begin(), message.deliveries.end(),
                         [](const Delivery& delivery) { return delivery.reply.has_value(); });
}

// The messages of the thread that `root` starts, each with its deliveries by subscription, so the
// turns of every member come from one pass over the messages instead of one pass per member.
class ThreadIndex {
public:
    // The index holds pointers into state.messages and string_view keys into each delivery's
    // subscriptionId. It is valid only while those messages stay unchanged, so the endpoints build
    // it and use it within a single call.
    ThreadIndex(const State& state, const Message& root)
    {
        for (const Message& message : state.messages) {
            // Every message of the thread shares the root's threadId, including the root itself,
            // so the root's own delivery is a turn.
            if (message.threadId != root.threadId)
                continue;
            // Entries follow the order of state.messages, the order in which messages were added.
            auto& byMember = m_messages.emplace_back(&message, std::unordered_map<std::string_view, const Delivery*>{});
            byMember.second.reserve(message.deliveries.size());
            // If one message had two deliveries to the same subscription, emplace would keep only
            // the first.
            for (const Delivery& delivery : message.deliveries)
                byMember.second.emplace(delivery.subscriptionId, &delivery);
        }
    }

    // The thread as one member received it, oldest first.
    std::vector<std::pair<const Message*, const Delivery*>> turnsOf(const std::string& subscriptionId) const
    {
        // Messages that did not reach this member are left out, so each member sees only their own
        // part of the thread.
        std::vector<std::pair<const Message*, const Delivery*>> turns;
        for (const auto& [message, byMember] : m_messages) {
            if (const auto it = byMember.find(subscriptionId); it != byMember.end())
                turns.emplace_back(message, it->second);
        }
        return turns;
    }

private:
    std::vector<std::pair<const Message*, std::unordered_map<std::string_view, const Delivery*>>> m_messages;
};

// One turn as the member saw it: the message's fields, plus when the member read it and, if they
// answered, their reply.
nlohmann::json turnJson(const Message& message, const Delivery& delivery)
{
    nlohmann::json turn = {{"message_id", message.id},
                           {"kind", message.kind},
                           {"body", message.body},
                           {"created_at", formatInstant(message.createdAt)}};
    putOptional(turn, "title", message.title);
    putOptional(turn, "image", message.image);
    if (message.choices)
        turn["choices"] = *message.choices;
    putOptional(turn, "expires_at", message.expiresAt);
    putOptional(turn, "read_at", delivery.readAt);
    if (delivery.reply) {
        // The reply's created_at is always written; choice, body and seen_at appear only when set.
        nlohmann::json reply = {{"created_at", formatInstant(delivery.reply->createdAt)}};
        putOptional(reply, "choice", delivery.reply->choice);
        putOptional(reply, "body", delivery.reply->body);
        putOptional(reply, "seen_at", delivery.reply->seenAt);
        turn["reply"] = reply;
    }
    return turn;
}

// A string target passes through as it is, for example "broadcast". A list is summed up by its
// length: three recipients give "subs:3".
std::string targetText(const nlohmann::json& to)
{
    if (to.is_string())
        return to.get<std::string>();
    return "subs:" + std::to_string(to.size());
}

// The members a send reaches: every member, or the listed "sub:<id>" of this channel.
std::vector<std::string> recipientsOf(const State& state, const Channel& channel, const nlohmann::json& to)
{
    std::vector<std::string> ids;
    // "broadcast" reaches every subscription of the channel at this moment, in the map's key
    // order. A channel with no members gives an empty list, and each caller treats that as its own
    // error.
    if (to.is_string() && to.get<std::string>() == "broadcast") {
        for (const auto& [id, subscription] : state.subscriptions) {
            if (subscription.channelId == channel.id)
                ids.push_back(id);
        }
        return ids;
    }
    if (!to.is_array())
        throw Response::error(400, "invalid_target", "\"to\" must be \"broadcast\" or a list");
    // Each entry must be a string of the form "sub:<id>" naming a member of this channel, or the
    // whole send is refused. A non-string entry becomes "" and fails the prefix test. An empty
    // list passes and yields no recipients.
    for (const auto& entry : to) {
        const std::string text = entry.is_string() ? entry.get<std::string>() : "";
        if (!text.starts_with("sub:"))
            throw Response::error(400, "invalid_target", "recipients are written sub:<id>");
        // substr(4) removes the "sub:" prefix before the id is looked up.
        const auto it = state.subscriptions.find(text.substr(4));
        if (it == state.subscriptions.end() || it->second.channelId != channel.id)
            throw Response::error(400, "invalid_target", "not a member of this channel");
        ids.push_back(it->first);
    }
    return ids;
}

std::optional<Instant> parseInstant(const nlohmann::json& body, const char* key)
{
    const auto it = body.find(key);
    // A missing key and an explicit null both mean no date.
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Response::error(400, "invalid_body", std::string(key) + " must be a date");
    std::tm parts{};
    const std::string text = it->get<std::string>();
    // The text must be at least 20 characters long and end in 'Z'. This refuses dates with an
    // offset before any fields are read.
    if (text.size() < 20 || text.back() != 'Z')
        throw Response::error(400, "invalid_body", std::string(key) + " must be an ISO 8601 date in UTC");
    // Only the date and the whole seconds are read, so fractional seconds before the 'Z' are
    // ignored.
    if (sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday, &parts.tm_hour,
               &parts.tm_min, &parts.tm_sec) != 6)
        throw Response::error(400, "invalid_body", std::string(key) + " must be an ISO 8601 date");
    // struct tm counts years from 1900 and months from 0; timegm then reads the fields as UTC.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // The result is in whole seconds, stored at the millisecond precision of Instant.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::from_time_t(timegm(&parts)));
}

std::optional<std::string> optionalText(const nlohmann::json& body, const char* key)
{
    const auto it = body.find(key);
    // A missing key and an explicit null both give nullopt. That lets the PATCH endpoints clear a
    // field by sending null.
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw Response::error(400, "invalid_body", std::string(key) + " must be text");
    return it->get<std::string>();
}

std::string dayOf(Instant instant)
{
    // The day key is the first ten characters of formatInstant's text. The seven-day figures
    // compare these keys as strings.
    return formatInstant(instant).substr(0, 10);
}

std::string csvField(const std::string& text)
{
    // A field is quoted only if it contains a comma, a double quote or a newline; any other text
    // is written as it is.
    if (text.find_first_of(",\"\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text) {
        // Each double quote is doubled inside the quoted field, so he said "hi" becomes "he said
        // ""hi""" in quotes.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<const Delivery*> filteredRecipients(const Message& message, const std::optional<std::string>& filter)
{
    std::vector<const Delivery*> result;
    for (const Delivery& delivery : message.deliveries) {
        // The filter "none" keeps only deliveries still without a reply.
        if (filter && *filter == "none" && delivery.reply)
            continue;
        // "choice:N" keeps only replies whose choice equals the Nth label of the message.
        if (filter && filter->starts_with("choice:")) {
            const auto& choices = message.choices.value_or(std::vector<std::string>{});
            std::size_t index = choices.size();
            // An index stoul cannot read leaves index at choices.size(). An index past the last
            // label is also refused below, so in both cases no recipient is kept. Any other filter
            // text keeps every delivery.
            try {
                index = static_cast<std::size_t>(std::stoul(filter->substr(7)));
            } catch (const std::exception&) {
            }
            if (index >= choices.size() || !delivery.reply || delivery.reply->choice != choices[index])
                continue;
        }
        result.push_back(&delivery);
    }
    return result;
}

nlohmann::json recipientJson(const State& state, const Delivery& delivery)
{
    nlohmann::json entry = {{"status", delivery.status}};
    // The subscription may have been deleted since the send. In that case the entry has no
    // subscription_id, and its device reads "removed:<id>".
    const auto subscription = state.subscriptions.find(delivery.subscriptionId);
    if (subscription != state.subscriptions.end()) {
        entry["subscription_id"] = subscription->first;
        putOptional(entry, "owner_display_name", subscription->second.ownerDisplayName);
        putOptional(entry, "external_id", subscription->second.externalId);
        const auto device = state.devices.find(subscription->second.deviceId);
        entry["device"] = subscription->second.deviceId;
        // A subscription whose device record is missing reports the platform "unknown".
        entry["platform"] = device != state.devices.end() ? device->second.platform : "unknown";
    } else {
        entry["device"] = "removed:" + delivery.subscriptionId;
        entry["platform"] = "unknown";
    }
    putOptional(entry, "read_at", delivery.readAt);
    if (delivery.reply) {
        // Reply fields are added only when there is a reply. ack_at is set by the responses/ack
        // endpoint.
        entry["replied_at"] = formatInstant(delivery.reply->createdAt);
        putOptional(entry, "choice", delivery.reply->choice);
        putOptional(entry, "body", delivery.reply->body);
        putOptional(entry, "ack_at", delivery.reply->ackAt);
    }
    return entry;
}

} // namespace

// Each handler either returns a Response or throws one from the owned* and page helpers. Every
// path below the account calls goes through call.account() or the owned* checks, so each reads and
// writes only the caller's own data.
void addConsoleEndpoints(Router& router)
{
    // Account
    router.add("POST", "/v1/console/login", [](Call& call) {
        // Unknown email and wrong password get the same 401 and message, so the reply does not
        // reveal which one was wrong.
        const nlohmann::json body = call.body();
        const std::string email = call.text(body, "email");
        const std::string password = call.text(body, "password");
        for (const auto& [id, account] : call.state.accounts) {
            if (account.email == email && account.password == password)
                return signedIn(call.state, account, 200);
        }
        return Response::error(401, "invalid_credentials", "이메일 또는 비밀번호가 올바르지 않습니다.");
    });
    router.add("POST", "/v1/console/signup", [](Call& call) {
        const nlohmann::json body = call.body();
        const std::string email = call.text(body, "email");
        const std::string password = call.text(body, "password");
        // The email check is only for an '@'. The checks run in order (format, then length, then
        // duplicate), so a malformed, already-registered email gets 400, not 409.
        if (email.find('@') == std::string::npos)
            return Response::error(400, "invalid_email", "올바른 이메일 주소가 아닙니다.");
        // The length is counted in graphemes, not bytes. Eight Korean syllables are 24 bytes of
        // UTF-8 and pass as 8.
        if (graphemes(password) < 8)
            return Response::error(400, "weak_password", "비밀번호는 8자 이상이어야 합니다.");
        for (const auto& [id, account] : call.state.accounts) {
            if (account.email == email)
                return Response::error(409, "email_taken", "이미 가입된 이메일입니다.");
        }
        // New accounts are never admins, and each is signed in at once with status 201.
        ConsoleAccount account{call.state.newId("acct"), email, password, false};
        call.state.accounts[account.id] = account;
        return signedIn(call.state, account, 201);
    });
    router.add("POST", "/v1/console/logout", [](Call& call) {
        // Every session of the account is removed, not only the one this request used.
        const std::string id = call.account().id;
        std::erase_if(call.state.sessions, [&](const auto& entry) { return entry.second == id; });
        return Response::empty();
    });
    router.add("GET", "/v1/console/me", [](Call& call) {
        const ConsoleAccount& account = call.account();
        return Response::json({{"id", account.id}, {"email", account.email}, {"is_admin", account.isAdmin}});
    });

    // Channels
    router.add("GET", "/v1/console/applications", [](Call& call) {
        const ConsoleAccount& account = call.account();
        nlohmann::json list = nlohmann::json::array();
        // Only the caller's own channels are listed, in the order of the channel map's keys.
        for (const auto& [id, channel] : call.state.channels) {
            if (channel.ownerAccountId == account.id)
                list.push_back(channelJson(channel));
        }
        return Response::json({{"applications", list}});
    });
    router.add("POST", "/v1/console/applications", [](Call& call) {
        const ConsoleAccount& account = call.account();
        const nlohmann::json body = call.body();
        Channel channel;
        channel.id = call.state.newId("app");
        channel.name = call.text(body, "name");
        channel.description = optionalText(body, "description");
        // The subscribe code draws on nextNumber, the same counter as message sequences. If
        // nextNumber is 5, the channel gets "C5X" and the next message gets sequence 6.
        channel.subscribeCode = "C" + std::to_string(call.state.nextNumber++) + "X";
        channel.ownerAccountId = account.id;
        call.state.channels[channel.id] = channel;
        return Response::json({{"application", channelDetailJson(channel)}}, 201);
    });
    router.add("GET", "/v1/console/applications/{}", [](Call& call) {
        return Response::json({{"application", channelDetailJson(ownedChannel(call, call.params.at(0)))}});
    });
    router.add("PATCH", "/v1/console/applications/{}", [](Call& call) {
        Channel& channel = ownedChannel(call, call.params.at(0));
        const nlohmann::json body = call.body();
        // Edits go to a copy and are applied only after every key has been checked. A bad value
        // anywhere leaves the channel unchanged, even if earlier keys were valid.
        Channel changed = channel;
        for (const auto& [key, value] : body.items()) {
            // Every value must be text or null. Keys not recognised below are accepted and
            // ignored.
            if (!value.is_null() && !value.is_string())
                return Response::error(400, "invalid_body", key + " must be text or null");
            const std::optional<std::string> text =
                value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
            if (key == "name") {
                // The name can be neither null nor empty; the other texts become absent when null.
                if (!text || text->empty())
                    return Response::error(400, "invalid_name", "a channel needs a name");
                changed.name = *text;
            } else if (key == "default_icon") {
                changed.icon = text;
            } else if (key == "description") {
                changed.description = text;
            } else if (key == "welcome_message") {
                changed.welcomeMessage = text;
            } else if (key == "welcome_title") {
                changed.welcomeTitle = text;
            } else if (key == "external_id_mode") {
                // The mode accepts only off, optional or required; null is refused, so the mode
                // cannot be cleared.
                if (!text || (*text != "off" && *text != "optional" && *text != "required"))
                    return Response::error(400, "invalid_mode", "mode must be off, optional or required");
                changed.externalIdMode = *text;
            } else if (key == "external_id_prompt") {
                changed.externalIdPrompt = text;
            }
        }
        channel = changed;
        return Response::json({{"application", channelDetailJson(channel)}});
    });

    // Members
    router.add("GET", "/v1/console/applications/{}/subscribers", [](Call& call) {
        const Channel& channel = ownedChannel(call, call.params.at(0));
        const std::size_t limit = pageLimit(call, 200);
        const std::size_t offset = pageOffset(call);
        std::vector<const Subscription*> members;
        for (const auto& [id, subscription] : call.state.subscriptions) {
            if (subscription.channelId == channel.id)
                members.push_back(&subscription);
        }
        // Newest first: who joined last is on the first page, as a console that reads only the
        // start of a long list expects.
        std::stable_sort(members.begin(), members.end(), [](const Subscription* a, const Subscription* b) {
            return a->createdAt > b->createdAt;
        });
        nlohmann::json list = nlohmann::json::array();
        // The window is [offset, offset + limit), cut off at the end of the list.
        for (std::size_t i = offset; i < members.size() && i < offset + limit; ++i) {
            const Subscription& member = *members[i];
            const auto device = call.state.devices.find(member.deviceId);
            nlohmann::json entry = {{"subscription_id", member.id},
                                    {"platform", device != call.state.devices.end() ? device->second.platform : "unknown"},
                                    {"push_enabled", member.pushEnabled},
                                    {"created_at", formatInstant(member.createdAt)}};
            putOptional(entry, "external_id", member.externalId);
            putOptional(entry, "owner_display_name", member.ownerDisplayName);
            putOptional(entry, "owner_note", member.ownerNote);
            list.push_back(entry);
        }
        nlohmann::json page = {{"subscribers", list}};
        // A cursor is given only when more members remain. With 450 members and a limit of 200,
        // the pages start at 0, 200 and 400. The last page returns 50 members and no cursor.
        if (offset + limit < members.size())
            page["next_cursor"] = cursorFor('i', static_cast<std::int64_t>(offset + limit));
        return Response::json(page);
    });
    router.add("PATCH", "/v1/console/subscriptions/{}", [](Call& call) {
        Subscription& member = ownedSubscription(call, call.params.at(0));
        const nlohmann::json body = call.body();
        // An absent key leaves the field as it is; a key present with null clears it through
        // optionalText.
        if (body.contains("owner_display_name"))
            member.ownerDisplayName = optionalText(body, "owner_display_name");
        if (body.contains("owner_note"))
            member.ownerNote = optionalText(body, "owner_note");
        return Response::json({{"status", "ok"}});
    });
    router.add("DELETE", "/v1/console/subscriptions/{}", [](Call& call) {
        // The id is copied before the erase, so nothing reads the erased entry. Sent messages keep
        // their deliveries to this member; recipientJson shows these as "removed:<id>".
        const std::string id = ownedSubscription(call, call.params.at(0)).id;
        call.state.subscriptions.erase(id);
        return Response::empty();
    });

    // Sending
    router.add("POST", "/v1/console/applications/{}/images", [](Call& call) {
        // Only the ownership check matters here. The image is stored for the whole service, not
        // for the channel.
        ownedChannel(call, call.params.at(0));
        // Checks run in order: content type, empty body, size, then the JPEG start bytes. A wrong
        // header is refused before the body is looked at.
        if (call.request.header("Content-Type").value_or("") != "image/jpeg")
            return Response::error(415, "unsupported_media_type", "JPEG expected");
        if (call.request.body.empty())
            return Response::error(400, "empty_image", "no image");
        // The limit is 2 MiB (2,097,152 bytes), inclusive: a body of exactly that size is
        // accepted.
        if (call.request.body.size() > 2'097'152)
            return Response::error(413, "image_too_large", "이미지는 2MB 이하만 올릴 수 있습니다.");
        if (!call.request.body.starts_with("\xFF\xD8\xFF"))
            return Response::error(415, "unsupported_media_type", "JPEG expected");
        const std::string name = call.state.newId("img") + ".jpg";
        call.state.media[name] = call.request.body;
        // The URL uses the request's Host header, so it points back to whatever address the client
        // used.
        const std::string host = call.request.header("Host").value_or("127.0.0.1");
        // expires_at is 30 days ahead but is only reported: /media/{} below serves the image
        // without checking it.
        return Response::json({{"url", "http://" + host + "/media/" + name},
                               {"expires_at", formatInstant(call.now + std::chrono::hours(24 * 30))}},
                              201);
    });
    router.add("GET", "/media/{}", [](Call& call) {
        const auto it = call.state.media.find(call.params.at(0));
        if (it == call.state.media.end())
            return Response::error(404, "not_found", "no such image");
        // Images are served without signing in, to anyone who has the name.
        return Response{200, it->second, "image/jpeg", {}};
    });
    router.add("POST", "/v1/console/applications/{}/messages", [](Call& call) {
        const Channel& channel = ownedChannel(call, call.params.at(0));
        const nlohmann::json body = call.body();
        // The recipients are checked before the kind and everything else, and even for scheduled
        // sends. A bad list is refused with invalid_target at once.
        if (!body.contains("to"))
            return Response::error(400, "invalid_body", "missing to");
        const std::vector<std::string> recipients = recipientsOf(call.state, channel, body["to"]);
        const std::string kind = call.text(body, "kind");
        if (kind != "notify" && kind != "ask")
            return Response::error(400, "invalid_kind", "kind must be notify or ask");
        const std::string text = call.text(body, "body");
        std::optional<std::vector<std::string>> choices;
        // choices that are not an array are ignored, and the message is sent without choices.
        if (const auto it = body.find("choices"); it != body.end() && it->is_array())
            choices = it->get<std::vector<std::string>>();
        const auto expiresAt = parseInstant(body, "expires_at");
        // The quota is checked before the schedule branch, so scheduled sends also count against
        // it, and so do the ones still pending.
        if (auto refusal = quotaRefusal(call.state, channel, call.now))
            return *refusal;

        // A scheduled send stores the whole request body; fireDue reads it again when the time
        // comes. The empty-recipient check comes after this branch, so a channel without members
        // accepts the schedule, and the entry is marked failed later.
        if (const auto scheduledAt = parseInstant(body, "scheduled_at")) {
            ScheduledMessage scheduled{call.state.newId("sch"), channel.id, body, *scheduledAt, "scheduled", {}};
            call.state.scheduled[scheduled.id] = scheduled;
            return Response::json({{"scheduled_id", scheduled.id}, {"scheduled_at", formatInstant(*scheduledAt)}}, 201);
        }
        if (recipients.empty())
            return Response::error(422, "no_recipients", "the channel has no members");

        Message message;
        message.id = call.state.newId("msg");
        // The sequence is drawn from the same counter as subscribe codes and scheduled sends. It
        // increases with each message made.
        message.sequence = call.state.nextNumber++;
        message.channelId = channel.id;
        message.kind = kind;
        message.title = optionalText(body, "title");
        message.body = text;
        message.image = optionalText(body, "image");
        message.choices = choices;
        message.expiresAt = expiresAt;
        message.createdAt = call.now;
        message.target = targetText(body["to"]);
        message.parentMessageId = optionalText(body, "parent_message_id");
        // A message starts its own thread unless it answers a parent. It then joins the parent's
        // thread, which is the root's, so replies to replies stay in one thread.
        message.threadId = message.id;
        if (message.parentMessageId) {
            const Message* parent = call.state.message(*message.parentMessageId);
            // A parent in another channel is reported as not found, just like a missing one.
            if (parent == nullptr || parent->channelId != channel.id)
                return Response::error(404, "not_found", "parent message not found");
            message.threadId = parent->threadId;
        }
        // Each recipient gets one delivery, made by Delivery::to, in the recipient list's order.
        for (const std::string& id : recipients)
            message.deliveries.push_back(Delivery::to(id));
        call.state.messages.push_back(message);
        return Response::json({{"message_id", message.id},
                               {"queued_deliveries", static_cast<std::int64_t>(recipients.size())}},
                              201);
    });
    router.add("GET", "/v1/console/applications/{}/scheduled", [](Call& call) {
        const Channel& channel = ownedChannel(call, call.params.at(0));
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [id, scheduled] : call.state.scheduled) {
            // Failed entries stay listed with their fail_reason; sent ones have left
            // state.scheduled in fireDue.
            if (scheduled.channelId != channel.id)
                continue;
            const nlohmann::json& sent = scheduled.sendBody;
            // Fields come from the stored body, with the defaults fireDue uses: broadcast, notify
            // and an empty body.
            nlohmann::json entry = {{"id", scheduled.id},
                                    {"target", targetText(sent.value("to", nlohmann::json("broadcast")))},
                                    {"kind", sent.value("kind", "notify")},
                                    {"body", sent.value("body", "")},
                                    {"scheduled_at", formatInstant(scheduled.scheduledAt)},
                                    {"status", scheduled.status}};
            for (const char* key : {"title", "choices", "expires_at"}) {
                if (sent.contains(key))
                    entry[key] = sent[key];
            }
            putOptional(entry, "fail_reason", scheduled.failReason);
            list.push_back(entry);
        }
        return Response::json({{"scheduled", list}});
    });
    router.add("DELETE", "/v1/console/scheduled/{}", [](Call& call) {
        // A missing id gives 404 before the ownership check. An entry of any status, failed
        // included, can be deleted.
        const auto it = call.state.scheduled.find(call.params.at(0));
        if (it == call.state.scheduled.end())
            return Response::error(404, "not_found", "scheduled message not found");
        ownedChannel(call, it->second.channelId);
        call.state.scheduled.erase(it);
        return Response::empty();
    });

    // Threads and responses
    router.add("GET", "/v1/console/messages/{}/thread", [](Call& call) {
        const Message& root = ownedMessage(call, call.params.at(0));
        const auto subscription = call.request.queryValue("subscription_id");
        // A thread is per member, so the member is required.
        if (!subscription)
            return Response::error(400, "invalid_query", "subscription_id is required");
        nlohmann::json turns = nlohmann::json::array();
        // The ThreadIndex is a temporary that lives until the end of the loop statement, so the
        // pointers it returns stay valid while the turns are written.
        for (const auto& [message, delivery] : ThreadIndex(call.state, root).turnsOf(*subscription))
            turns.push_back(turnJson(*message, *delivery));
        return Response::json({{"can_continue", true}, {"turns", turns}});
    });
    router.add("GET", "/v1/console/messages/{}/threads", [](Call& call) {
        const Message& root = ownedMessage(call, call.params.at(0));
        nlohmann::json threads = nlohmann::json::array();
        const ThreadIndex thread(call.state, root);
        // One entry per member the root reached. Each entry's turns come from the one index
        // instead of a fresh scan of all messages.
        for (const Delivery& delivery : root.deliveries) {
            const auto turns = thread.turnsOf(delivery.subscriptionId);
            if (turns.empty())
                continue;
            const auto& [lastMessage, lastDelivery] = turns.back();
            Instant lastAt = lastMessage->createdAt;
            std::string lastBy = "operator";
            std::string lastPreview = preview(lastMessage->body, 60);
            // When the member's last turn has a reply, the reply is the latest event, and its time
            // and text replace the message's.
            if (lastDelivery->reply) {
                lastAt = lastDelivery->reply->createdAt;
                lastBy = "member";
                // The preview shows the chosen label if there is one, otherwise the free text,
                // otherwise "".
                lastPreview = preview(lastDelivery->reply->choice.value_or(lastDelivery->reply->body.value_or("")), 60);
            }
            // state is "mine" when the member spoke last and the operator is to answer, and
            // "theirs" when the operator spoke last.
            threads.push_back({{"subscription_id", delivery.subscriptionId},
                               {"turns", static_cast<std::int64_t>(turns.size())},
                               {"last_turn_at", formatInstant(lastAt)},
                               {"last_by", lastBy},
                               {"last_preview", lastPreview},
                               {"state", lastBy == "member" ? "mine" : "theirs"}});
        }
        return Response::json({{"threads", threads}});
    });
    router.add("POST", "/v1/console/messages/{}/thread/seen", [](Call& call) {
        const Message& root = ownedMessage(call, call.params.at(0));
        // Every reply of this member anywhere in the thread is marked, not only those to the root.
        // An unknown subscription changes nothing and still gets "ok".
        const std::string subscription = call.text(call.body(), "subscription_id");
        for (Message& message : call.state.messages) {
            if (message.threadId != root.threadId)
                continue;
            for (Delivery& delivery : message.deliveries) {
                // Replies already seen keep their first seenAt.
                if (delivery.subscriptionId == subscription && delivery.reply && !delivery.reply->seenAt)
                    delivery.reply->seenAt = call.now;
            }
        }
        return Response::json({{"status", "ok"}});
    });
    router.add("GET", "/v1/console/unseen-replies", [](Call& call) {
        const ConsoleAccount& account = call.account();
        nlohmann::json channels = nlohmann::json::array();
        std::int64_t total = 0;
        for (const auto& [id, channel] : call.state.channels) {
            if (channel.ownerAccountId != account.id)
                continue;
            std::int64_t count = 0;
            std::optional<Instant> latestAt;
            std::string latestMessage;
            nlohmann::json perMessage = nlohmann::json::array();
            for (const Message& message : call.state.messages) {
                if (message.channelId != channel.id)
                    continue;
                std::int64_t unseen = 0;
                for (const Delivery& delivery : message.deliveries) {
                    if (standin::unseen(delivery)) {
                        ++unseen;
                        // Strict '>' keeps the first reply met when two share the newest time.
                        // latest_message_id names the message that reply answered.
                        if (!latestAt || delivery.reply->createdAt > *latestAt) {
                            latestAt = delivery.reply->createdAt;
                            latestMessage = message.id;
                        }
                    }
                }
                // Messages without unseen replies are left out of the per-message list.
                if (unseen > 0)
                    perMessage.push_back({{"message_id", message.id}, {"count", unseen}});
                count += unseen;
            }
            // Channels with nothing unseen are left out, so an empty channels list with total 0
            // means all replies have been seen.
            if (count == 0)
                continue;
            total += count;
            channels.push_back({{"application_id", channel.id},
                                {"count", count},
                                {"latest_message_id", latestMessage},
                                {"latest_at", formatInstant(*latestAt)},
                                {"messages", perMessage}});
        }
        return Response::json({{"channels", channels}, {"total", total}});
    });
    router.add("POST", "/v1/console/messages/{}/responses/ack", [](Call& call) {
        Message& message = ownedMessage(call, call.params.at(0));
        // Only this message's replies are acknowledged, not the rest of its thread. Earlier acks
        // keep their time.
        for (Delivery& delivery : message.deliveries) {
            if (delivery.reply && !delivery.reply->ackAt)
                delivery.reply->ackAt = call.now;
        }
        return Response::json({{"status", "ok"}});
    });

    // History and one message
    router.add("GET", "/v1/console/applications/{}/history", [](Call& call) {
        const Channel& channel = ownedChannel(call, call.params.at(0));
        const std::size_t limit = pageLimit(call, 50);
        const std::size_t offset = pageOffset(call);
        std::vector<const Message*> sent;
        // Walking state.messages backwards gives newest first. Thread replies are listed too,
        // marked by parent_message_id.
        for (auto it = call.state.messages.rbegin(); it != call.state.messages.rend(); ++it) {
            if (it->channelId == channel.id)
                sent.push_back(&*it);
        }
        nlohmann::json items = nlohmann::json::array();
        for (std::size_t i = offset; i < sent.size() && i < offset + limit; ++i) {
            const Message& message = *sent[i];
            nlohmann::json item = {{"message_id", message.id},
                                   {"kind", message.kind},
                                   {"target", message.target},
                                   {"body_preview", preview(message.body)},
                                   {"priority", message.priority},
                                   {"status", "sent"},
                                   {"created_at", formatInstant(message.createdAt)},
                                   {"deliveries", deliveryCountsJson(message)},
                                   {"reply_count", replyCount(message)}};
            putOptional(item, "title", message.title);
            putOptional(item, "image", message.image);
            putOptional(item, "parent_message_id", message.parentMessageId);
            items.push_back(item);
        }
        nlohmann::json page = {{"messages", items}};
        // total is left out when historyWithoutTotal is set, so a client has to page by
        // next_cursor alone.
        if (!call.state.historyWithoutTotal)
            page["total"] = static_cast<std::int64_t>(sent.size());
        if (offset + limit < sent.size())
            page["next_cursor"] = cursorFor('i', static_cast<std::int64_t>(offset + limit));
        return Response::json(page);
    });
    router.add("GET", "/v1/console/messages/{}", [](Call& call) {
        const Message& message = ownedMessage(call, call.params.at(0));
        nlohmann::json detail = {{"id", message.id},
                                 {"target", message.target},
                                 {"kind", message.kind},
                                 {"body", message.body},
                                 {"priority", message.priority},
                                 {"created_at", formatInstant(message.createdAt)},
                                 {"deliveries", deliveryCountsJson(message)}};
        putOptional(detail, "title", message.title);
        putOptional(detail, "url", message.url);
        putOptional(detail, "image", message.image);
        putOptional(detail, "icon", message.icon);
        if (message.choices)
            detail["choices"] = *message.choices;
        putOptional(detail, "expires_at", message.expiresAt);
        return Response::json(detail);
    });
    router.add("GET", "/v1/console/messages/{}/response-stats", [](Call& call) {
        const Message& message = ownedMessage(call, call.params.at(0));
        const auto& options = message.choices.value_or(std::vector<std::string>{});
        nlohmann::json choices = nlohmann::json::array();
        // Each label is counted by comparing it with reply choices. Two labels with the same text
        // would each get the count of both.
        for (std::size_t i = 0; i < options.size(); ++i) {
            const auto count = std::count_if(message.deliveries.begin(), message.deliveries.end(), [&](const Delivery& d) {
                return d.reply && d.reply->choice == options[i];
            });
            choices.push_back({{"index", static_cast<std::int64_t>(i)}, {"label", options[i]}, {"count", count}});
        }
        // Free-text replies are counted apart from choices; a reply holding both would count in
        // both places.
        const auto freeText = std::count_if(message.deliveries.begin(), message.deliveries.end(),
                                            [](const Delivery& d) { return d.reply && d.reply->body; });
        return Response::json(
            {{"deliveries", deliveryCountsJson(message)}, {"choices", choices}, {"free_text_count", freeText}});
    });
    router.add("GET", "/v1/console/messages/{}/recipients", [](Call& call) {
        const Message& message = ownedMessage(call, call.params.at(0));
        const std::size_t limit = pageLimit(call, 200);
        const std::size_t offset = pageOffset(call);
        // The "response" query picks the filter (none or choice:N); without it every delivery is
        // listed.
        const auto recipients = filteredRecipients(message, call.request.queryValue("response"));
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = offset; i < recipients.size() && i < offset + limit; ++i)
            list.push_back(recipientJson(call.state, *recipients[i]));
        nlohmann::json page = {{"recipients", list}};
        if (offset + limit < recipients.size())
            page["next_cursor"] = cursorFor('i', static_cast<std::int64_t>(offset + limit));
        return Response::json(page);
    });
    router.add("GET", "/v1/console/messages/{}/recipients.csv", [](Call& call) {
        const Message& message = ownedMessage(call, call.params.at(0));
        std::string csv = "subscription_id,display_name,external_id,platform,status,read_at,replied_at,answer\n";
        // The export takes every delivery, without filter or paging, and builds each row from
        // recipientJson, so it matches the JSON list.
        for (const Delivery* delivery : filteredRecipients(message, std::nullopt)) {
            const nlohmann::json r = recipientJson(call.state, *delivery);
            auto field = [&](const char* key) { return csvField(r.value(key, "")); };
            // The answer column holds the choice if there is one, otherwise the free text; fields
            // that are missing become "".
            const std::string answer = r.contains("choice") ? field("choice") : field("body");
            csv += field("subscription_id") + "," + field("owner_display_name") + "," + field("external_id") + ","
                + field("platform") + "," + field("status") + "," + field("read_at") + "," + field("replied_at") + ","
                + answer + "\n";
        }
        // The UTF-8 byte order mark first lets spreadsheet programs read the Korean text as UTF-8.
        return Response{200, "\xEF\xBB\xBF" + csv, "text/csv; charset=utf-8", {}};
    });

    // Release requests
    router.add("GET", "/v1/console/applications/{}/external-release-requests", [](Call& call) {
        const Channel& channel = ownedChannel(call, call.params.at(0));
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [id, request] : call.state.releaseRequests) {
            // Only pending requests are listed; approved and dismissed ones stay in the state with
            // their status.
            if (request.channelId == channel.id && request.status == "pending") {
                list.push_back({{"id", request.id},
                                {"external_id", request.externalId},
                                {"platform", request.platform},
                                {"created_at", formatInstant(request.createdAt)}});
            }
        }
        return Response::json({{"requests", list}});
    });
    // decide(true) and decide(false) build the approve and dismiss handlers from one body, fixing
    // which they are when they are registered. The current status is not checked.
    auto decide = [](bool approve) {
        return [approve](Call& call) {
            const auto it = call.state.releaseRequests.find(call.params.at(0));
            if (it == call.state.releaseRequests.end())
                return Response::error(404, "not_found", "request not found");
            ReleaseRequest& request = it->second;
            ownedChannel(call, request.channelId);
            if (approve) {
                // The identifier is first taken from every subscription of the channel that holds
                // it, so afterwards at most the requester has it.
                for (auto& [id, subscription] : call.state.subscriptions) {
                    if (subscription.channelId == request.channelId && subscription.externalId == request.externalId)
                        subscription.externalId.reset();
                }
                // The requester gets the identifier: its subscription takes it, or one is made.
                Subscription* own = nullptr;
                // If the requester's device has several subscriptions in the channel, the last one
                // in map order receives the identifier.
                for (auto& [id, subscription] : call.state.subscriptions)
                    if (subscription.channelId == request.channelId && subscription.deviceId == request.requesterDeviceId)
                        own = &subscription;
                if (own != nullptr) {
                    own->externalId = request.externalId;
                } else if (call.state.devices.contains(request.requesterDeviceId)) {
                    Subscription joined{call.state.newId("sub"), request.channelId, request.requesterDeviceId,
                                        request.externalId, true, {}, {}, call.now};
                    call.state.subscriptions[joined.id] = joined;
                }
            }
            // Dismissing only changes the status; subscriptions are untouched.
            request.status = approve ? "approved" : "dismissed";
            return Response::json({{"status", request.status}});
        };
    };
    router.add("POST", "/v1/console/external-release-requests/{}/approve", decide(true));
    router.add("POST", "/v1/console/external-release-requests/{}/dismiss", decide(false));

    // Daily figures: the last seven days, oldest first
    auto days = [](Call& call, const Channel& channel, const auto& fill) {
        nlohmann::json list = nlohmann::json::array();
        // back goes from 6 down to 0, so the list runs from six days before `now` to the day of
        // `now`: seven entries, oldest first.
        for (int back = 6; back >= 0; --back) {
            const std::string day = dayOf(call.now - std::chrono::hours(24 * back));
            nlohmann::json entry = {{"day", day}};
            // fill adds the figures for one day key. Days without messages keep the zero values
            // that fill writes.
            fill(entry, day, channel);
            list.push_back(entry);
        }
        return Response::json({{"days", list}});
    };
    router.add("GET", "/v1/console/applications/{}/usage", [days](Call& call) {
        return days(call, ownedChannel(call, call.params.at(0)), [&](nlohmann::json& entry, const std::string& day, const Channel& channel) {
            // A message counts on the day of its createdAt. A scheduled send counts on the day
            // fireDue made it.
            std::int64_t messages = 0, deliveries = 0;
            for (const Message& message : call.state.messages) {
                if (message.channelId == channel.id && dayOf(message.createdAt) == day) {
                    ++messages;
                    deliveries += static_cast<std::int64_t>(message.deliveries.size());
                }
            }
            entry["messages_count"] = messages;
            entry["deliveries_count"] = deliveries;
        });
    });
    router.add("GET", "/v1/console/applications/{}/outcomes", [days](Call& call) {
        return days(call, ownedChannel(call, call.params.at(0)), [&](nlohmann::json& entry, const std::string& day, const Channel& channel) {
            // Totals start at zero so each day reports all three keys, even without messages.
            nlohmann::json totals = {{"sent", 0}, {"failed", 0}, {"read", 0}};
            for (const Message& message : call.state.messages) {
                if (message.channelId == channel.id && dayOf(message.createdAt) == day) {
                    const nlohmann::json counts = deliveryCountsJson(message);
                    // The day sums the sent, failed and read counts that deliveryCountsJson gives
                    // for each message.
                    for (const char* key : {"sent", "failed", "read"})
                        totals[key] = totals[key].get<std::int64_t>() + counts[key].get<std::int64_t>();
                }
            }
            entry.update(totals);
        });
    });
}

// Sends the scheduled messages whose time has come, as the service's scheduler would: a channel
// over its daily allowance or without members marks the message failed with the reason and keeps
// it listed; a sent one leaves the list.
int Service::fireDue(Instant at)
{
    int sent = 0;
    withState([&](State& state) {
        for (auto it = state.scheduled.begin(); it != state.scheduled.end();) {
            ScheduledMessage& scheduled = it->second;
            // Failed entries stay in the list but are skipped. An entry due exactly at `at` is
            // sent.
            if (scheduled.status != "scheduled" || scheduled.scheduledAt > at) {
                ++it;
                continue;
            }
            const auto channel = state.channels.find(scheduled.channelId);
            // If the channel is gone, its scheduled message is dropped without being marked
            // failed.
            if (channel == state.channels.end()) {
                it = state.scheduled.erase(it);
                continue;
            }
            const nlohmann::json& body = scheduled.sendBody;
            // Unlike quotaRefusal, this count takes only the messages already made on the day of
            // `at`, not the scheduled ones still waiting. So a message counted when it was
            // scheduled can still go out here.
            if (channel->second.dailyQuota) {
                const auto today = std::chrono::floor<std::chrono::days>(at);
                const auto used = std::count_if(state.messages.begin(), state.messages.end(), [&](const Message& m) {
                    return m.channelId == channel->second.id && std::chrono::floor<std::chrono::days>(m.createdAt) == today;
                });
                if (used >= *channel->second.dailyQuota) {
                    // A message over the quota is marked failed but stays in the list for the
                    // scheduled endpoint to show, and it is not tried again.
                    scheduled.status = "failed";
                    scheduled.failReason = "quota_exceeded";
                    ++it;
                    continue;
                }
            }
            // The recipients are resolved now, from the members the channel has at this moment. A
            // broadcast reaches whoever has joined since it was scheduled.
            const std::vector<std::string> recipients =
                recipientsOf(state, channel->second, body.value("to", nlohmann::json("broadcast")));
            // A target with no members now fails with the reason "no_recipients" instead of making
            // a message without deliveries.
            if (recipients.empty()) {
                scheduled.status = "failed";
                scheduled.failReason = "no_recipients";
                ++it;
                continue;
            }
            Message message;
            message.id = state.newId("msg");
            message.sequence = state.nextNumber++;
            message.channelId = channel->second.id;
            // Values missing from the stored body fall back to notify and an empty body, the same
            // defaults the scheduled list shows.
            message.kind = body.value("kind", "notify");
            message.title = optionalText(body, "title");
            message.body = body.value("body", "");
            message.image = optionalText(body, "image");
            if (const auto choices = body.find("choices"); choices != body.end() && choices->is_array())
                message.choices = choices->get<std::vector<std::string>>();
            message.expiresAt = parseInstant(body, "expires_at");
            // The message is stamped with the firing time `at`, not with scheduledAt. The daily
            // figures therefore count it on the day it fired.
            message.createdAt = at;
            message.target = targetText(body.value("to", nlohmann::json("broadcast")));
            message.threadId = message.id;
            for (const std::string& id : recipients)
                message.deliveries.push_back(Delivery::to(id));
            state.messages.push_back(std::move(message));
            // erase returns the next entry, so the walk goes on without reusing a removed
            // iterator; only sent messages add to the count returned.
            it = state.scheduled.erase(it);
            ++sent;
        }
    });
    return sent;
}

} // namespace pelimo::standin
