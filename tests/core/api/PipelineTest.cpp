#include "StandInFixture.h"

#include "core/api/SessionCookie.h"
#include "core/model/DecodingError.h"

#include <thread>

namespace pelimo::test {
namespace {

using standin::Response;

// Adds bookkeeping for the unauthorized handler. The handler captures `this` and can run on worker
// threads, so the call count is atomic and the refused-token list is written under `tokenMutex`.
class PipelineTest : public StandInFixture {
protected:
    // Installs a handler that counts its calls, remembers the refused token and answers `answer`.
    void installHandler(bool answer, std::optional<std::string> newToken = std::nullopt)
    {
        // The client passes the token it sent and that was refused, or nullopt if none was sent.
        // Returning true asks for one retry.
        client->setOnUnauthorized([this, answer, newToken](const std::optional<std::string>& refused) {
            ++handlerCalls;
            {
                // The lock is needed because `ConcurrentRefusalsEachRetryOnce` can run the handler
                // on several threads at once.
                std::lock_guard lock(tokenMutex);
                refusedTokens.push_back(refused);
            }
            // The new token must be set before returning true, so that the retry reads it.
            // `RefusedDeviceTokenIsRetriedOnceWithTheNewToken` depends on this order to see the
            // device token on the second request.
            if (newToken)
                setToken(newToken);
            return answer;
        });
    }

    // Builds a 401 answer. The message lets tests tell the first refusal from the second.
    Response refusal(std::string message = "token refused")
    {
        return Response::error(401, "unauthorized", std::move(message));
    }

