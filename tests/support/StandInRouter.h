#pragma once

// Internal to the stand-in: the table of built-in /v1 endpoints and the helpers they share.

#include "tests/support/StandInService.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::standin {

struct Call {
    const RecordedRequest& request;
    std::vector<std::string> params; // the decoded path segments that matched "{}"
    State& state;
    Instant now;

    // The device that the bearer token names; throws a 401 Response otherwise.
    const Device& device() const;
    // The console account that the "pel_session" cookie names; throws a 401 Response otherwise.
    const ConsoleAccount& account() const;
    // The request body as a JSON object; throws a 400 Response otherwise.
    nlohmann::json body() const;
    // A required text member of the body; throws a 400 Response when missing.
    std::string text(const nlohmann::json& body, const char* key) const;
};

using Endpoint = std::function<Response(Call&)>;

struct EndpointRoute {
    std::string method;
    std::vector<std::string> pattern; // segments; "{}" takes any one segment
    Endpoint endpoint;
};

class Router {
public:
    // `path` like "/v1/device-pairings/{}/submit".
    void add(std::string method, std::string_view path, Endpoint endpoint);
    // The endpoint for the request, or nothing; when the path is known but not the method, sets
    // methodKnown false.
    const EndpointRoute* find(const RecordedRequest& request, std::vector<std::string>& params) const;

private:
    std::vector<EndpointRoute> routes_;
};

void addReceiverEndpoints(Router& router);
void addConsoleEndpoints(Router& router);

// The service's JSON forms of its records.
nlohmann::json appRefJson(const Channel& channel);
nlohmann::json inboxItemJson(const Message& message, const Delivery& delivery, const Channel& channel);
nlohmann::json subscriptionJson(const Subscription& subscription, const Channel& channel);
nlohmann::json deliveryCountsJson(const Message& message);

// The texts between the slashes of a path, after one leading "/"; request paths and route
// patterns split alike, so they line up segment by segment.
std::vector<std::string> pathSegments(std::string_view path);

// Sets object[key] when the value is present; instants in the service's date-time form.
void putOptional(nlohmann::json& object, const char* key, const std::optional<std::string>& value);
void putOptional(nlohmann::json& object, const char* key, const std::optional<Instant>& value);

// `length` characters picked at random from `alphabet`.
std::string randomText(std::string_view alphabet, std::size_t length);

// Cursors are opaque to the client; here they are a letter and a number.
std::string cursorFor(char kind, std::int64_t number);
std::optional<std::int64_t> cursorNumber(const std::string& cursor, char kind);

} // namespace pelimo::standin
