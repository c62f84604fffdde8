// The subscription import against the stand-in service, through the real API client: each kind
// of answer the service gives for a subscribe call ends up as the outcome the import sheet acts on.

#include "core/backup/BackupSubscriptionImport.h"

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <map>

namespace pelimo {
namespace {

using O = SubscriptionImportOutcome;
namespace Import = BackupSubscriptionImport;

// The fixture starts a standin service, registers a macos device on it, and builds an APIClient
// over a real curl transport that authenticates with that device's token.
class SubscriptionImportStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        device = service.addDevice("macos", "백업 맥");
        // The token provider reads device when called, so device must be assigned before any
        // request is made; SetUp assigns it first.
        client = std::make_unique<APIClient>(*BaseUrl::parse(service.baseUrl()), transport,
                                             [this] { return std::optional<std::string>(device.token); });
    }

    // Registers a channel whose name and subscribe code derive from the id, and returns what the
    // service stored; for example, channel("open", "off") gets the code CODE-open.
    standin::Channel channel(std::string id, std::string mode)
    {
        standin::Channel c;
        c.id = std::move(id);
        c.name = "채널 " + c.id;
        c.subscribeCode = "CODE-" + c.id;
        c.externalIdMode = std::move(mode);
        return service.addChannel(c);
    }

    standin::Service service;
    standin::Device device;
    std::shared_ptr<CurlTransport> transport = std::make_shared<CurlTransport>();
    std::unique_ptr<APIClient> client;
};

TEST_F(SubscriptionImportStandInTest, EachServiceAnswerIsClassified)
{
    // The mode decides the answer: off accepts a subscription without an identifier, while the
    // required channel without one answers idRequired.
    channel("open", "off");
    channel("needsId", "required");
    channel("dupOptional", "optional");
    channel("dupRequired", "required");
    channel("followed", "off");
    channel("scripted500", "off");
    channel("scripted410", "off");
    channel("scriptedBare409", "off");
    const auto other = service.addDevice("ios");
    // Another device already holds the identifier "taken" on both duplicate channels, so this
    // device's attempt with the same identifier conflicts. The optional channel's conflict is
    // confirmable and the required channel's is not.
    service.subscribe(other.id, "dupOptional", "taken");
    service.subscribe(other.id, "dupRequired", "taken");
    // This device itself follows the "followed" channel, so listSubscriptions reports it and the
    // plan skips it.
    service.subscribe(device.id, "followed");

    // Answers the stand-in would not give by itself, scripted for the one call they belong to.
    const std::map<std::string, standin::Response> scripted = {
        {"scripted500", standin::Response::error(500, "internal", "boom")},
        {"scripted410", standin::Response::error(410, "channel_closed", "closed")},
        {"scriptedBare409", standin::Response{409, "<html>conflict</html>", "text/html", {}}},
    };

    // gone names no registered channel. The open entry's code has surrounding spaces that the plan
    // must trim before it is sent.
    const std::vector<BackupSubscription> file = {
        {"open", "채널 open", std::nullopt, " CODE-open ", std::nullopt},
        {"needsId", "채널 needsId", std::nullopt, "CODE-needsId", std::nullopt},
        {"dupOptional", "채널 dupOptional", std::nullopt, "CODE-dupOptional", "taken"},
        {"dupRequired", "채널 dupRequired", std::nullopt, "CODE-dupRequired", "taken"},
        {"gone", "없는 채널", std::nullopt, "CODE-nowhere", std::nullopt},
        {"followed", "채널 followed", std::nullopt, "CODE-followed", std::nullopt},
        {"scripted500", "", std::nullopt, "CODE-scripted500", std::nullopt},
        {"scripted410", "", std::nullopt, "CODE-scripted410", std::nullopt},
        {"scriptedBare409", "", std::nullopt, "CODE-scriptedBare409", std::nullopt},
    };

    std::set<std::string> followed;
    // The followed set comes from the service through the client.
    for (const auto& s : client->listSubscriptions())
        followed.insert(s.applicationId);
    const auto plan = Import::makePlan(file, followed, "");
    const auto rows = Import::run(
        plan,
        [&](const BackupSubscription& s) {
            // failNext arranges the scripted response for one POST to /v1/subscriptions, so only
            // this entry's call sees it.
            if (const auto it = scripted.find(s.applicationId); it != scripted.end())
                service.failNext("POST", "/v1/subscriptions", 1, it->second);
            // Errors thrown here propagate to run, which classifies them into the row's outcome.
            client->subscribe(s.subscribeCode, s.externalId, false);
        },
        [] { return false; }, {});

    std::map<std::string, O> outcomes;
    for (const auto& r : rows)
        outcomes[r.applicationId] = r.outcome;
    // An unknown code gives codeGone, a 410 gives codeGone whatever its code, and a 500 gives
    // failed. A 409 whose body is HTML gives failed rather than a duplicate outcome.
    const std::map<std::string, O> expected = {
        {"open", O::subscribed},           {"needsId", O::idRequired},
        {"dupOptional", O::duplicateConfirmable}, {"dupRequired", O::duplicateID},
        {"gone", O::codeGone},             {"followed", O::alreadySubscribed},
        {"scripted500", O::failed},        {"scripted410", O::codeGone},
        {"scriptedBare409", O::failed},
    };
    EXPECT_EQ(outcomes, expected);

    // One call per planned channel, none for the followed one; the code went out trimmed.
    const auto sent = service.requestsTo("POST", "/v1/subscriptions");
    // Eight POSTs for nine entries, because the followed channel is never sent.
    EXPECT_EQ(sent.size(), 8u);
    ASSERT_FALSE(sent.empty());
    // The first request belongs to open and carries its code trimmed.
    EXPECT_EQ(sent.front().json().value("subscribe_code", ""), "CODE-open");
}

