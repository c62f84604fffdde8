#pragma once

#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/api/Url.h"
#include "core/model/Json.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// Yields the device token for an authenticated request, or nothing when none is stored. Asked
// afresh for every attempt, possibly from several threads at once.
using TokenProvider = std::function<std::optional<std::string>()>;

// Called when the service refuses a device token (401): receives the token the refused request
// carried (nothing if it carried none) and answers whether to try the request once more. Must
// tolerate concurrent calls and must not throw.
using UnauthorizedHandler = std::function<bool(const std::optional<std::string>& refusedToken)>;

// Everything a request carries beyond its path and method.
struct RequestOptions {
    std::vector<QueryItem> query;          // in this order; empty gives no "?"
    std::optional<nlohmann::json> body;    // sent as application/json
    bool auth = true;                      // send the device token as a bearer token
    bool retryOn401 = true;                // a 401 may go to the handler, then one more try
    std::optional<std::string> sessionCookie; // console session, sent as "pel_session"
    std::optional<std::string> rawBody;    // sent unchanged, replacing `body`
    std::optional<std::string> contentType; // of rawBody; "application/octet-stream" when absent
};

// The one HTTP client of the service's /v1 API. Synchronous and thread-safe: any number of
// threads may call it at once; it keeps no state between calls beyond the installed handler.
//
// Failures: APIError for an answer outside 200-299; TransportError when no answer came;
// DecodingError when a success answer does not decode; InvalidAddressError or InvalidCookieError
// when an id or a session cannot be put into a request safely (nothing is sent then).
class APIClient {
public:
    APIClient(BaseUrl baseUrl, std::shared_ptr<HttpTransport> transport, TokenProvider tokenProvider);

    const BaseUrl& baseUrl() const { return baseUrl_; }

    // Installs the handler for refused device tokens, replacing any earlier one.
    void setOnUnauthorized(UnauthorizedHandler handler);

    // The request pipeline: sends the request, retries once after a 401 where allowed, throws
    // APIError for a non-success answer and returns the success answer as it came.
    HttpResponse send(const ApiPath& path, std::string_view method, const RequestOptions& options = {});

    // send(), then the answer body decoded as T.
    template <class T>
    T request(const ApiPath& path, std::string_view method, const RequestOptions& options = {});

    // send(), ignoring the answer body: any 2xx answer is success.
    void requestVoid(const ApiPath& path, std::string_view method, const RequestOptions& options = {})
    {
        send(path, method, options);
    }

private:
    HttpResponse attempt(const ApiPath& path, std::string_view method, const RequestOptions& options,
                         bool retryAllowed);
    std::shared_ptr<const UnauthorizedHandler> handler() const;

    const BaseUrl baseUrl_;
    const std::shared_ptr<HttpTransport> transport_;
    const TokenProvider tokenProvider_;
    mutable std::mutex handlerMutex_;
    std::shared_ptr<const UnauthorizedHandler> onUnauthorized_;
};

// The APIError for a non-success answer: the service's error envelope when the body holds one,
// else the "http_<status>" fallback.
APIError errorFromAnswer(const HttpResponse& answer);

template <class T>
T APIClient::request(const ApiPath& path, std::string_view method, const RequestOptions& options)
{
    const HttpResponse answer = send(path, method, options);
    return parseJson<T>(answer.body);
}

} // namespace pelimo
