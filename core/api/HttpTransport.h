#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelimo {

// One HTTP exchange, as the API client, the update checker and the image prefetcher need it.
struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Time allowed with no progress at all (connecting, or no byte moving); not a limit on the
    // whole exchange, so a slow but steady download is not cut.
    std::chrono::seconds idleTimeout{60};
    // Time allowed to reach the host (name lookup, connection, TLS set-up); at most idleTimeout.
    // An address that does not answer at all (a dropped network, a black-holed host) fails then.
    std::chrono::seconds connectTimeout{10};
    // Time allowed for the whole exchange, redirects included; 0 means no bound. A service or an
    // image host that trickles bytes would otherwise hold the caller for as long as it likes.
    std::chrono::seconds totalTimeout{0};
    // Upper bound on the response body; 0 means no bound. A larger body fails with tooLarge.
    std::size_t maxResponseBytes = 0;
    // Whether credentials (Authorization, Cookie) may be sent at all; never across a redirect.
    bool allowCredentials = true;
    // The address came from outside (a linked image): every hop must be http or https to a public
    // host, checked again at the address actually connected to; a loopback address only when it is
    // the service itself running on this computer. Another address fails with refusedScheme.
    bool outsideAddress = false;
    // Whether a redirect is followed. Off for a body that holds a credential (a console log-in's
    // password): the redirect comes back as the answer instead of carrying it elsewhere.
    bool followRedirects = true;
};

struct HttpResponse {
    int status = 0;
    std::vector<std::pair<std::string, std::string>> headers; // in arrival order, names as sent
    std::string body;

    // The first header of that name, compared case-insensitively.
    std::optional<std::string> header(std::string_view name) const;
    // Every header of that name (Set-Cookie may come several times).
    std::vector<std::string> headers_named(std::string_view name) const;
};

// A failure below HTTP: no answer was received.
class TransportError : public std::runtime_error {
public:
    enum class Kind { timedOut, cannotConnect, tooLarge, refusedScheme, cancelled, other };
    TransportError(Kind kind, const std::string& what)
        : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Sends one request and waits for its answer. Any HTTP status is an answer; only failures to get
// one throw TransportError. Implementations are safe to call from several threads at once.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual HttpResponse send(const HttpRequest& request) = 0;
    // Stops the transport for good, from any thread: requests under way end promptly with
    // TransportError::Kind::cancelled, and every later one fails so at once. Used when the
    // application quits, so that nothing waits for a service that does not answer. A cancelled
    // request says nothing about the service: it may or may not have received it. Transports
    // that never block may leave this as it is.
    virtual void cancelAll() {}
};

// Stands in for the network where no service may be asked: every request fails at once with
// cannotConnect, and nothing leaves the computer.
class NoServiceTransport final : public HttpTransport {
public:
    HttpResponse send(const HttpRequest&) override
    {
        throw TransportError(TransportError::Kind::cannotConnect, "no service address is set");
    }
};

} // namespace pelimo
