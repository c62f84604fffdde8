#include "core/api/CurlTransport.h"
#include "tests/support/StandInService.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

namespace pelimo {
namespace {

using standin::RecordedRequest;
using standin::Response;

// Each test gets a fresh service and a default-constructed transport; the service is started
// before the test body, so baseUrl() and port() are valid from the first line.
class CurlTransportTest : public ::testing::Test {
protected:
    void SetUp() override { service.start(); }

    // Only the URL is set, so method, body, headers and limits keep HttpRequest's defaults; the
    // tests register GET routes for these requests and expect them to be answered.
    HttpRequest get(const std::string& path) const
    {
        HttpRequest request;
        request.url = service.baseUrl() + path;
        return request;
    }

    // A body-less answer that only carries Location. The status defaults to 302, and 303 is passed
    // to test method rewriting; the location may be absolute or relative, such as "/loop".
    static Response redirectTo(std::string location, int status = 302)
    {
        Response response = Response::empty(status);
        response.headers.emplace_back("Location", std::move(location));
        return response;
    }

    standin::Service service;
    CurlTransport transport;
};

TEST_F(CurlTransportTest, ReadsStatusBodyAndRepeatedHeaders)
{
    service.addRoute("GET", "/cookies", [](const RecordedRequest&) {
        Response response = Response::json({{"ok", true}}, 201);
        response.headers.emplace_back("Set-Cookie", "a=1");
        response.headers.emplace_back("Set-Cookie", "pel_session=xyz; Path=/");
        return response;
    });
    // The route answers 201 with two Set-Cookie headers, and the checks below need all of them
    // back.
    const HttpResponse answer = transport.send(get("/cookies"));
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(nlohmann::json::parse(answer.body), nlohmann::json({{"ok", true}}));
    // Header lookup ignores case in both the asked name and the sent name; repeated headers keep
    // every value in arrival order; a header that is absent yields an empty optional.
    EXPECT_EQ(answer.header("content-TYPE"), "application/json");
    EXPECT_EQ(answer.headers_named("set-cookie"), (std::vector<std::string>{"a=1", "pel_session=xyz; Path=/"}));
    EXPECT_FALSE(answer.header("X-Missing"));
}

TEST_F(CurlTransportTest, SendsMethodBodyAndOnlyTheGivenContentType)
{
    // The empty method lets this one route answer all six methods the cases use.
    service.addRoute("", "/echo", [](const RecordedRequest&) { return Response::empty(204); });
    struct Case {
        std::string method;
        std::string body;
        std::optional<std::string> contentType;
    };
    // Only the cases that set a Content-Type expect one on the wire, so a POST with an empty body
    // must arrive with no type at all rather than a default one.
    const Case cases[] = {
        {"POST", "", std::nullopt},
        {"POST", R"({"a":1})", "application/json"},
        {"PUT", R"({})", "application/json"},
        {"PATCH", R"({"name":"x"})", "application/json"},
        {"DELETE", "", std::nullopt},
        {"GET", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so requestsTo sees exactly this case's request and the size check
        // of 1 holds.
        service.clearRequests();
        HttpRequest request = get("/echo");
        request.method = c.method;
        request.body = c.body;
        if (c.contentType)
            request.headers.emplace_back("Content-Type", *c.contentType);
        EXPECT_EQ(transport.send(request).status, 204) << c.method;
        const auto seen = service.requestsTo(c.method, "/echo");
        ASSERT_EQ(seen.size(), 1u) << c.method;
        EXPECT_EQ(seen[0].body, c.body) << c.method;
        EXPECT_EQ(seen[0].header("Content-Type"), c.contentType) << c.method;
        // No Expect header may go out with a body; libcurl can add Expect: 100-continue to uploads
        // on its own, and this check rules that out.
        EXPECT_FALSE(seen[0].header("Expect")) << c.method;
    }
}

TEST_F(CurlTransportTest, CredentialedRequestsAreNeverRedirected)
{
    // The Location is absolute and names the same service, so the only thing that changes between
    // the credentialed and plain runs is the credential header.
    service.addRoute("GET", "/moved", [this](const RecordedRequest&) { return redirectTo(service.baseUrl() + "/target"); });
    service.addRoute("GET", "/target", [](const RecordedRequest&) { return Response::json({{"at", "target"}}); });

    for (const char* credential : {"Authorization", "Cookie"}) {
        service.clearRequests();
        HttpRequest request = get("/moved");
        request.headers.emplace_back(credential, "secret");
        // Either credential header alone is enough to get the 302 itself back, and /target is
        // never contacted by any method.
        EXPECT_EQ(transport.send(request).status, 302) << credential;
        EXPECT_TRUE(service.requestsTo("", "/target").empty()) << credential;
    }

    service.clearRequests();
    // Without credentials the same redirect is followed: the final status is /target's 200,
    // reached exactly once.
    const HttpResponse plain = transport.send(get("/moved"));
    EXPECT_EQ(plain.status, 200);
    ASSERT_EQ(service.requestsTo("GET", "/target").size(), 1u);
}

// With allowCredentials false, neither credential header reaches any hop. The redirect is then
// followed, so the 204 comes from /target.
TEST_F(CurlTransportTest, CredentialsCanBeWithheldAltogether)
{
    service.addRoute("GET", "/moved", [this](const RecordedRequest&) { return redirectTo(service.baseUrl() + "/target"); });
    service.addRoute("GET", "/target", [](const RecordedRequest&) { return Response::empty(204); });
    HttpRequest request = get("/moved");
    request.headers.emplace_back("Authorization", "Bearer secret");
    request.headers.emplace_back("Cookie", "pel_session=secret");
    request.allowCredentials = false;
    EXPECT_EQ(transport.send(request).status, 204);
    for (const RecordedRequest& seen : service.requests()) {
        EXPECT_FALSE(seen.header("Authorization")) << seen.path;
        EXPECT_FALSE(seen.header("Cookie")) << seen.path;
    }
}

// Each redirect target is checked as it is followed. A hop to another host, or to a scheme other
// than http, throws refusedScheme, and a self-redirect ends in a TransportError.
TEST_F(CurlTransportTest, RedirectsAreCheckedHopByHop)
{
    service.addRoute("GET", "/away", [](const RecordedRequest&) { return redirectTo("http://example.com/x"); });
    service.addRoute("GET", "/ftp", [](const RecordedRequest&) { return redirectTo("ftp://127.0.0.1/x"); });
    service.addRoute("GET", "/loop", [](const RecordedRequest&) { return redirectTo("/loop"); });
    for (const char* path : {"/away", "/ftp"}) {
        try {
            transport.send(get(path));
            ADD_FAILURE() << path << " was followed";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::refusedScheme) << path;
        }
    }
    EXPECT_THROW(transport.send(get("/loop")), TransportError);
    // Six is an upper bound on the requests made for the loop, not an exact count, so any lower
    // redirect limit also passes.
    EXPECT_LE(service.requestsTo("GET", "/loop").size(), 6u);
}

// After a 303 the follow-up is a GET to /done with an empty body, even though the first request
// was a POST with a JSON body.
TEST_F(CurlTransportTest, PostBecomesGetAfterSeeOther)
{
    service.addRoute("POST", "/form", [](const RecordedRequest&) { return redirectTo("/done", 303); });
    service.addRoute("GET", "/done", [](const RecordedRequest&) { return Response::empty(204); });
    HttpRequest request = get("/form");
    request.method = "POST";
    request.body = "{}";
    request.headers.emplace_back("Content-Type", "application/json");
    EXPECT_EQ(transport.send(request).status, 204);
    const auto done = service.requestsTo("GET", "/done");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_TRUE(done[0].body.empty());
}

TEST_F(CurlTransportTest, RefusedAddressesFailBeforeAnythingIsSent)
{
    // Another host, a non-http scheme, a file path and a string that is not a URL all throw
    // refusedScheme; the local service plays no part here.
    for (const char* url : {"http://example.com/v1/inbox", "ftp://127.0.0.1/", "file:///etc/passwd", "nonsense"}) {
        HttpRequest request;
        request.url = url;
        try {
            transport.send(request);
            ADD_FAILURE() << url << " was sent";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::refusedScheme) << url;
        }
    }
}

// The CR LF would end the header line and start an extra header. The transport throws before
// connecting, so the service records nothing.
TEST_F(CurlTransportTest, HeaderLineBreaksAreRefused)
{
    HttpRequest request = get("/anything");
    request.headers.emplace_back("Authorization", "Bearer x\r\nX-Injected: 1");
    EXPECT_THROW(transport.send(request), TransportError);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(CurlTransportTest, FailuresBelowHttpAreTransportErrors)
{
    // A service that has been started and then stopped leaves a port where nothing listens, so the
    // connection is refused and reported as cannotConnect, not as an HTTP status.
    standin::Service closed;
    closed.start();
    const std::string url = closed.baseUrl() + "/v1/inbox";
    closed.stop();
    HttpRequest request;
    request.url = url;
    try {
        transport.send(request);
        ADD_FAILURE() << "a closed port answered";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::cannotConnect);
    }

    // maxResponseBytes allows a body of exactly its size: 10000 bytes against a cap of 1000 throws
    // tooLarge, while against a cap of 10000 the whole body comes back.
    service.serveStatic("/big", std::string(10000, 'x'), "text/plain");
    HttpRequest big = get("/big");
    big.maxResponseBytes = 1000;
    try {
        transport.send(big);
        ADD_FAILURE() << "the size limit was not applied";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::tooLarge);
    }
    big.maxResponseBytes = 10000;
    EXPECT_EQ(transport.send(big).body.size(), 10000u);
}

