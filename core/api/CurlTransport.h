#pragma once

#include "core/api/HttpTransport.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace pelimo {

// HttpTransport over libcurl: one easy handle per request, so any number of threads may send at
// once. libcurl's cookie engine is never switched on; answers' Set-Cookie headers are only read.
//
// Safety rules enforced here, for every hop:
// - only https (peer and host verified), or plain http to a loopback host (or, for an outside
//   address, to a public host); anything else fails with TransportError::Kind::refusedScheme;
// - libcurl itself may speak only http and https;
// - a request that carries Authorization or Cookie is never redirected: the 3xx answer is returned
//   as it is. Requests without credentials follow up to maxRedirects hops, each hop checked again;
// - a request's total time (HttpRequest::totalTimeout) covers every hop together;
// - an outside address (HttpRequest::outsideAddress) reaches only public hosts, over http or
//   https, at every hop and at the socket, apart from the trusted loopback origin.
//
// cancelAll() wakes every exchange under way (connecting, waiting for an answer, reading a body),
// which then ends within milliseconds as cancelled; every later send fails so at once.
class CurlTransport final : public HttpTransport {
public:
    struct Options {
        int maxRedirects = 5;
        std::string userAgent = "Pelimo";
        // The service's origin ("http://127.0.0.1:8080") when the service runs on this computer:
        // the one loopback origin that outside addresses may name. None: they may name none.
        std::optional<std::string> trustedLoopbackOrigin;
    };

    CurlTransport();
    explicit CurlTransport(Options options);

    HttpResponse send(const HttpRequest& request) override;
    void cancelAll() override;
    bool cancelled() const;

private:
    struct Cancellation;

    // `remaining`: what is left of the request's total time; zero for no bound.
    HttpResponse perform(const HttpRequest& request, std::string& redirectUrl,
                         std::chrono::milliseconds remaining) const;

    Options options_;
    std::shared_ptr<Cancellation> cancellation_;
};

} // namespace pelimo
