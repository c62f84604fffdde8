#include "StandInFixture.h"

#include "core/model/DateCoding.h"
#include "core/model/DecodingError.h"

namespace pelimo::test {
namespace {

using standin::RecordedRequest;
using standin::Response;

// device expects a Bearer Authorization with the current device token and no Cookie; console
// expects the pel_session cookie and no Authorization; none expects neither header.
enum class Auth { device, console, none };

// What one operation must put on the wire, and a check of what it returned.
struct Operation {
    std::string name;
    std::function<void()> call; // calls the client and checks the decoded answer
    std::string method;
    std::string path;
    // Compared as a plain string, so parameter order and percent-encoding both matter; empty means
    // the request has no query.
    std::string rawQuery;
    Auth auth;
    std::optional<nlohmann::json> body; // nothing: no body and no Content-Type
    // Runs before the recorded requests are cleared. It is used to switch the device token with
    // setToken, and does nothing by default.
    std::function<void()> prepare = [] {};
};

class OperationsTest : public StandInFixture {
protected:
    // Seeds the ids the tables refer to. The fixture's own device and member are both subscribed
    // to channel, member with an identifier. ask is a choice question and askText a free-text one.
    void SetUp() override
    {
        StandInFixture::SetUp();
        operatorAccount = service.addAccount("op@example.com", "password1");
        session = service.openSession(operatorAccount.id);
        // externalIdMode "optional" lets subscriptions to this channel carry an identifier or not;
        // the subscribe-with-identifier operation relies on this.
        channel = service.addChannel({.name = "3학년 2반",
                                      .subscribeCode = "CODE-A",
                                      .externalIdMode = "optional",
                                      .ownerAccountId = operatorAccount.id});
        other = service.addChannel({.name = "축구회", .subscribeCode = "CODE-B", .ownerAccountId = operatorAccount.id});
        member = service.addDevice("ios", "멤버 폰");
        memberSubscription = service.subscribe(member.id, channel.id, "민수");
        ownSubscription = service.subscribe(device.id, channel.id);
        note = service.addMessage({.channelId = channel.id, .title = "공지", .body = "내일은 휴교입니다."});
        ask = service.addMessage({.channelId = channel.id,
                                  .kind = "ask",
                                  .body = "참석하시나요?",
                                  .choices = std::vector<std::string>{"예", "아니오"}});
        askText = service.addMessage({.channelId = channel.id, .kind = "ask", .body = "의견을 적어 주세요"});
        // Writes the service state directly. Member's delivery of ask gets a choice reply, so
        // thread, stats and recipient filters find exactly one answer. One house ad and two
        // announcements of different kinds are installed, so filtering on "sheet" leaves a1 alone.
        service.withState([&](standin::State& state) {
            for (standin::Delivery& delivery : state.message(ask.id)->deliveries) {
                if (delivery.subscriptionId == memberSubscription.id)
                    delivery.reply = standin::Reply{std::string("예"), std::nullopt, standin::now(), {}, {}};
            }
            state.houseAds = nlohmann::json::array({{{"id", "ad"},
                                                     {"title", "t"},
                                                     {"subtitle", "s"},
                                                     {"icon", "i"},
                                                     {"label", "l"},
                                                     {"action_type", "open_url"}}});
            state.announcements = nlohmann::json::array(
                {{{"id", "a1"}, {"kind", "sheet"}, {"severity", "warn"}, {"title", "점검"}, {"body", "b"}},
                 {{"id", "a2"}, {"kind", "push"}, {"title", "p"}, {"body", "b"}}});
        });
    }

    // For each operation: run prepare, clear the recorded requests, make the call, then compare
    // the one recorded request with the expected wire form. A throw is reported and the checks for
    // that entry are skipped, so one failing call does not hide the rest.
    void run(const std::vector<Operation>& operations)
    {
        for (const Operation& operation : operations) {
            SCOPED_TRACE(operation.name);
            // prepare runs before the clear, so any request it makes is never counted against the
            // operation.
            operation.prepare();
            service.clearRequests();
            try {
                operation.call();
            } catch (const std::exception& error) {
                ADD_FAILURE() << "threw " << error.what();
                continue;
            }
            const RecordedRequest request = onlyRequest();
            EXPECT_EQ(request.method, operation.method);
            EXPECT_EQ(request.path, operation.path);
            EXPECT_EQ(request.rawQuery, operation.rawQuery);
            switch (operation.auth) {
            case Auth::device:
                // value_or("?") turns a missing token into a plain mismatch instead of an
                // empty-optional access.
                EXPECT_EQ(request.header("Authorization"), "Bearer " + currentToken().value_or("?"));
                EXPECT_FALSE(request.header("Cookie"));
                break;
            case Auth::console:
                EXPECT_EQ(request.header("Cookie"), "pel_session=" + session);
                EXPECT_FALSE(request.header("Authorization"));
                break;
            case Auth::none:
                EXPECT_FALSE(request.header("Authorization"));
                EXPECT_FALSE(request.header("Cookie"));
                break;
            }
            // nlohmann::json compares objects regardless of key order, so only keys and values
            // must match. Without an expected body, both the body and Content-Type must be absent.
            if (operation.body) {
                EXPECT_EQ(request.header("Content-Type"), "application/json");
                EXPECT_EQ(request.json(), *operation.body);
            } else {
                EXPECT_EQ(request.body, "");
                EXPECT_FALSE(request.header("Content-Type"));
            }
        }
    }