// idleTimeout bounds one silence, not the whole exchange. A 2600 ms pause before the answer
// exceeds the 1 s limit, a 300 ms pause does not, and a body that keeps arriving completes even
// though it takes over two seconds in all.
TEST_F(CurlTransportTest, TheLimitIsOnSilenceNotOnTheWholeExchange)
{
    service.serveStatic("/slow", "late", "text/plain");
    HttpRequest request = get("/slow");
    request.idleTimeout = std::chrono::seconds(1);

    // 2600 ms is more than twice the 1 s limit, so timing jitter cannot let the delayed answer
    // slip in.
    service.delayNext("GET", "/slow", 1, std::chrono::milliseconds(2600));
    try {
        transport.send(request);
        ADD_FAILURE() << "a silent service was waited for";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }

    service.delayNext("GET", "/slow", 1, std::chrono::milliseconds(300));
    EXPECT_EQ(transport.send(request).body, "late");

    // Six pieces 400 ms apart take well over the one-second limit, but bytes keep moving.
    const std::string large(6 * 4096, 'x');
    service.addRoute("GET", "/steady", [large](const RecordedRequest&) {
        // The fields are status, body, content type, headers, piece size and pause. 24576 bytes in
        // 4096-byte pieces make six pieces with five 400 ms gaps, about 2 s in all, yet each gap
        // stays under the 1 s idle limit.
        return Response{200, large, "application/octet-stream", {}, 4096, std::chrono::milliseconds(400)};
    });
    HttpRequest steady = get("/steady");
    steady.idleTimeout = std::chrono::seconds(1);
    EXPECT_EQ(transport.send(steady).body, large);
}