// The saved default identifier (an e-mail address) goes only to channels that ask for one; a
// channel whose identifier mode is "off" is subscribed without it and its row does not claim it.
TEST_F(SubscriptionImportStandInTest, TheIdentifierGoesOnlyToChannelsThatAskForOne)
{
    channel("off", "off");
    channel("optional", "optional");
    channel("required", "required");
    const std::vector<BackupSubscription> file = {
        {"off", "채널 off", std::nullopt, "CODE-off", std::nullopt},
        {"optional", "채널 optional", std::nullopt, "CODE-optional", std::nullopt},
        {"required", "채널 required", std::nullopt, "CODE-required", std::nullopt},
        {"offFromFile", "채널 off", std::nullopt, "CODE-off", "file@example.com"},
    };
    const auto plan = Import::makePlan({file[0], file[1], file[2]}, {}, "me@example.com");
    const auto rows = Import::run(
        plan, [&](BackupSubscription& s) { Import::subscribeAsAsked(*client, s); }, [] { return false; }, {});

    std::map<std::string, std::optional<std::string>> stored;
    // Reads back the identifiers the service stored for this device's subscriptions, keyed by
    // channel.
    service.withState([&](standin::State& state) {
        for (const auto& [id, subscription] : state.subscriptions) {
            if (subscription.deviceId == device.id)
                stored[subscription.channelId] = subscription.externalId;
        }
    });
    const std::map<std::string, std::optional<std::string>> expected = {
        {"off", std::nullopt}, {"optional", "me@example.com"}, {"required", "me@example.com"}};
    EXPECT_EQ(stored, expected);
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows) {
        EXPECT_EQ(row.outcome, O::subscribed) << row.applicationId;
        EXPECT_EQ(row.externalId, expected.at(row.applicationId)) << row.applicationId;
        // usedSettingsID is true only where the default identifier was actually sent, so it is
        // false for off even though the plan filled one in.
        EXPECT_EQ(row.usedSettingsID, row.applicationId != "off") << row.applicationId;
    }
    // The off channel's request has no external_id key at all, not even an empty one.
    for (const auto& request : service.requestsTo("POST", "/v1/subscriptions")) {
        if (request.json().value("subscribe_code", "") == "CODE-off") {
            EXPECT_FALSE(request.json().contains("external_id"));
        }
    }

    // An identifier the file itself holds is not sent to an "off" channel either.
    BackupSubscription fromFile = file[3];
    // Removes the earlier off subscription from the service state, so the second subscribe to that
    // channel starts with no existing subscription.
    service.withState([&](standin::State& state) {
        for (auto it = state.subscriptions.begin(); it != state.subscriptions.end();)
            it = it->second.channelId == "off" ? state.subscriptions.erase(it) : std::next(it);
    });
    Import::subscribeAsAsked(*client, fromFile);
    // The entry's identifier was cleared in place even though it came from the file rather than
    // from settings.
    EXPECT_EQ(fromFile.externalId, std::nullopt);
}

TEST_F(SubscriptionImportStandInTest, NoConnectionIsFailed)
{
    // Starting and then stopping a service leaves a base URL on which nothing listens, so the call
    // cannot connect.
    standin::Service closed;
    closed.start();
    const std::string url = closed.baseUrl();
    closed.stop();
    APIClient unreachable(*BaseUrl::parse(url), transport, [] { return std::optional<std::string>("t"); });

    const auto plan = Import::makePlan({{"a", "n", std::nullopt, "C", std::nullopt}}, {}, "");
    const auto rows = Import::run(
        plan, [&](const BackupSubscription& s) { unreachable.subscribe(s.subscribeCode, s.externalId, false); },
        [] { return false; }, {});
    ASSERT_EQ(rows.size(), 1u);
    // The connection failure ends as failed, in the single row for the single planned entry.
    EXPECT_EQ(rows[0].outcome, O::failed);
}

} // namespace
} // namespace pelimo