    standin::ConsoleAccount operatorAccount;
    // Token of the console session opened for operatorAccount; console operations send it as the
    // pel_session cookie.
    std::string session;
    standin::Channel channel;
    standin::Channel other;
    standin::Device member;
    standin::Subscription memberSubscription;
    standin::Subscription ownSubscription;
    standin::Message note;
    standin::Message ask;
    standin::Message askText;
};

TEST_F(OperationsTest, DeviceAndPairingOperations)
{
    std::string pairingCode;
    const standin::Device joiner = service.addDevice("windows", "PC");
    // Paths are built when the vector is built, and the later paths embed pairingCode, which is
    // known only after createDevicePairing has run; that is why there are two run calls. An empty
    // device name leaves the name key out of the body.
    run({
        {"registerDevice with name", [&] { EXPECT_FALSE(client->registerDevice("macos", "내 맥").deviceToken.empty()); },
         "POST", "/v1/devices", "", Auth::none, nlohmann::json{{"platform", "macos"}, {"name", "내 맥"}}},
        {"registerDevice with empty name", [&] { client->registerDevice("macos", ""); }, "POST", "/v1/devices", "",
         Auth::none, nlohmann::json{{"platform", "macos"}}},
        {"updateDeviceName", [&] { client->updateDeviceName("새 이름"); }, "PATCH", "/v1/devices/self", "", Auth::device,
         nlohmann::json{{"name", "새 이름"}}},
        {"createDevicePairing",
         [&] {
             // The code is 6 characters long and kept for the second table.
             const DevicePairingSession created = client->createDevicePairing();
             EXPECT_EQ(created.code.size(), 6u);
             EXPECT_GT(created.expiresIn, 0);
             pairingCode = created.code;
         },
         "POST", "/v1/device-pairings", "", Auth::device, std::nullopt},
    });
    // submitDevicePairing runs as joiner, and that token stays in place until fetchDevicePairing's
    // prepare restores the fixture device's token. Approve, reject and cancel then all act on the
    // same code in turn.
    run({
        {"submitDevicePairing", [&] { client->submitDevicePairing(pairingCode); }, "POST",
         "/v1/device-pairings/" + pairingCode + "/submit", "", Auth::device, std::nullopt,
         [&] { setToken(joiner.token); }},
        {"fetchDevicePairing",
         [&] {
             // After the submit, the pairing reports status "submitted" and names the joiner's
             // windows device.
             const DevicePairingState state = client->fetchDevicePairing(pairingCode);
             EXPECT_EQ(state.status, "submitted");
             ASSERT_TRUE(state.joiner);
             EXPECT_EQ(state.joiner->platform, "windows");
         },
         "GET", "/v1/device-pairings/" + pairingCode, "", Auth::device, std::nullopt, [&] { setToken(device.token); }},
        {"approveDevicePairing", [&] { EXPECT_EQ(client->approveDevicePairing(pairingCode).size(), 2u); }, "POST",
         "/v1/device-pairings/" + pairingCode + "/approve", "", Auth::device, std::nullopt},
        {"rejectDevicePairing", [&] { client->rejectDevicePairing(pairingCode); }, "POST",
         "/v1/device-pairings/" + pairingCode + "/reject", "", Auth::device, std::nullopt},
        {"cancelDevicePairing", [&] { client->cancelDevicePairing(pairingCode); }, "DELETE",
         "/v1/device-pairings/" + pairingCode, "", Auth::device, std::nullopt},
        {"listPairedDevices",
         [&] {
             // After approval the listing holds the fixture device and joiner, and exactly one of
             // the two reports isSelf.
             const auto devices = client->listPairedDevices();
             ASSERT_EQ(devices.size(), 2u);
             EXPECT_EQ(std::count_if(devices.begin(), devices.end(), [](const PairedDevice& d) { return d.isSelf; }), 1);
         },
         "GET", "/v1/identity/devices", "", Auth::device, std::nullopt},
        {"unlinkPairedDevice", [&] { client->unlinkPairedDevice(joiner.id); }, "DELETE",
         "/v1/identity/devices/" + joiner.id, "", Auth::device, std::nullopt},
    });
}

TEST_F(OperationsTest, SubscriptionAndInboxOperations)
{
    std::string sharedCode;
    // False flags and absent optional strings are left out of the JSON: subscribe with a code only
    // sends subscribe_code alone, and bindExternalID with false sends no confirm_duplicate. An
    // empty announcement kind is still sent as "kind=". createPairingCode sends an empty object,
    // not an absent body.
    run({
        {"listSubscriptions",
         [&] {
             // Only the fixture device's own subscription is listed; member's subscription to the
             // same channel belongs to another device.
             const auto subscriptions = client->listSubscriptions();
             ASSERT_EQ(subscriptions.size(), 1u);
             EXPECT_EQ(subscriptions[0].subscriptionId, ownSubscription.id);
             EXPECT_EQ(subscriptions[0].applicationName, "3학년 2반");
         },
         "GET", "/v1/subscriptions", "", Auth::device, std::nullopt},
        {"listHouseAds", [&] { EXPECT_EQ(client->listHouseAds().size(), 1u); }, "GET", "/v1/house-ads", "", Auth::none,
         std::nullopt},
        {"listAnnouncements",
         [&] {
             // Of the two seeded announcements only a1 has kind "sheet".
             const auto list = client->listAnnouncements("sheet");
             ASSERT_EQ(list.size(), 1u);
             EXPECT_EQ(list[0].id, "a1");
         },
         "GET", "/v1/announcements", "kind=sheet", Auth::device, std::nullopt},
        {"listAnnouncements with an empty kind", [&] { EXPECT_TRUE(client->listAnnouncements("").empty()); }, "GET",
         "/v1/announcements", "kind=", Auth::device, std::nullopt},
        {"subscribe with code only", [&] { EXPECT_FALSE(client->subscribe("CODE-B", std::nullopt, false).externalBound); },
         "POST", "/v1/subscriptions", "", Auth::device, nlohmann::json{{"subscribe_code", "CODE-B"}}},
        {"subscribe with identifier and confirmation",
         [&] { EXPECT_TRUE(client->subscribe("CODE-A", "민수", true).externalBound); }, "POST", "/v1/subscriptions", "",
         Auth::device,
         nlohmann::json{{"subscribe_code", "CODE-A"}, {"external_id", "민수"}, {"confirm_duplicate", true}}},
        {"bindExternalID", [&] { client->bindExternalID(ownSubscription.id, "철수", false); }, "PUT",
         "/v1/subscriptions/" + ownSubscription.id + "/external", "", Auth::device,
         nlohmann::json{{"external_id", "철수"}}},
        {"requestExternalIDRelease",
         [&] { EXPECT_TRUE(client->requestExternalIDRelease("CODE-A", "민수").starts_with("rel_")); }, "POST",
         "/v1/external-release-requests", "", Auth::device,
         nlohmann::json{{"subscribe_code", "CODE-A"}, {"external_id", "민수"}}},
        {"fetchInbox with a limit only",
         [&] {
             // With only a limit, the query is "limit=2". askText, the last seeded message, comes
             // first, and a next cursor remains because three messages exist.
             const InboxPage page = client->fetchInbox({.limit = 2});
             ASSERT_EQ(page.messages.size(), 2u);
             EXPECT_EQ(page.messages[0].messageId, askText.id);
             EXPECT_TRUE(page.nextCursor);
             EXPECT_EQ(page.retentionDays, 30);
         },
         "GET", "/v1/inbox", "limit=2", Auth::device, std::nullopt},
        {"fetchInbox with every item",
         [&] {
             // The query keeps the order limit, cursor, since, app, q. q's UTF-8 bytes are
             // percent-encoded, with the space as %20 and & as %26, so the ampersand cannot start
             // a new parameter. An empty cursor, as in the next entry, is still sent as "cursor=".
             client->fetchInbox({.limit = 100, .cursor = "c9", .since = "s1", .app = channel.id, .q = "휴교 & 공지"});
         },
         "GET", "/v1/inbox",
         "limit=100&cursor=c9&since=s1&app=" + channel.id + "&q=%ED%9C%B4%EA%B5%90%20%26%20%EA%B3%B5%EC%A7%80",
         Auth::device, std::nullopt},
        {"fetchInbox with an empty cursor", [&] { client->fetchInbox({.limit = 10, .cursor = ""}); }, "GET",
         "/v1/inbox", "limit=10&cursor=", Auth::device, std::nullopt},
        {"fetchUnreadCounts", [&] { EXPECT_EQ(client->fetchUnreadCounts().total, 3); }, "GET", "/v1/inbox/unread-counts",
         "", Auth::device, std::nullopt},
        {"markAppRead", [&] { client->markAppRead(channel.id); }, "POST", "/v1/inbox/read", "", Auth::device,
         nlohmann::json{{"application_id", channel.id}}},
        {"replyChoice",
         [&] {
             // A choice reply returns the choice and no text body; the text reply below returns
             // its body instead.
             const ReplyResponse reply = client->replyChoice(ask.id, "아니오");
             EXPECT_EQ(reply.choice, "아니오");
             EXPECT_FALSE(reply.body);
         },
         "POST", "/v1/messages/" + ask.id + "/reply", "", Auth::device, nlohmann::json{{"choice", "아니오"}}},
        {"replyText", [&] { EXPECT_EQ(client->replyText(askText.id, "좋아요").body, "좋아요"); }, "POST",
         "/v1/messages/" + askText.id + "/reply", "", Auth::device, nlohmann::json{{"body", "좋아요"}}},
        {"deleteMessage", [&] { client->deleteMessage(note.id); }, "DELETE", "/v1/inbox/" + note.id, "", Auth::device,
         std::nullopt},
        {"deleteMessage of a message already gone", [&] { client->deleteMessage(note.id); }, "DELETE",
         "/v1/inbox/" + note.id, "", Auth::device, std::nullopt},
        {"deleteMessages", [&] { EXPECT_EQ(client->deleteMessages({ask.id, "unknown"}), 1); }, "POST",
         "/v1/inbox/delete", "", Auth::device, nlohmann::json{{"message_ids", {ask.id, "unknown"}}}},
        {"deleteAppMessages", [&] { EXPECT_EQ(client->deleteAppMessages(channel.id), 1); }, "POST", "/v1/inbox/delete",
         "", Auth::device, nlohmann::json{{"application_id", channel.id}}},
        {"createPairingCode", [&] { sharedCode = client->createPairingCode().code; }, "POST", "/v1/pairing-codes", "",
         Auth::device, nlohmann::json::object()},
    });
    // Another table, because sharedCode comes from createPairingCode above. The redeem runs with
    // member's token, and the status check restores the fixture device's token. unsubscribe comes
    // last because the entries before it use ownSubscription.
    run({
        {"redeemPairingCode",
         [&] {
             const PairingRedeemResponse redeemed = client->redeemPairingCode(sharedCode);
             EXPECT_EQ(redeemed.application.id, channel.id);
         },
         "POST", "/v1/pairing-codes/" + sharedCode + "/redeem", "", Auth::device, std::nullopt,
         [&] { setToken(member.token); }},
        {"fetchPairingCodeStatus", [&] { EXPECT_EQ(client->fetchPairingCodeStatus(sharedCode).status, "redeemed"); },
         "GET", "/v1/pairing-codes/" + sharedCode, "", Auth::device, std::nullopt, [&] { setToken(device.token); }},
        {"unsubscribe", [&] { client->unsubscribe(ownSubscription.id); }, "DELETE",
         "/v1/subscriptions/" + ownSubscription.id, "", Auth::device, std::nullopt},
    });

    // An empty id list returns 0 without sending any request.
    service.clearRequests();
    EXPECT_EQ(client->deleteMessages({}), 0);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(OperationsTest, ConsoleAccountChannelAndMemberOperations)
{
    std::string newChannelId;
    // consoleLogout comes last because every entry before it authenticates with session.
    // createChannel with an empty description sends only the name, and updateSubscriber with
    // nothing to change sends an empty object.
    run({
        {"consoleLogin",
         [&] {
             // Login sends neither credential, and the session token it returns comes from the
             // answer.
             const ConsoleLoginResult result = client->consoleLogin("op@example.com", "password1");
             EXPECT_EQ(result.account.email, "op@example.com");
             EXPECT_FALSE(result.sessionToken.empty());
         },
         "POST", "/v1/console/login", "", Auth::none,
         nlohmann::json{{"email", "op@example.com"}, {"password", "password1"}}},
        {"consoleSignup", [&] { EXPECT_FALSE(client->consoleSignup("new@example.com", "longenough").sessionToken.empty()); },
         "POST", "/v1/console/signup", "", Auth::none,
         nlohmann::json{{"email", "new@example.com"}, {"password", "longenough"}}},
        {"fetchConsoleMe", [&] { EXPECT_EQ(client->fetchConsoleMe(session).email, "op@example.com"); }, "GET",
         "/v1/console/me", "", Auth::console, std::nullopt},
        {"listConsoleChannels", [&] { EXPECT_EQ(client->listConsoleChannels(session).size(), 2u); }, "GET",
         "/v1/console/applications", "", Auth::console, std::nullopt},
        {"createChannel without description",
         [&] { newChannelId = client->createChannel(session, "새 채널", "").id; }, "POST", "/v1/console/applications",
         "", Auth::console, nlohmann::json{{"name", "새 채널"}}},
        {"createChannel with description", [&] { client->createChannel(session, "둘째", "설명"); }, "POST",
         "/v1/console/applications", "", Auth::console, nlohmann::json{{"name", "둘째"}, {"description", "설명"}}},
        {"fetchChannel", [&] { EXPECT_EQ(client->fetchChannel(session, channel.id).subscribeCode, "CODE-A"); }, "GET",
         "/v1/console/applications/" + channel.id, "", Auth::console, std::nullopt},
        {"updateChannel",
         [&] {
             // A key mapped to std::nullopt goes out as JSON null, unlike a key that is left out;
             // the returned detail then has no welcome title.
             const ConsoleAppDetail detail =
                 client->updateChannel(session, channel.id, {{"name", "바뀐 이름"}, {"welcome_title", std::nullopt}});
             EXPECT_EQ(detail.name, "바뀐 이름");
             EXPECT_FALSE(detail.welcomeTitle);
         },
         "PATCH", "/v1/console/applications/" + channel.id, "", Auth::console,
         nlohmann::json{{"name", "바뀐 이름"}, {"welcome_title", nullptr}}},
        {"listSubscribers",
         [&] {
             // Without a cursor the query still carries limit=200. Both subscriptions to channel,
             // member's and the fixture device's, come back on one page with no next cursor.
             const ConsoleSubscriberPage page = client->listSubscribers(session, channel.id, std::nullopt);
             EXPECT_EQ(page.subscribers.size(), 2u);
             EXPECT_FALSE(page.nextCursor);
         },
         "GET", "/v1/console/applications/" + channel.id + "/subscribers", "limit=200", Auth::console, std::nullopt},
        {"listSubscribers with cursor", [&] { client->listSubscribers(session, channel.id, "i0"); }, "GET",
         "/v1/console/applications/" + channel.id + "/subscribers", "limit=200&cursor=i0", Auth::console, std::nullopt},
        {"updateSubscriber", [&] { client->updateSubscriber(session, memberSubscription.id, "민수 엄마", std::nullopt); },
         "PATCH", "/v1/console/subscriptions/" + memberSubscription.id, "", Auth::console,
         nlohmann::json{{"owner_display_name", "민수 엄마"}}},
        {"updateSubscriber with nothing",
         [&] { client->updateSubscriber(session, memberSubscription.id, std::nullopt, std::nullopt); }, "PATCH",
         "/v1/console/subscriptions/" + memberSubscription.id, "", Auth::console, nlohmann::json::object()},
        {"listReleaseRequests", [&] { EXPECT_TRUE(client->listReleaseRequests(session, channel.id).empty()); }, "GET",
         "/v1/console/applications/" + channel.id + "/external-release-requests", "", Auth::console, std::nullopt},
        {"fetchUsage", [&] { EXPECT_EQ(client->fetchUsage(session, channel.id).size(), 7u); }, "GET",
         "/v1/console/applications/" + channel.id + "/usage", "", Auth::console, std::nullopt},
        {"fetchOutcomes", [&] { EXPECT_EQ(client->fetchOutcomes(session, channel.id).back().sent, 6); }, "GET",
         "/v1/console/applications/" + channel.id + "/outcomes", "", Auth::console, std::nullopt},
        {"removeSubscriber", [&] { client->removeSubscriber(session, memberSubscription.id); }, "DELETE",
         "/v1/console/subscriptions/" + memberSubscription.id, "", Auth::console, std::nullopt},
        {"consoleLogout", [&] { client->consoleLogout(session); }, "POST", "/v1/console/logout", "", Auth::console,
         std::nullopt},
    });
}

TEST_F(OperationsTest, ConsoleMessageOperations)
{
    // The release request is made with the device token before any table, so its id is known when
    // the paths below are built.
    const std::string releaseId = client->requestExternalIDRelease("CODE-A", "민수");
    const std::string channelPath = "/v1/console/applications/" + channel.id;
    const std::string askPath = "/v1/console/messages/" + ask.id;
    std::string scheduledId;
    // Parsing a fixed UTC time lets the scheduled body be compared with the exact string
    // "2030-01-01T09:00:00Z".
    const Timestamp sendAt = *parseInternetDateTime("2030-01-01T09:00:00Z");
    run({
        {"sendMessage to members",
         [&] {
             // The target goes out as "sub:"-prefixed ids, choices as an array, and scheduledAt is
             // dropped for an immediate send. queuedDeliveries counts the one addressed
             // subscription.
             ConsoleSendBody body;
             body.to = SendTarget::subs({memberSubscription.id});
             body.kind = "ask";
             body.body = "질문";
             body.choices = std::vector<std::string>{"a", "b"};
             body.scheduledAt = sendAt; // not for an immediate send
             EXPECT_EQ(client->sendMessage(session, channel.id, body).queuedDeliveries, 1);
         },
         "POST", channelPath + "/messages", "", Auth::console,
         nlohmann::json{{"to", {"sub:" + memberSubscription.id}}, {"kind", "ask"}, {"body", "질문"}, {"choices", {"a", "b"}}}},
        {"sendMessage as a follow-up",
         [&] {
             // kind defaults to "notify", and parentMessageId goes out as parent_message_id.
             ConsoleSendBody body;
             body.to = SendTarget::subs({memberSubscription.id});
             body.body = "추가 안내";
             body.parentMessageId = ask.id;
             client->sendMessage(session, channel.id, body);
         },
         "POST", channelPath + "/messages", "", Auth::console,
         nlohmann::json{{"to", {"sub:" + memberSubscription.id}},
                        {"kind", "notify"},
                        {"body", "추가 안내"},
                        {"parent_message_id", ask.id}}},
        {"scheduleMessage",
         [&] {
             // With no target set the body says "broadcast"; the time is sent as an RFC 3339 UTC
             // string, and parentMessageId is dropped.
             ConsoleSendBody body;
             body.body = "예약";
             body.parentMessageId = ask.id; // never part of a scheduled send
             const ScheduledSend scheduled = client->scheduleMessage(session, channel.id, body, sendAt);
             EXPECT_EQ(scheduled.scheduledAt, sendAt);
             scheduledId = scheduled.scheduledId;
         },
         "POST", channelPath + "/messages", "", Auth::console,
         nlohmann::json{{"to", "broadcast"}, {"kind", "notify"}, {"body", "예약"}, {"scheduled_at", "2030-01-01T09:00:00Z"}}},
        {"listScheduledMessages", [&] { EXPECT_EQ(client->listScheduledMessages(session, channel.id).size(), 1u); },
         "GET", channelPath + "/scheduled", "", Auth::console, std::nullopt},
    });
    // A second table because the cancel path needs scheduledId from the first.
    // listScheduledMessages above ran while the scheduled send still existed.
    run({
        {"cancelScheduledMessage", [&] { client->cancelScheduledMessage(session, scheduledId); }, "DELETE",
         "/v1/console/scheduled/" + scheduledId, "", Auth::console, std::nullopt},
        {"fetchThread",
         [&] {
             // Two turns in member's thread; the first carries the choice reply seeded in SetUp.
             const ConsoleThreadPage page = client->fetchThread(session, ask.id, memberSubscription.id);
             ASSERT_EQ(page.turns.size(), 2u);
             ASSERT_TRUE(page.turns[0].reply);
             EXPECT_EQ(page.turns[0].reply->choice, "예");
         },
         "GET", askPath + "/thread", "subscription_id=" + memberSubscription.id, Auth::console, std::nullopt},
        {"listThreads", [&] { EXPECT_EQ(client->listThreads(session, ask.id).size(), 2u); }, "GET", askPath + "/threads",
         "", Auth::console, std::nullopt},
        {"fetchUnseenReplies", [&] { EXPECT_EQ(client->fetchUnseenReplies(session).total, 1); }, "GET",
         "/v1/console/unseen-replies", "", Auth::console, std::nullopt},
        {"markThreadSeen", [&] { client->markThreadSeen(session, ask.id, memberSubscription.id); }, "POST",
         askPath + "/thread/seen", "", Auth::console, nlohmann::json{{"subscription_id", memberSubscription.id}}},
        {"ackResponses", [&] { client->ackResponses(session, ask.id); }, "POST", askPath + "/responses/ack", "",
         Auth::console, std::nullopt},
        {"fetchHistory",
         [&] {
             // A total of 5 matches the three seeded messages plus the two immediate sends of the
             // first table. With limit 2, a next cursor is returned.
             const ConsoleHistoryPage page = client->fetchHistory(session, channel.id, std::nullopt, 2);
             EXPECT_EQ(page.messages.size(), 2u);
             EXPECT_EQ(page.total, 5);
             EXPECT_TRUE(page.nextCursor);
         },
         "GET", channelPath + "/history", "limit=2", Auth::console, std::nullopt},
        {"fetchHistory with cursor", [&] { client->fetchHistory(session, channel.id, "i2", 2); }, "GET",
         channelPath + "/history", "limit=2&cursor=i2", Auth::console, std::nullopt},
        {"fetchMessageDetail",
         [&] { EXPECT_EQ(client->fetchMessageDetail(session, ask.id).choices, (std::vector<std::string>{"예", "아니오"})); },
         "GET", askPath, "", Auth::console, std::nullopt},
        {"fetchResponseStats", [&] { EXPECT_EQ(client->fetchResponseStats(session, ask.id).choices.at(0).count, 1); },
         "GET", askPath + "/response-stats", "", Auth::console, std::nullopt},
        {"listRecipients with filter", [&] { EXPECT_EQ(client->listRecipients(session, ask.id, "none").size(), 1u); },
         "GET", askPath + "/recipients", "limit=200&response=none", Auth::console, std::nullopt},
        {"downloadRecipientsCSV",
         [&] { EXPECT_NE(client->downloadRecipientsCSV(session, ask.id).find("subscription_id"), std::string::npos); },
         "GET", askPath + "/recipients.csv", "", Auth::console, std::nullopt},
        {"approveReleaseRequest", [&] { client->approveReleaseRequest(session, releaseId); }, "POST",
         "/v1/console/external-release-requests/" + releaseId + "/approve", "", Auth::console, std::nullopt},
        {"dismissReleaseRequest", [&] { client->dismissReleaseRequest(session, releaseId); }, "POST",
         "/v1/console/external-release-requests/" + releaseId + "/dismiss", "", Auth::console, std::nullopt},
    });
}

TEST_F(OperationsTest, UploadImageSendsTheBytesAsTheyAre)
{
    // The bytes contain a NUL, so the string is built with an explicit length of 10, not up to the
    // first zero byte.
    const std::string jpeg("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
    const UploadedImage uploaded = client->uploadImage(session, channel.id, jpeg);
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/v1/console/applications/" + channel.id + "/images");
    // The bytes must arrive unchanged, with image/jpeg as Content-Type and the session cookie.
    EXPECT_EQ(request.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(request.header("Cookie"), "pel_session=" + session);
    EXPECT_EQ(request.body, jpeg);

    // The stand-in serves what was uploaded, so image fetching can be tried against it.
    HttpRequest fetch;
    fetch.url = uploaded.url;
    // The returned url is fetched with the fixture's transport and no other settings, and gives
    // back the same 10 bytes.
    EXPECT_EQ(transport->send(fetch).body, jpeg);
}

TEST_F(OperationsTest, IdentifiersAreSentAsOneEncodedSegment)
{
    // The scripted 204 answers the encoded path itself, so no pairing has to exist.
    service.failNext("", "/v1/device-pairings/a%2Fb%3Fc%20d/submit", 1, Response::empty(204));
    client->submitDevicePairing("a/b?c d");
    // The id's "/", "?" and space are percent-encoded into a single path segment, and the segments
    // the service decodes give the original id back as the third one.
    EXPECT_EQ(onlyRequest().path, "/v1/device-pairings/a%2Fb%3Fc%20d/submit");
    EXPECT_EQ(onlyRequest().segments, (std::vector<std::string>{"v1", "device-pairings", "a/b?c d", "submit"}));
}

TEST_F(OperationsTest, LoginAnswersWithoutACookieOrWithAnError)
{
    // A 200 with a JSON account but no Set-Cookie is still an APIError, carrying status 200 and
    // code no_session_cookie.
    service.failNext("POST", "/v1/console/login", 1, Response::json({{"id", "acct"}, {"email", "a@b.c"}}));
    try {
        client->consoleLogin("a@b.c", "pw");
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError(200, "no_session_cookie", "login response had no session cookie"));
    }

    try {
        // A wrong password gets the service's JSON error, so status and code come from the answer.
        client->consoleLogin("op@example.com", "wrong");
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.code(), "invalid_credentials");
    }

    // A plain-text 401 has no JSON code, so the error falls back to "http_401" and the message
    // "HTTP 401".
    service.failNext("POST", "/v1/console/login", 1, Response{401, "denied", "text/plain", {}});
    try {
        client->consoleLogin("op@example.com", "password1");
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError(401, "http_401", "HTTP 401"));
    }

    // Log-in never carries a device token or an earlier session.
    service.clearRequests();
    // Even after earlier logins and with a device token set, the login request carries neither
    // credential.
    client->consoleLogin("op@example.com", "password1");
    EXPECT_FALSE(onlyRequest().header("Authorization"));
    EXPECT_FALSE(onlyRequest().header("Cookie"));
}

TEST_F(OperationsTest, CsvDownloadFailuresNeverReadTheBody)
{
    const std::string path = "/v1/console/messages/" + ask.id + "/recipients.csv";
    // The 403 carries a JSON error body, yet the resulting APIError uses the generic http_403 code
    // instead of "forbidden".
    service.failNext("GET", path, 1, Response::error(403, "forbidden", "no access"));
    try {
        client->downloadRecipientsCSV(session, ask.id);
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error, APIError(403, "http_403", "HTTP 403"));
    }
}

TEST_F(OperationsTest, AnswersBeyondTheirCapAreErrors)
{
    // An endless answer: cut at the cap instead of filling the memory.
    const std::string csvPath = "/v1/console/messages/" + ask.id + "/recipients.csv";
    Response endless{200, "name,answer\n", "text/csv"};
    // 1 << 20 is 1048576 bytes per piece, and the piece repeats without end, so only the cap can
    // stop the read.
    endless.pieceBytes = 1 << 20;
    endless.endless = true;
    service.failNext("GET", csvPath, 1, endless);
    try {
        client->downloadRecipientsCSV(session, ask.id);
        ADD_FAILURE() << "an endless file was taken";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::tooLarge);
    }
    // Within the cap the file arrives as it is.
    Response large{200, std::string(APIClient::maxCsvBytes - 1, 'x'), "text/csv"};
    // maxCsvBytes - 1 bytes fit under the CSV cap and come back whole.
    service.failNext("GET", csvPath, 1, large);
    EXPECT_EQ(client->downloadRecipientsCSV(session, ask.id).size(), APIClient::maxCsvBytes - 1);

