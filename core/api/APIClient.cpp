/*
 * Turns each API call into an HttpRequest and hands it to the transport. attempt combines path,
 * options and the client's limits, adds the JSON or raw body, bearer token and cookie, then sends.
 * A success goes through the success handler. A 401 may go once to the unauthorized handler and be
 * retried. Anything else becomes an APIError. Handlers sit behind shared pointers swapped under a
 * mutex, so requests copy and call them without holding the lock.
 */
#include "core/api/APIClient.h"

#include "core/api/ErrorEnvelope.h"
#include "core/api/SessionCookie.h"
#include "core/model/Json.h"
#include "core/text/Utf8.h"

#include <chrono>

namespace pelimo {

namespace {

constexpr std::chrono::seconds requestIdleLimit{60};

bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

APIClient::APIClient(BaseUrl baseUrl, std::shared_ptr<HttpTransport> transport, TokenProvider tokenProvider)
    : baseUrl_(std::move(baseUrl))
    , transport_(std::move(transport))
    , tokenProvider_(std::move(tokenProvider))
{
}

void APIClient::setOnUnauthorized(UnauthorizedHandler handler)
{
    // The handler is wrapped before locking, so the mutex guards only the pointer swap. A request
    // already holding the old copy keeps it alive.
    auto installed = std::make_shared<const UnauthorizedHandler>(std::move(handler));
    std::lock_guard lock(handlerMutex_);
    onUnauthorized_ = std::move(installed);
}

std::shared_ptr<const UnauthorizedHandler> APIClient::handler() const
{
    std::lock_guard lock(handlerMutex_);
    return onUnauthorized_;
}

void APIClient::setOnSuccess(SuccessHandler handler)
{
    auto installed = std::make_shared<const SuccessHandler>(std::move(handler));
    std::lock_guard lock(handlerMutex_);
    onSuccess_ = std::move(installed);
}

void APIClient::reportSuccess() const
{
    // The pointer is copied under the lock and called outside it, so a slow handler blocks neither
    // setters nor other requests.
    std::shared_ptr<const SuccessHandler> onSuccess;
    {
        std::lock_guard lock(handlerMutex_);
        onSuccess = onSuccess_;
    }
    if (onSuccess && *onSuccess)
        (*onSuccess)();
}

HttpResponse APIClient::send(const ApiPath& path, std::string_view method, const RequestOptions& options)
{
    return attempt(path, method, options, true);
}

HttpResponse APIClient::attempt(const ApiPath& path, std::string_view method, const RequestOptions& options,
                                bool retryAllowed)
{
    HttpRequest request;
    request.method = std::string(method);
    request.url = baseUrl_.join(path, options.query);
    request.idleTimeout = requestIdleLimit;
    request.totalTimeout = options.totalTimeout.value_or(limits_.totalTimeout);
    request.maxResponseBytes = options.maxResponseBytes.value_or(limits_.maxAnswerBytes);

    if (options.body) {
        request.body = dumpJson(*options.body);
        request.headers.emplace_back("Content-Type", "application/json");
    }
    // rawBody wins over body: erasing drops any JSON Content-Type added above, so the request
    // never carries two.
    if (options.rawBody) {
        request.body = *options.rawBody;
        std::erase_if(request.headers, [](const auto& header) { return header.first == "Content-Type"; });
        request.headers.emplace_back("Content-Type", options.contentType.value_or("application/octet-stream"));
    }

    // The token is kept to hand to the unauthorized handler as the one refused. A throwing
    // tokenProvider stops the request before anything is sent.
    std::optional<std::string> token;
    if (options.auth) {
        if (tokenProvider_)
            token = tokenProvider_();
        if (token)
            request.headers.emplace_back("Authorization", "Bearer " + *token);
    }
    if (options.sessionCookie)
        request.headers.emplace_back("Cookie", sessionCookieHeader(*options.sessionCookie));

    HttpResponse answer = transport_->send(request);
    if (isSuccess(answer.status)) {
        reportSuccess();
        return answer;
    }

    // The recursive call passes false, so at most two sends happen. For example, a 401, then the
    // handler answering true, then a second 401 throws an APIError.
    if (answer.status == 401 && options.auth && options.retryOn401 && retryAllowed) {
        if (const auto onUnauthorized = handler(); onUnauthorized && *onUnauthorized && (*onUnauthorized)(token))
            return attempt(path, method, options, false);
    }
    throw errorFromAnswer(answer);
}

nlohmann::json parseAnswer(std::string_view body)
{
    if (isValidUtf8(body))
        return parseJsonDocument(body);
    return parseJsonDocument(repairUtf8(body));
}

APIError errorFromAnswer(const HttpResponse& answer)
{
    // A body holding the service's envelope gives its code and message; any other body falls back
    // to the status alone.
    if (const auto envelope = decodeErrorEnvelope(answer.body)) {
        const ErrorEnvelope::E& error = envelope->error;
        return APIError(answer.status, error.code, error.message, error.prompt, error.mode);
    }
    return APIError::fromStatus(answer.status);
}

} // namespace pelimo
