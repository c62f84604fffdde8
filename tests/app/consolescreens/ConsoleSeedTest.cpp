// The stand-in's console seed covers what the console screens show, and its scheduler sends or
// fails scheduled messages.

#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/images/ImageAddress.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelimo {
namespace {

class ConsoleSeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.seedConsole("demo1234");
        service.start();
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                          [] { return std::optional<std::string>(); });
        session = api->consoleLogin("demo@pelimo.app", "demo1234").sessionToken;
        for (const auto& channel : api->listConsoleChannels(session))
            if (channel.name == "3학년 2반 알림장")
                classroom = channel.id;
        ASSERT_FALSE(classroom.empty());
    }

    standin::Service service;
    std::shared_ptr<APIClient> api;
    std::string session;
    std::string classroom;
};

TEST_F(ConsoleSeedTest, CoversTheDashboardPaths)
{
    const auto members = api->listSubscribers(session, classroom, std::nullopt).subscribers;
    auto find = [&](auto predicate) { return std::find_if(members.begin(), members.end(), predicate) != members.end(); };
    EXPECT_TRUE(find([](const ConsoleSubscriber& m) { return m.ownerNote && *m.ownerNote == "회비 담당"; }));
    EXPECT_TRUE(find([](const ConsoleSubscriber& m) { return m.ownerDisplayName && m.ownerDisplayName->empty(); }));
    EXPECT_TRUE(find([](const ConsoleSubscriber& m) {
        return (!m.ownerDisplayName || m.ownerDisplayName->empty()) && (!m.externalId || m.externalId->empty());
    }));

    const auto requests = api->listReleaseRequests(session, classroom);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].externalId, "하준");

    const auto history = api->fetchHistory(session, classroom, std::nullopt, 20).messages;
    const auto photo = std::find_if(history.begin(), history.end(), [](const auto& item) { return item.image.has_value(); });
    ASSERT_NE(photo, history.end());
    EXPECT_EQ(photo->image->rfind(service.baseUrl() + "/media/", 0), 0u);
    EXPECT_TRUE(isAllowedImageAddress(*photo->image)); // loopback only
    EXPECT_TRUE(std::any_of(history.begin(), history.end(), [](const auto& item) { return item.parentMessageId.has_value(); }));

    const auto scheduled = api->listScheduledMessages(session, classroom);
    ASSERT_EQ(scheduled.size(), 3u);
    std::vector<std::string> reasons;
    for (const auto& message : scheduled)
        if (message.status == "failed")
            reasons.push_back(message.failReason.value_or(""));
    std::sort(reasons.begin(), reasons.end());
    EXPECT_EQ(reasons, (std::vector<std::string>{"no_recipients", "quota_exceeded"}));
}

TEST_F(ConsoleSeedTest, FireDueSendsOrFails)
{
    const auto before = api->fetchHistory(session, classroom, std::nullopt, 50).messages.size();
    // Nothing is due yet: the waiting one is tomorrow.
    EXPECT_EQ(service.fireDue(standin::now()), 0);
    EXPECT_EQ(service.fireDue(standin::now() + std::chrono::hours(15)), 1);
    EXPECT_EQ(api->fetchHistory(session, classroom, std::nullopt, 50).messages.size(), before + 1);
    EXPECT_EQ(api->listScheduledMessages(session, classroom).size(), 2u); // the failed ones stay

    // Over the allowance, a due message fails with the reason.
    ConsoleSendBody body;
    body.kind = "notify";
    body.body = "내일 봐요";
    api->scheduleMessage(session, classroom, body, std::chrono::time_point_cast<std::chrono::milliseconds>(
                                                       std::chrono::system_clock::now() + std::chrono::hours(2)));
    service.withState([&](standin::State& state) { state.channels[classroom].dailyQuota = 0; });
    EXPECT_EQ(service.fireDue(standin::now() + std::chrono::hours(3)), 0);
    const auto scheduled = api->listScheduledMessages(session, classroom);
    EXPECT_EQ(std::count_if(scheduled.begin(), scheduled.end(),
                            [](const auto& m) { return m.failReason == std::optional<std::string>("quota_exceeded"); }),
              2);
}

} // namespace
} // namespace pelimo