// totalTimeout bounds the whole exchange. 200 bytes sent 2 at a time every 200 ms take about 20 s;
// one answer waits 3 s; and two hops each wait 800 ms, so only their sum of 1.6 s passes the 1 s
// limit. Each case must throw timedOut.
TEST_F(CurlTransportTest, TheTotalTimeBoundsTrickleStallAndRedirects)
{
    Response trickle{200, std::string(200, 'x'), "text/plain"};
    trickle.pieceBytes = 2;
    trickle.pause = std::chrono::milliseconds(200);
    service.addRoute("GET", "/trickle", [trickle](const RecordedRequest&) { return trickle; });
    service.serveStatic("/late", "late", "text/plain");
    service.addRoute("GET", "/hop", [](const RecordedRequest&) { return redirectTo("/late"); });

    const struct {
        const char* path;
        std::function<void()> script;
    } cases[] = {
        {"/trickle", [] {}},
        {"/late", [this] { service.delayNext("GET", "/late", 1, std::chrono::milliseconds(3000)); }},
        // The bound covers all hops together: the first takes most of it.
        {"/hop", [this] {
             service.delayNext("GET", "/hop", 1, std::chrono::milliseconds(800));
             service.delayNext("GET", "/late", 1, std::chrono::milliseconds(800));
         }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        each.script();
        HttpRequest request = get(each.path);
        request.totalTimeout = std::chrono::seconds(1);
        // Timed from just before send, so a transport that waits out the exchange and only then
        // reports a timeout still fails the 1500 ms check.
        const auto began = std::chrono::steady_clock::now();
        try {
            transport.send(request);
            ADD_FAILURE() << "the exchange was waited for";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
        }
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(1500));
    }
    // Within the bound the answer arrives as it is.
    HttpRequest quick = get("/hop");
    // With a 5 s bound the redirect is followed, and /late's body comes back unchanged.
    quick.totalTimeout = std::chrono::seconds(5);
    EXPECT_EQ(transport.send(quick).body, "late");
}