    std::atomic<int> handlerCalls{0};
    std::vector<std::optional<std::string>> refusedTokens;
};

// A server code and message are kept only when the body parses and `error` is an object with
// string `code` and `message`. Every other body falls back to `http_<status>` and `HTTP <status>`.
// For example, 400 with only a code gives `http_400`. In the 500 case, `-1e999999` makes the whole
// body unparseable, so the valid error object is lost. A null prompt or mode counts as absent, and
// extra top-level keys are ignored.
TEST_F(PipelineTest, ErrorAnswersBecomeAPIError)
{
    struct Case {
        int status;
        std::string body;
        APIError expected;
    };
    const Case cases[] = {
        {500, "", APIError(500, "http_500", "HTTP 500")},
        {502, "<html><body>Bad gateway</body></html>", APIError(502, "http_502", "HTTP 502")},
        {429, R"({"error":{"code":"quota_exceeded","message":"too many"}})", APIError(429, "quota_exceeded", "too many")},
        {422, R"({"error":{"code":"external_id_required","message":"m","prompt":"이름","mode":"required"}})",
         APIError(422, "external_id_required", "m", "이름", "required")},
        {409, R"({"error":{"code":"c","message":"m","prompt":null,"mode":null},"extra":1})", APIError(409, "c", "m")},
        {400, R"({"error":{"code":"only_code"}})", APIError(400, "http_400", "HTTP 400")},
        {400, R"({"error":{"code":7,"message":"m"}})", APIError(400, "http_400", "HTTP 400")},
        {400, R"({"error":"text"})", APIError(400, "http_400", "HTTP 400")},
        {404, R"({"code":"x","message":"y"})", APIError(404, "http_404", "HTTP 404")},
        {403, R"([1,2])", APIError(403, "http_403", "HTTP 403")},
        {301, "", APIError(301, "http_301", "HTTP 301")},
        {500, R"({"error":{"code":"c","message":"m"},"n":-1e999999})", APIError(500, "http_500", "HTTP 500")},
    };
    for (const Case& c : cases) {
        // Queues one canned answer for the next GET, so each iteration sees exactly its own case.
        service.failNext("GET", "/v1/subscriptions", 1, Response{c.status, c.body, "application/json", {}});
        try {
            client->listSubscriptions();
            ADD_FAILURE() << c.status << " " << c.body << " succeeded";
        } catch (const APIError& error) {
            EXPECT_EQ(error, c.expected) << c.status << " " << c.body << " gave " << error.code();
        }
    }
}

// `onSuccess` fires once per 2xx answer. A 503, or an unhandled 401, must leave the count
// unchanged.
TEST_F(PipelineTest, EverySuccessfulAnswerIsReportedAndNothingElse)
{
    std::atomic<int> successes{0};
    client->setOnSuccess([&successes] { ++successes; });

    client->listSubscriptions();
    client->fetchUnreadCounts();
    EXPECT_EQ(successes, 2);

    service.failNext("GET", "/v1/subscriptions", 1, Response::error(503, "unavailable", "점검 중"));
    EXPECT_THROW(client->listSubscriptions(), APIError);
    service.failNext("GET", "/v1/subscriptions", 1, refusal());
    EXPECT_THROW(client->listSubscriptions(), APIError); // no handler: the 401 stands
    EXPECT_EQ(successes, 2);

    // A refusal retried into success counts once, for the answer that succeeded.
    installHandler(true);
    service.failNext("GET", "/v1/subscriptions", 1, refusal());
    client->listSubscriptions();
    EXPECT_EQ(successes, 3);
}

// The handler is installed first and then the token is made stale. The first request carries the
// stale token, the handler swaps in `device.token`, and the retry succeeds. That makes exactly two
// requests and one handler call.
TEST_F(PipelineTest, RefusedDeviceTokenIsRetriedOnceWithTheNewToken)
{
    installHandler(true, device.token);
    setToken("stale-token");
    const auto subscriptions = client->listSubscriptions();
    EXPECT_TRUE(subscriptions.empty());
    EXPECT_EQ(handlerCalls, 1);
    ASSERT_EQ(refusedTokens.size(), 1u);
    EXPECT_EQ(refusedTokens[0], "stale-token");
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer stale-token");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + device.token);
}

// Each call is refused once, giving two handler calls. The retry must resend the same JSON body
// and keep `kind=sheet` as the query.
TEST_F(PipelineTest, RetryRepeatsMethodPathQueryAndBody)
{
    installHandler(true);
    service.failNext("POST", "/v1/inbox/delete", 1, refusal());
    service.failNext("GET", "/v1/announcements", 1, refusal());
    client->deleteMessages({"m1", "m2"});
    client->listAnnouncements("sheet");
    const auto deletes = service.requestsTo("POST", "/v1/inbox/delete");
    ASSERT_EQ(deletes.size(), 2u);
    EXPECT_EQ(deletes[0].body, deletes[1].body);
    const auto announcements = service.requestsTo("GET", "/v1/announcements");
    ASSERT_EQ(announcements.size(), 2u);
    EXPECT_EQ(announcements[1].rawQuery, "kind=sheet");
    EXPECT_EQ(handlerCalls, 2);
}

// Only one retry is made. The second 401 goes to the caller without asking the handler again, so
// the caller sees message "second" after two requests.
TEST_F(PipelineTest, SecondRefusalReachesTheCaller)
{
    installHandler(true);
    service.failNext("GET", "/v1/subscriptions", 1, refusal("first"));
    service.failNext("GET", "/v1/subscriptions", 1, refusal("second"));
    try {
        client->listSubscriptions();
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.message(), "second");
    }
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(service.requests().size(), 2u);
}

// When the handler answers false, the first refusal is thrown and no second request is sent.
TEST_F(PipelineTest, HandlerAnsweringFalseEndsWithTheFirstAnswer)
{
    installHandler(false);
    service.failNext("GET", "/v1/subscriptions", 1, refusal("first"));
    try {
        client->listSubscriptions();
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.message(), "first");
    }
    EXPECT_EQ(handlerCalls, 1);
    EXPECT_EQ(service.requests().size(), 1u);
}

