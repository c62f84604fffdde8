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

class SubscriptionImportStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        device = service.addDevice("macos", "백업 맥");
        client = std::make_unique<APIClient>(*BaseUrl::parse(service.baseUrl()), transport,
                                             [this] { return std::optional<std::string>(device.token); });
    }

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
    channel("open", "off");
    channel("needsId", "required");
    channel("dupOptional", "optional");
    channel("dupRequired", "required");
    channel("followed", "off");
    channel("scripted500", "off");
    channel("scripted410", "off");
    channel("scriptedBare409", "off");
    const auto other = service.addDevice("ios");
    service.subscribe(other.id, "dupOptional", "taken");
    service.subscribe(other.id, "dupRequired", "taken");
    service.subscribe(device.id, "followed");

    // Answers the stand-in would not give by itself, scripted for the one call they belong to.
    const std::map<std::string, standin::Response> scripted = {
        {"scripted500", standin::Response::error(500, "internal", "boom")},
        {"scripted410", standin::Response::error(410, "channel_closed", "closed")},
        {"scriptedBare409", standin::Response{409, "<html>conflict</html>", "text/html", {}}},
    };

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
    for (const auto& s : client->listSubscriptions())
        followed.insert(s.applicationId);
    const auto plan = Import::makePlan(file, followed, "");
    const auto rows = Import::run(
        plan,
        [&](const BackupSubscription& s) {
            if (const auto it = scripted.find(s.applicationId); it != scripted.end())
                service.failNext("POST", "/v1/subscriptions", 1, it->second);
            client->subscribe(s.subscribeCode, s.externalId, false);
        },
        [] { return false; }, {});

    std::map<std::string, O> outcomes;
    for (const auto& r : rows)
        outcomes[r.applicationId] = r.outcome;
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
    EXPECT_EQ(sent.size(), 8u);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().json().value("subscribe_code", ""), "CODE-open");
}

TEST_F(SubscriptionImportStandInTest, NoConnectionIsFailed)
{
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
    EXPECT_EQ(rows[0].outcome, O::failed);
}

} // namespace
} // namespace pelimo