    // A JSON answer over its cap.
    service.failNext("GET", "/v1/inbox/unread-counts", 1,
                     Response::json({{"counts", nlohmann::json::object()},
                                     {"pad", std::string(APIClient::Limits{}.maxAnswerBytes, ' ')}}));
    // The pad alone is maxAnswerBytes long, so with the rest of the JSON the answer is over the
    // JSON cap and throws tooLarge.
    try {
        client->fetchUnreadCounts();
        ADD_FAILURE() << "an oversized answer was taken";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::tooLarge);
    }
}

TEST_F(OperationsTest, DeleteMessageTreatsOnly404AsDone)
{
    const std::string path = "/v1/inbox/" + note.id;
    // A 404 on delete counts as done and does not throw; the 500 that follows is still an
    // APIError.
    service.failNext("DELETE", path, 1, Response::error(404, "not_found", "gone"));
    EXPECT_NO_THROW(client->deleteMessage(note.id));
    service.failNext("DELETE", path, 1, Response::error(500, "boom", "broken"));
    EXPECT_THROW(client->deleteMessage(note.id), APIError);
}

// Recipients are read page by page; the scripted pages stand in for a large audience.
class RecipientsPagingTest : public OperationsTest {
protected:
    // Serves `pages` in order, one per request, each with `perPage` recipients and a next cursor
    // as given.
    void servePages(std::vector<std::pair<int, std::optional<std::string>>> pages)
    {
        // pages and next are shared with the route lambda, which outlives this call. next counts
        // the requests served, and past the end the last page is served again; the repeated-cursor
        // cases rely on this.
        auto shared = std::make_shared<std::vector<std::pair<int, std::optional<std::string>>>>(std::move(pages));
        auto next = std::make_shared<std::size_t>(0);
        service.addRoute("GET", path, [shared, next](const RecordedRequest&) {
            const auto& [count, cursor] = shared->at(std::min(*next, shared->size() - 1));
            ++*next;
            nlohmann::json recipients = nlohmann::json::array();
            for (int i = 0; i < count; ++i)
                recipients.push_back({{"device", "d" + std::to_string(i)}, {"platform", "ios"}, {"status", "sent"}});
            nlohmann::json page = {{"recipients", recipients}};
            // A page without next_cursor is the last one.
            if (cursor)
                page["next_cursor"] = *cursor;
            return Response::json(page);
        });
    }