// Console session calls, device registration and house ads do not send the device token. A 401 on
// them must bypass the handler, so the handler count stays zero and three requests are made, one
// per call.
TEST_F(PipelineTest, CallsWithoutTheDeviceTokenAreNeverRetried)
{
    installHandler(true);
    const std::string session = service.openSession(service.addAccount("op@example.com", "password1").id);
    service.failNext("", "/v1/console/me", 1, refusal());
    service.failNext("", "/v1/devices", 1, refusal());
    service.failNext("", "/v1/house-ads", 1, refusal());
    EXPECT_THROW(client->fetchConsoleMe(session), APIError);
    EXPECT_THROW(client->registerDevice("macos", std::nullopt), APIError);
    EXPECT_THROW(client->listHouseAds(), APIError);
    EXPECT_EQ(handlerCalls, 0);
    EXPECT_EQ(service.requests().size(), 3u);
}

// With no handler installed, a 401 from an unknown token fails after a single request.
TEST_F(PipelineTest, WithoutAHandlerA401FailsAtOnce)
{
    setToken("unknown");
    EXPECT_THROW(client->listSubscriptions(), APIError);
    EXPECT_EQ(service.requests().size(), 1u);
}

// With no token, the request has no Authorization header, and the handler receives nullopt as the
// refused token.
TEST_F(PipelineTest, MissingTokenGoesWithoutAuthorizationAndReachesTheHandlerAsNothing)
{
    setToken(std::nullopt);
    installHandler(false);
    EXPECT_THROW(client->listSubscriptions(), APIError);
    EXPECT_FALSE(onlyRequest().header("Authorization"));
    ASSERT_EQ(refusedTokens.size(), 1u);
    EXPECT_EQ(refusedTokens[0], std::nullopt);
}

// The service is started to get an address and then stopped, so connections to it fail. Both
// device and console calls must surface `TransportError`, not `APIError`.
TEST_F(PipelineTest, TransportFailureReachesTheCallerUnchanged)
{
    standin::Service closed;
    closed.start();
    APIClient offline(*BaseUrl::parse(closed.baseUrl()), transport, [] { return std::optional<std::string>("t"); });
    closed.stop();
    installHandler(true);
    EXPECT_THROW(offline.listSubscriptions(), TransportError);
    EXPECT_THROW(offline.consoleLogin("a@b.c", "password"), TransportError);
}

// Each 200 body lacks the expected shape in a different way: empty, HTML, a missing key, null, the
// wrong type, an element without required fields, or an unparseable overflowing number. Each one
// must raise `DecodingError`.
TEST_F(PipelineTest, UndecodableSuccessIsADecodingError)
{
    const std::string bodies[] = {"", "<html></html>", "{}", R"({"subscriptions":null})", R"({"subscriptions":{}})",
                                  R"({"subscriptions":[{"application_id":"a"}]})", R"({"subscriptions":[],"n":1e999999})"};
    for (const std::string& body : bodies) {
        service.failNext("GET", "/v1/subscriptions", 1, Response{200, body, "application/json", {}});
        EXPECT_THROW(client->listSubscriptions(), DecodingError) << body;
    }
}

// Calls that return nothing ignore the success body whatever its type. A call that needs data
// treats an empty 204 as `DecodingError`.
TEST_F(PipelineTest, VoidCallsAcceptAnySuccessBody)
{
    const Response answers[] = {Response::empty(204), Response{200, "", "", {}}, Response{200, "<p>ok</p>", "text/html", {}},
                                Response::json(nlohmann::json::object())};
    for (const Response& answer : answers) {
        service.failNext("PATCH", "/v1/devices/self", 1, answer);
        EXPECT_NO_THROW(client->updateDeviceName("맥")) << answer.body;
    }
    service.failNext("GET", "/v1/inbox/unread-counts", 1, Response::empty(204));
    EXPECT_THROW(client->fetchUnreadCounts(), DecodingError);
}