TEST_F(CurlTransportTest, OutsideAddressesReachOnlyPublicHostsOrTheTrustedService)
{
    service.serveStatic("/image.png", "png", "image/png");
    const std::string own = service.baseUrl();
    // One above the service's port, so this origin differs from the accepted one in its port
    // alone.
    const std::string otherPort = "http://127.0.0.1:" + std::to_string(service.port() + 1);
    service.addRoute("GET", "/hop", [otherPort](const RecordedRequest&) { return redirectTo(otherPort + "/image.png"); });
    service.addRoute("GET", "/hop-named", [this](const RecordedRequest&) {
        return redirectTo("http://localhost:" + std::to_string(service.port()) + "/image.png");
    });
    CurlTransport::Options options;
    options.trustedLoopbackOrigin = own;
    CurlTransport trusting(options);

    const struct {
        std::string url;
        CurlTransport* through;
        bool fetched;
    } cases[] = {
        {own + "/image.png", &trusting, true},
        {own + "/image.png", &transport, false}, // no trusted origin: loopback is never an image host
        {own + "/hop", &trusting, false},        // redirected to another local port
        {own + "/hop-named", &trusting, false},  // the same server under another name
        {"https://127.0.0.1:1/image.png", &trusting, false},
        {"https://localhost/image.png", &trusting, false},
        {"https://192.168.0.1/image.png", &trusting, false},
        {"https://[::1]/image.png", &trusting, false},
        {"http://192.168.0.1/image.png", &trusting, false}, // plain http, but to a local network
        {"http://localhost:1/image.png", &trusting, false},
        {"file:///etc/passwd", &trusting, false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.url);
        HttpRequest request;
        request.url = each.url;
        // Every case is an outside fetch with credentials withheld; the expectations differ only
        // in the destination and the transport used.
        request.outsideAddress = true;
        request.allowCredentials = false;
        if (each.fetched) {
            EXPECT_EQ(each.through->send(request).body, "png");
            continue;
        }
        try {
            each.through->send(request);
            ADD_FAILURE() << "fetched";
        } catch (const TransportError& error) {
            EXPECT_EQ(error.kind(), TransportError::Kind::refusedScheme);
        }
    }
    // Only the trusted fetch and the two first hops reached the service.
    EXPECT_EQ(service.requestsTo("GET", "/image.png").size(), 1u);
}