    // "-" marks a request without a cursor, that is, the first page.
    std::vector<std::string> cursorsSent() const
    {
        std::vector<std::string> cursors;
        for (const RecordedRequest& request : service.requestsTo("GET", path))
            cursors.push_back(request.queryValue("cursor").value_or("-"));
        return cursors;
    }

    // m1 is not a seeded message; the scripted route answers for it anyway.
    std::string path = "/v1/console/messages/m1/recipients";
};

TEST_F(RecipientsPagingTest, StopsAtTheLastPageOrAtFiveHundred)
{
    struct Case {
        std::string name;
        std::vector<std::pair<int, std::optional<std::string>>> pages;
        std::size_t expectedRecipients;
        std::vector<std::string> expectedCursors;
    };
    // Paging goes on while a page names a next cursor that has not been used yet and is not empty,
    // and while fewer than 500 recipients have been read. Full pages: 200, then 400, then 600, and
    // 600 stops it. Pages of 100 stop at exactly 500 after five requests. The empty page stops at
    // 5. The repeated "a" stops after three pages with 15. "same" gives two requests with 1
    // recipient each.
    const Case cases[] = {
        {"one page", {{3, std::nullopt}}, 3, {"-"}},
        {"full pages", {{200, "p2"}, {200, "p3"}, {200, "p4"}, {200, "p5"}}, 600, {"-", "p2", "p3"}},
        {"pages of 100", {{100, "a"}, {100, "b"}, {100, "c"}, {100, "d"}, {100, "e"}, {100, "f"}}, 500,
         {"-", "a", "b", "c", "d"}},
        {"an empty page naming a next page", {{5, "a"}, {0, "b"}, {5, "c"}}, 5, {"-", "a"}},
        {"a repeated cursor", {{5, "a"}, {5, "b"}, {5, "a"}, {5, "b"}}, 15, {"-", "a", "b"}},
        {"the same cursor again and again", {{1, "same"}}, 2, {"-", "same"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.clearRequests();
        // servePages is called for each case after the clear, so each case starts from its own
        // first page.
        servePages(c.pages);
        EXPECT_EQ(client->listRecipients(session, "m1", std::nullopt).size(), c.expectedRecipients);
        EXPECT_EQ(cursorsSent(), c.expectedCursors);
    }
}

TEST_F(RecipientsPagingTest, EveryPageRepeatsTheFilterBeforeTheCursor)
{
    // The filter goes out on every page, before the cursor; the colon in "choice:1" is sent as
    // %3A.
    servePages({{200, "p2"}, {10, std::nullopt}});
    EXPECT_EQ(client->listRecipients(session, "m1", "choice:1").size(), 210u);
    const auto requests = service.requestsTo("GET", path);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].rawQuery, "limit=200&response=choice%3A1");
    EXPECT_EQ(requests[1].rawQuery, "limit=200&response=choice%3A1&cursor=p2");
}