// `rawBody` is sent instead of the JSON `body`. The Content-Type defaults to
// `application/octet-stream` until `contentType` is set.
TEST_F(PipelineTest, RawBodyReplacesJsonBody)
{
    service.addRoute("POST", "/v1/raw", [](const standin::RecordedRequest&) { return Response::empty(204); });
    RequestOptions options;
    options.body = nlohmann::json{{"ignored", true}};
    options.rawBody = std::string("\xFF\xD8\xFF", 3);
    client->requestVoid(ApiPath("/v1/raw"), "POST", options);
    options.contentType = "image/jpeg";
    client->requestVoid(ApiPath("/v1/raw"), "POST", options);
    const auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, std::string("\xFF\xD8\xFF", 3));
    EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[1].header("Content-Type"), "image/jpeg");
}

// The base path `/api/` and `/v1/house-ads` join into `/api/v1/house-ads` with no doubled slash.
// Only the recorded path matters here.
TEST_F(PipelineTest, PathsAreAppendedToTheBasePath)
{
    APIClient prefixed(*BaseUrl::parse(service.baseUrl() + "/api/"), transport, [] { return std::nullopt; });
    EXPECT_THROW(prefixed.listHouseAds(), APIError);
    EXPECT_EQ(onlyRequest().path, "/api/v1/house-ads");
}

// The checks run before any request is sent. `..` and an empty identifier give
// `InvalidAddressError`, and a session with CR/LF or `;` gives `InvalidCookieError`.
TEST_F(PipelineTest, UnsafeIdentifiersAndSessionsSendNothing)
{
    EXPECT_THROW(client->unsubscribe(".."), InvalidAddressError);
    EXPECT_THROW(client->fetchDevicePairing(""), InvalidAddressError);
    EXPECT_THROW(client->fetchConsoleMe("abc\r\nX-Admin: 1"), InvalidCookieError);
    EXPECT_THROW(client->downloadRecipientsCSV("a;b", "m1"), InvalidCookieError);
    EXPECT_TRUE(service.requests().empty());
}

// There are 12 threads × 15 calls = 180 requests. By the parity of t+i, each call goes to either
// unread counts (expect a total of 5) or the inbox with limit 3 (expect 3 messages). Every check
// passing shows that no answer reached the wrong call.
TEST_F(PipelineTest, ConcurrentCallsEachGetTheirOwnAnswer)
{
    const standin::Channel channel = service.addChannel({.name = "채널"});
    service.subscribe(device.id, channel.id);
    for (int i = 0; i < 5; ++i)
        service.addMessage({.channelId = channel.id, .body = "본문 " + std::to_string(i)});

    constexpr int threads = 12;
    constexpr int callsEach = 15;
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < callsEach; ++i) {
                if ((t + i) % 2 == 0) {
                    if (client->fetchUnreadCounts().total == 5)
                        ++good;
                } else if (client->fetchInbox({.limit = 3}).messages.size() == 3) {
                    ++good;
                }
            }
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(good, threads * callsEach);
    EXPECT_EQ(service.requests().size(), static_cast<std::size_t>(threads * callsEach));
}

// All threads start with the stale token. A thread that reads the token after the swap succeeds at
// once, so the handler runs between 1 and 8 times. Requests equal one per thread plus one retry
// per handler call; for example, 3 handler calls give 11 requests.
TEST_F(PipelineTest, ConcurrentRefusalsEachRetryOnce)
{
    setToken("stale");
    installHandler(true, device.token);
    constexpr int threads = 8;
    std::atomic<int> good{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            client->listSubscriptions();
            ++good;
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(good, threads);
    EXPECT_GE(handlerCalls, 1);
    EXPECT_LE(handlerCalls, threads);
    EXPECT_EQ(service.requests().size(), static_cast<std::size_t>(threads + handlerCalls));
}

} // namespace
} // namespace pelimo::test