// A port on this computer that takes connections and never answers them (the kernel completes
// the handshake; nobody accepts). With `full`, its one-place queue is taken first, so a connection
// never completes at all.
class UnansweredPort {
public:
    // The port in address stays 0, so bind takes any free loopback port, and getsockname reads
    // back the one chosen. When full is set, four non-blocking connects that are never accepted
    // take up the backlog-0 queue, so a later client's handshake gets no reply. Without full, a
    // queue of 16 completes the handshake and nothing ever reads.
    explicit UnansweredPort(bool full)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, full ? 0 : 16);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        for (int i = 0; full && i < 4; ++i) {
            // Non-blocking so connect returns at once instead of waiting for a handshake that may
            // never finish.
            const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
            fillers_.push_back(filler);
        }
    }
    // The fillers are closed before the listener they are queued on.
    ~UnansweredPort()
    {
        for (int filler : fillers_)
            ::close(filler);
        ::close(listener_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/v1/inbox"; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// Returns the kind of the TransportError that send throws. If an answer arrives instead, the
// helper records a failure and returns Kind::other, so the caller's comparison fails too; other
// exception types pass through.
TransportError::Kind failureOf(CurlTransport& through, const HttpRequest& request)
{
    try {
        through.send(request);
    } catch (const TransportError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "answered";
    return TransportError::Kind::other;
}

// Cancelling ends an exchange wherever it waits, long before any of its limits, and a request
// made afterwards fails at once without reaching the service.
TEST_F(CurlTransportTest, CancelAllEndsWaitingExchangesAndRefusesNewOnes)
{
    using namespace std::chrono_literals;
    // connecting never completes a handshake; silent completes it but never reads or answers; the
    // trickle route sends one byte every 100 ms.
    const UnansweredPort connecting(true);
    const UnansweredPort silent(false);
    Response trickle{200, std::string(2000, 'x'), "text/plain"};
    trickle.pieceBytes = 1;
    trickle.pause = 100ms;
    service.addRoute("GET", "/trickle", [trickle](const RecordedRequest&) { return trickle; });
    service.serveStatic("/quick", "quick", "text/plain");

    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"connection never completes", connecting.url()},
        {"no answer comes", silent.url()},
        {"the body trickles", service.baseUrl() + "/trickle"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A fresh transport for each case, because after cancelAll a transport refuses every later
        // request.
        CurlTransport cancelled;
        HttpRequest request;
        request.url = each.url;
        // All limits are 20 s or more, far above the 2 s checked after cancelling, so only the
        // cancellation can end the exchange in time.
        request.connectTimeout = 20s;
        request.idleTimeout = 30s;
        request.totalTimeout = 30s;
        // The lambda captures request and cancelled by reference. A future from std::async blocks
        // in its destructor, so even when an assertion returns early the references outlive the
        // call.
        auto sending = std::async(std::launch::async, [&] { return failureOf(cancelled, request); });
        // Under way for a while: connecting, waiting or reading.
        EXPECT_EQ(sending.wait_for(500ms), std::future_status::timeout);
        const auto cancelledAt = std::chrono::steady_clock::now();
        cancelled.cancelAll();
        ASSERT_EQ(sending.wait_for(10s), std::future_status::ready) << "the exchange went on";
        EXPECT_EQ(sending.get(), TransportError::Kind::cancelled);
        EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, 2s);

        service.clearRequests();
        const auto laterAt = std::chrono::steady_clock::now();
        // A send made after cancelAll throws cancelled within 500 ms, and the service never
        // records /quick.
        EXPECT_EQ(failureOf(cancelled, get("/quick")), TransportError::Kind::cancelled);
        EXPECT_LT(std::chrono::steady_clock::now() - laterAt, 500ms);
        EXPECT_TRUE(service.requestsTo("GET", "/quick").empty());
    }
    // Another transport is not affected.
    EXPECT_EQ(transport.send(get("/quick")).body, "quick");
}

// A host that takes no connection at all (its queue is full, so the handshake never completes):
// the request fails after the connect limit, not after the much longer idle limit.
TEST(CurlTransportConnect, AHostThatDoesNotAnswerFailsAfterTheConnectLimit)
{
    // The same construction as UnansweredPort(true), with bind and listen asserted here.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) { // never accepted: they fill the queue
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fillers.push_back(filler);
    }

    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/v1/inbox";
    // A 1 s connect limit against a 60 s idle limit. A timedOut well under 15 s can only come from
    // the connect limit, and the 15 s margin leaves room for slow machines.
    request.connectTimeout = std::chrono::seconds(1);
    request.idleTimeout = std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    try {
        CurlTransport().send(request);
        ADD_FAILURE() << "a host that takes no connection answered";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.kind(), TransportError::Kind::timedOut);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    for (int filler : fillers)
        ::close(filler);
    ::close(listener);
}

} // namespace
} // namespace pelimo
