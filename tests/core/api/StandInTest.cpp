// The stand-in's own extension points, which other modules' tests rely on.

#include "core/api/CurlTransport.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

namespace pelimo::standin {
namespace {

// Starts the service before each test and talks to it through a real CurlTransport, so each route
// is exercised over an actual HTTP exchange.
class StandInTest : public ::testing::Test {
protected:
    void SetUp() override { service.start(); }

    // Only the URL is set, so the request goes out with whatever method, headers and body
    // HttpRequest defaults to.
    HttpResponse get(const std::string& path)
    {
        HttpRequest request;
        request.url = service.baseUrl() + path;
        return transport.send(request);
    }

    Service service;
    CurlTransport transport;
};

TEST_F(StandInTest, ExtraRoutesStaticBodiesAndScriptsComeFirst)
{
    service.serveStatic("/download/latest.json", R"({"version":"1.2.0"})", "application/json");
    // The trailing * matches any deeper path, so /images/a/b.png reaches this handler, which
    // answers with the last segment, b.png.
    service.addRoute("GET", "/images/*", [](const RecordedRequest& request) {
        return Response{200, "bytes of " + request.segments.back(), "image/png", {}};
    });
    EXPECT_EQ(get("/download/latest.json").body, R"({"version":"1.2.0"})");
    EXPECT_EQ(get("/images/a/b.png").body, "bytes of b.png");
    EXPECT_EQ(get("/images/a/b.png").header("Content-Type"), "image/png");

    // Two queued failures answer the next two matching requests with 503, after which the static
    // body is served again. A path with no route gets 404.
    service.failNext("GET", "/download/latest.json", 2, Response::error(503, "busy", "later"));
    EXPECT_EQ(get("/download/latest.json").status, 503);
    EXPECT_EQ(get("/download/latest.json").status, 503);
    EXPECT_EQ(get("/download/latest.json").status, 200);
    EXPECT_EQ(get("/v1/nowhere").status, 404);
}

TEST_F(StandInTest, RecordsRequestsAsSent)
{
    get("/v1/inbox?limit=5&q=%ED%95%9C%20a%2Bb&flag");
    const auto requests = service.requestsTo("GET", "/v1/inbox");
    ASSERT_EQ(requests.size(), 1u);
    // rawQuery keeps the query exactly as sent, queryValue decodes it, and a bare key such as flag
    // is recorded with no value.
    EXPECT_EQ(requests[0].rawQuery, "limit=5&q=%ED%95%9C%20a%2Bb&flag");
    EXPECT_EQ(requests[0].queryValue("q"), "한 a+b");
    EXPECT_EQ(requests[0].query.back().second, std::nullopt);
}

TEST_F(StandInTest, StateHelpersFeedTheEndpoints)
{
    const Device device = service.addDevice();
    const Channel channel = service.addChannel({.name = "채널"});
    // The channel, subscription and message added here show up in the inbox of the subscribed
    // device when the request carries its bearer token.
    service.subscribe(device.id, channel.id);
    const Message sent = service.addMessage({.channelId = channel.id, .body = "새 소식"});
    HttpRequest request;
    request.url = service.baseUrl() + "/v1/inbox?limit=10";
    request.headers.emplace_back("Authorization", "Bearer " + device.token);
    const auto page = nlohmann::json::parse(transport.send(request).body);
    ASSERT_EQ(page["messages"].size(), 1u);
    EXPECT_EQ(page["messages"][0]["message_id"], sent.id);
    EXPECT_EQ(page["messages"][0]["application"]["name"], "채널");
}

TEST_F(StandInTest, DemoSeedGivesANewDeviceAFilledInbox)
{
    // seedDemo fills the service so that a device registered afterwards through POST /v1/devices
    // already finds at least five messages in its inbox.
    service.seedDemo();
    HttpRequest registration;
    registration.method = "POST";
    registration.url = service.baseUrl() + "/v1/devices";
    registration.body = R"({"platform":"macos"})";
    registration.headers.emplace_back("Content-Type", "application/json");
    const auto token = nlohmann::json::parse(transport.send(registration).body).at("device_token").get<std::string>();

    HttpRequest inbox;
    inbox.url = service.baseUrl() + "/v1/inbox?limit=50";
    inbox.headers.emplace_back("Authorization", "Bearer " + token);
    const auto page = nlohmann::json::parse(transport.send(inbox).body);
    EXPECT_GE(page["messages"].size(), 5u);
}

} // namespace
} // namespace pelimo::standin