TEST_F(RecipientsPagingTest, AFailingPageFailsTheWholeCall)
{
    servePages({{200, "p2"}, {200, "p3"}});
    // The first page comes back as a 204 with no body; decoding it fails, so the whole call throws
    // DecodingError.
    service.failNext("GET", path, 1, Response::empty(204)); // first page: no body
    EXPECT_THROW(client->listRecipients(session, "m1", std::nullopt), DecodingError);
    service.clearRequests();
    servePages({{200, "p2"}});
    // calls is shared by the route's copies, so the second request, the page after cursor "more",
    // answers 500. That APIError ends the call, and no recipients are returned.
    service.addRoute("GET", path, [calls = std::make_shared<int>(0)](const RecordedRequest&) {
        if (++*calls == 2)
            return Response::error(500, "boom", "second page broke");
        return Response::json({{"recipients", nlohmann::json::array({{{"device", "d"}, {"platform", "p"}, {"status", "s"}}})},
                               {"next_cursor", "more"}});
    });
    EXPECT_THROW(client->listRecipients(session, "m1", std::nullopt), APIError);
}

} // namespace
} // namespace pelimo::test

namespace pelimo::test {
namespace {

// No seeding beyond StandInFixture; the second test adds only the account, channel and message it
// needs.
class ConsoleCredentialsTest : public StandInFixture {};

// A 307 or 308 keeps the method and the body: followed, it would hand the password to whatever
// address the answer names. The redirect is the answer instead, and nothing goes on.
TEST_F(ConsoleCredentialsTest, LogInAndSignUpNeverFollowARedirectWithThePassword)
{
    for (const int status : {307, 308}) {
        for (const std::string path : {"/v1/console/login", "/v1/console/signup"}) {
            SCOPED_TRACE(path + " " + std::to_string(status));
            service.clearRequests();
            standin::Response moved;
            moved.status = status;
            moved.headers.emplace_back("Location", service.baseUrl() + "/collect");
            // Both password requests get a 307 or 308 whose Location names the same service's
            // /collect. /collect is registered for every method, so a followed redirect would be
            // recorded there.
            service.failNext("POST", path, 1, moved);
            service.addRoute("", "/collect", [](const standin::RecordedRequest&) { return standin::Response::json({}); });
            try {
                if (path.ends_with("login"))
                    client->consoleLogin("op@example.com", "secret-password");
                else
                    client->consoleSignup("op@example.com", "secret-password");
                ADD_FAILURE() << "a redirect signed in";
            } catch (const APIError& error) {
                // The redirect itself is returned as an APIError with its status.
                EXPECT_EQ(error.status(), status);
            }
            for (const standin::RecordedRequest& request : service.requests()) {
                EXPECT_NE(request.path, "/collect");
                // The password may appear only in the body of the request to the original path,
                // and no request may reach /collect.
                EXPECT_EQ(request.body.find("secret-password") != std::string::npos, request.path == path);
            }
        }
    }
}

TEST_F(ConsoleCredentialsTest, AcknowledgementsAcceptAnAnswerWithoutBody)
{
    const standin::ConsoleAccount account = service.addAccount("op@example.com", "password1");
    const std::string session = service.openSession(account.id);
    const standin::Channel channel = service.addChannel({.name = "반", .ownerAccountId = account.id});
    const standin::Message ask = service.addMessage({.channelId = channel.id, .kind = "ask", .body = "질문"});
    const std::string base = "/v1/console/messages/" + ask.id;
    // Both acknowledgements get a 204 with no body and must not fail on decoding it.
    service.failNext("POST", base + "/responses/ack", 1, standin::Response::empty(204));
    service.failNext("POST", base + "/thread/seen", 1, standin::Response::empty(204));
    EXPECT_NO_THROW(client->ackResponses(session, ask.id));
    EXPECT_NO_THROW(client->markThreadSeen(session, ask.id, "sub-1"));
    // The stand-in's own answers carry a body, which is not read either.
    EXPECT_NO_THROW(client->ackResponses(session, ask.id));
}

} // namespace
} // namespace pelimo::test
