#include "tests/support/StandInService.h"

#include "tests/support/StandInRouter.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <stdexcept>
#include <thread>

namespace pelimo::standin {

namespace {

// Compares header names byte by byte without regard to case; the casts to unsigned char keep
// tolower defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Returns -1 for any character that is not a hex digit, which decode uses to leave a malformed
// escape untouched.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes only; '+' is not turned into a space. A '%' needs two hex digits after it:
// "a%2Fb" becomes "a/b", while "%zz" and a trailing "%4" are copied unchanged.
std::string decode(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Prefers the raw target over path, so the path and query arrive here undecoded; path keeps the
// part before the first '?', and rawQuery keeps everything after it.
RecordedRequest record(const httplib::Request& request)
{
    RecordedRequest recorded;
    recorded.method = request.method;
    const std::string& target = request.target.empty() ? request.path : request.target;
    const auto question = target.find('?');
    recorded.path = target.substr(0, question);
    if (question != std::string::npos)
        recorded.rawQuery = target.substr(question + 1);

    // Split as the routes' patterns are, then decoded, so "%2F" stays inside its segment.
    for (const std::string& segment : pathSegments(recorded.path))
        recorded.segments.push_back(decode(segment));

    // Splits on '&' and then on the first '='. An item without '=' gets no value, which differs
    // from "a=" and its empty value, and "a&&b" yields an empty-named item between a and b.
    std::string_view query(recorded.rawQuery);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view item = query.substr(0, amp);
        const auto equals = item.find('=');
        if (equals == std::string_view::npos)
            recorded.query.emplace_back(decode(item), std::nullopt);
        else
            recorded.query.emplace_back(decode(item.substr(0, equals)), decode(item.substr(equals + 1)));
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }

    for (const auto& [name, value] : request.headers) {
        if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            continue; // httplib's own bookkeeping, not sent by the client
        recorded.headers.emplace_back(name, value);
    }
    recorded.body = request.body;
    return recorded;
}

// One queued failure (response set) or delay (response empty) for a path; an empty method matches
// any method.
struct Scripted {
    std::string method;
    std::string path;
    int remaining = 0;
    std::optional<Response> response;
    std::chrono::milliseconds delay{0};
    int after = 0; // matching requests still answered normally before this script applies
};

struct ExtraRoute {
    std::string method;
    std::string path;
    Route route;

    bool matches(const RecordedRequest& request) const
    {
        if (!method.empty() && method != request.method)
            return false;
        if (path.size() >= 2 && path.ends_with("/*"))
            return request.path.starts_with(path.substr(0, path.size() - 1));
        return request.path == path;
    }
};

} // namespace

// ---- Records ------------------------------------------------------------------------------------

std::string formatInstant(Instant instant)
{
    // Drops fractions of a second and prints the time in UTC, so an instant 500 ms past a whole
    // second prints that second.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(instant);
    const std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

Instant now()
{
    // Floored to milliseconds, so every stamped time has the same precision.
    return std::chrono::floor<std::chrono::milliseconds>(Clock::now());
}

// Returns the first header whose name matches without regard to case; for a repeated header only
// the first value is seen.
std::optional<std::string> RecordedRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

// Names match exactly. A name present without '=' gives an empty string, and an absent name gives
// nullopt.
std::optional<std::string> RecordedRequest::queryValue(std::string_view name) const
{
    for (const auto& [key, value] : query) {
        if (key == name)
            return value.value_or("");
    }
    return std::nullopt;
}

nlohmann::json RecordedRequest::json() const
{
    // Parses without throwing; an empty or malformed body gives a null JSON value.
    auto parsed = nlohmann::json::parse(body, nullptr, false);
    return parsed.is_discarded() ? nlohmann::json() : parsed;
}

Response Response::json(const nlohmann::json& body, int status)
{
    return Response{status, body.dump(), "application/json", {}};
}

Response Response::error(int status, std::string code, std::string message, std::optional<std::string> prompt,
                         std::optional<std::string> mode)
{
    nlohmann::json error = {{"code", std::move(code)}, {"message", std::move(message)}};
    if (prompt)
        error["prompt"] = *prompt;
    if (mode)
        error["mode"] = *mode;
    return json({{"error", error}}, status);
}

Response Response::empty(int status)
{
    // With both body and content type empty, handle() sets no content at all.
    return Response{status, "", "", {}};
}

std::string State::newId(std::string_view prefix)
{
    // One counter serves every prefix, so ids are unique across kinds: after "dev_3", the next
    // call gets 4, whatever its prefix.
    return std::string(prefix) + "_" + std::to_string(nextNumber++);
}

// These lookups scan linearly and return the first match; the pointer goes into State and can be
// relied on only while the state lock is held.
const Device* State::deviceByToken(std::string_view token) const
{
    for (const auto& [id, device] : devices) {
        if (device.token == token)
            return &device;
    }
    return nullptr;
}

const Channel* State::channelByCode(std::string_view code) const
{
    for (const auto& [id, channel] : channels) {
        if (channel.subscribeCode == code)
            return &channel;
    }
    return nullptr;
}

// The pointer goes into the messages vector, so a later push_back, such as one from addMessage,
// can invalidate it.
Message* State::message(std::string_view id)
{
    for (Message& message : messages) {
        if (message.id == id)
            return &message;
    }
    return nullptr;
}

std::optional<std::string> State::accountBySession(std::string_view session) const
{
    if (const auto it = sessions.find(std::string(session)); it != sessions.end())
        return it->second;
    return std::nullopt;
}

// ---- The server ---------------------------------------------------------------------------------

struct Service::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Taken around every endpoint call and every withState callback, so only one thread touches
    // State at a time.
    mutable std::mutex stateMutex;
    State state;
    Router router;

    mutable std::mutex controlMutex; // extras, scripts and records
    std::vector<ExtraRoute> extras;
    std::vector<Scripted> scripts;
    std::vector<RecordedRequest> records;
    // Added to every request's delay, on top of any queued delay.
    std::chrono::milliseconds latency{0};

    // Records the request, then answers it with a queued failure if one matches, else with the
    // newest matching extra route, else with the router's endpoint. Any delay is slept out after
    // controlMutex is released, so other requests are not held up.
    Response answer(const RecordedRequest& request)
    {
        std::optional<Response> scripted;
        std::chrono::milliseconds delay{0};
        std::optional<Route> extra;
        {
            std::lock_guard lock(controlMutex);
            records.push_back(request);
            // Scripts queue up: a request uses the oldest matching failure and the oldest matching
            // delay, so two failNext calls answer two requests one after the other.
            bool delayTaken = false;
            // While a script's after count is positive, a matching request only counts it down,
            // even when another script answers that request. A failure and a delay can both apply
            // to one request, and a script's remaining count drops only when that script is used.
            for (Scripted& script : scripts) {
                if (script.remaining <= 0 || script.path != request.path
                    || (!script.method.empty() && script.method != request.method))
                    continue;
                if (script.after > 0) {
                    --script.after;
                    continue;
                }
                if (script.response && !scripted) {
                    scripted = script.response;
                    --script.remaining;
                } else if (!script.response && !delayTaken) {
                    delay = script.delay;
                    delayTaken = true;
                    --script.remaining;
                }
            }
            // Scripts that are used up are removed here, so a later failNext starts a fresh queue
            // entry.
            std::erase_if(scripts, [](const Scripted& script) { return script.remaining <= 0; });
            delay += latency;
            // Searched newest first, so a route added later for the same path wins over an older
            // one.
            for (auto it = extras.rbegin(); it != extras.rend(); ++it) {
                if (it->matches(request)) {
                    extra = it->route;
                    break;
                }
            }
        }
        if (delay.count() > 0)
            std::this_thread::sleep_for(delay);
        if (scripted)
            return *scripted;
        if (extra)
            return (*extra)(request);

        std::vector<std::string> params;
        const EndpointRoute* route = router.find(request, params);
        if (route == nullptr)
            return Response::error(404, "not_found", "no such endpoint");
        // The endpoint runs under the same lock as withState, so endpoint calls are serialized
        // with each other and with test changes.
        std::lock_guard lock(stateMutex);
        Call call{request, std::move(params), state, now()};
        try {
            return route->endpoint(call);
        } catch (const Response& refusal) {
            return refusal;
        } catch (const std::exception& error) {
            return Response::error(500, "internal", error.what());
        }
    }

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        const Response result = answer(record(request));
        response.status = result.status;
        for (const auto& [name, value] : result.headers)
            response.set_header(name, value);
        const std::string contentType = result.contentType.empty() ? "text/plain" : result.contentType;
        // A positive pieceBytes streams the body in chunks: the first chunk goes out at once and
        // each later one after the pause. An empty body ends the stream immediately. In endless
        // mode every chunk repeats the whole body until it holds at least pieceBytes, so a 3-byte
        // body with 8-byte pieces sends 9 bytes per chunk with no end. Otherwise offset walks
        // through the body.
        if (result.pieceBytes > 0) {
            response.set_chunked_content_provider(
                contentType, [body = result.body, piece = result.pieceBytes, pause = result.pause,
                              endless = result.endless](std::size_t offset, httplib::DataSink& sink) {
                    if (body.empty() || (!endless && offset >= body.size())) {
                        sink.done();
                        return true;
                    }
                    if (offset > 0)
                        std::this_thread::sleep_for(pause);
                    if (endless) {
                        std::string block;
                        while (block.size() < piece)
                            block += body;
                        return sink.write(block.data(), block.size());
                    }
                    const std::size_t length = std::min(piece, body.size() - offset);
                    return sink.write(body.data() + offset, length);
                });
        } else if (!result.body.empty() || !result.contentType.empty()) {
            // Reached when there is a body or a content type; when both are empty, as with
            // Response::empty, no content is set.
            response.set_content(result.body, contentType);
        }
    }
};

// Registers the router's endpoints first, then sends every path for the five listed methods to
// handle().
Service::Service()
    : impl_(std::make_unique<Impl>())
{
    addReceiverEndpoints(impl_->router);
    addConsoleEndpoints(impl_->router);
    auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        impl_->handle(request, response);
    };
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Patch(".*", handler);
    impl_->server.Delete(".*", handler);
}

Service::~Service()
{
    stop();
}

void Service::start(int port)
{
    if (impl_->thread.joinable())
        throw std::logic_error("stand-in already started");
    if (port == 0) {
        impl_->port = impl_->server.bind_to_any_port("127.0.0.1");
    } else {
        impl_->port = impl_->server.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (impl_->port <= 0)
        throw std::runtime_error("stand-in cannot listen on 127.0.0.1");
    // Seeded image addresses name this service, whose port is known only now.
    withState([&](State& state) {
        for (Message& message : state.messages) {
            // rfind with position 0 only tests for a prefix.
            if (message.image && message.image->rfind(mediaPlaceholder, 0) == 0)
                message.image = baseUrl() + message.image->substr(mediaPlaceholder.size());
        }
    });
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    // The socket listens from bind on, so connections made before the accept loop runs wait in
    // the queue; waiting here only keeps stop() from racing the start of the loop.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond for at most ten seconds.
    while (!impl_->server.is_running()) {
        if (std::chrono::steady_clock::now() > giveUp)
            throw std::runtime_error("stand-in did not start accepting connections");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void Service::stop()
{
    // Does nothing when the service was never started or is already stopped, so the destructor can
    // run it after an explicit stop.
    if (impl_->thread.joinable()) {
        impl_->server.stop();
        impl_->thread.join();
    }
}

int Service::port() const
{
    return impl_->port;
}

std::string Service::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void Service::withState(const std::function<void(State&)>& change)
{
    // The callback runs under the state lock. std::mutex is not recursive, so the callback must
    // not call withState or any helper below that takes the lock, or the thread deadlocks.
    std::lock_guard lock(impl_->stateMutex);
    change(impl_->state);
}

void Service::addRoute(std::string method, std::string path, Route route)
{
    std::lock_guard lock(impl_->controlMutex);
    // No route is ever replaced: a later route for the same method and path shadows the earlier
    // one, because answer() searches newest first.
    impl_->extras.push_back({std::move(method), std::move(path), std::move(route)});
}

void Service::serveStatic(std::string path, std::string body, std::string contentType)
{
    // Answers only GET requests, always with status 200, the stored body and the content type.
    addRoute("GET", std::move(path), [body = std::move(body), contentType = std::move(contentType)](const RecordedRequest&) {
        return Response{200, body, contentType, {}};
    });
}

void Service::failNext(std::string method, std::string path, int times, Response response, int after)
{
    std::lock_guard lock(impl_->controlMutex);
    // Queued behind any earlier script for the same path. The after count lets that many matching
    // requests through normally before the failures start.
    impl_->scripts.push_back({std::move(method), std::move(path), times, std::move(response), {}, after});
}

void Service::clearRoutes()
{
    std::lock_guard lock(impl_->controlMutex);
    impl_->extras.clear();
}

void Service::clearScripts()
{
    std::lock_guard lock(impl_->controlMutex);
    impl_->scripts.clear();
}

void Service::setLatency(std::chrono::milliseconds latency)
{
    std::lock_guard lock(impl_->controlMutex);
    impl_->latency = latency;
}

void Service::delayNext(std::string method, std::string path, int times, std::chrono::milliseconds delay)
{
    std::lock_guard lock(impl_->controlMutex);
    // A delay script has no response, so matching requests are still answered normally, just
    // later.
    impl_->scripts.push_back({std::move(method), std::move(path), times, std::nullopt, delay});
}

std::vector<RecordedRequest> Service::requests() const
{
    std::lock_guard lock(impl_->controlMutex);
    return impl_->records;
}

// The path is compared exactly with the recorded, undecoded path, which excludes the query; an
// empty method matches every method.
std::vector<RecordedRequest> Service::requestsTo(std::string_view method, std::string_view path) const
{
    std::lock_guard lock(impl_->controlMutex);
    std::vector<RecordedRequest> result;
    for (const RecordedRequest& request : impl_->records) {
        if (request.path == path && (method.empty() || request.method == method))
            result.push_back(request);
    }
    return result;
}

void Service::clearRequests()
{
    std::lock_guard lock(impl_->controlMutex);
    impl_->records.clear();
}

// ---- State helpers ------------------------------------------------------------------------------

Device Service::addDevice(std::string platform, std::optional<std::string> name)
{
    // Uses three counter values per device: with the counter at 5, the device gets "dev_5", the
    // token "tok_dev_5_6" and the identity "idn_7".
    Device device;
    withState([&](State& state) {
        device.id = state.newId("dev");
        device.token = "tok_" + device.id + "_" + std::to_string(state.nextNumber++);
        device.platform = std::move(platform);
        device.name = std::move(name);
        device.identityId = state.newId("idn");
        device.createdAt = now();
        state.devices[device.id] = device;
    });
    return device;
}

// Keeps any id and code the caller gave. Otherwise the id becomes "app_N" and the code becomes
// "CODE" followed by 1000 + N, so a counter of 7 gives "CODE1007". A channel whose id already
// exists replaces the stored one.
Channel Service::addChannel(Channel channel)
{
    withState([&](State& state) {
        if (channel.id.empty())
            channel.id = state.newId("app");
        if (channel.subscribeCode.empty())
            // Seven characters or more: six would read as a pairing code.
            channel.subscribeCode = "CODE" + std::to_string(1000 + state.nextNumber++);
        state.channels[channel.id] = channel;
    });
    return channel;
}

// Stores the given ids as they are; the returned copy has the id under which the record sits in
// state.subscriptions.
Subscription Service::subscribe(const std::string& deviceId, const std::string& channelId,
                                std::optional<std::string> externalId)
{
    Subscription subscription;
    withState([&](State& state) {
        subscription.id = state.newId("sub");
        subscription.channelId = channelId;
        subscription.deviceId = deviceId;
        subscription.externalId = std::move(externalId);
        subscription.createdAt = now();
        state.subscriptions[subscription.id] = subscription;
    });
    return subscription;
}

// Fills in what the caller left empty: the id, the thread (the message's own id), the creation
// time (now) and the deliveries, one for each subscription the channel has at this moment. The
// sequence is always overwritten with the next counter value, so it follows the order of calls
// rather than createdAt.
Message Service::addMessage(Message message)
{
    withState([&](State& state) {
        if (message.id.empty())
            message.id = state.newId("msg");
        message.sequence = state.nextNumber++;
        if (message.threadId.empty())
            message.threadId = message.id;
        if (message.createdAt == Instant{})
            message.createdAt = now();
        if (message.deliveries.empty()) {
            for (const auto& [id, subscription] : state.subscriptions) {
                if (subscription.channelId == message.channelId)
                    message.deliveries.push_back(Delivery::to(id));
            }
        }
        state.messages.push_back(message);
    });
    return message;
}

ConsoleAccount Service::addAccount(std::string email, std::string password, bool isAdmin)
{
    ConsoleAccount account;
    withState([&](State& state) {
        account = ConsoleAccount{state.newId("acct"), std::move(email), std::move(password), isAdmin};
        state.accounts[account.id] = account;
    });
    return account;
}

std::string Service::openSession(const std::string& accountId)
{
    std::string session;
    withState([&](State& state) {
        // A session token is "sess" plus the counter, with no underscore, for example "sess12".
        session = "sess" + std::to_string(state.nextNumber++);
        state.sessions[session] = accountId;
    });
    return session;
}

void Service::expireSessions(const std::string& accountId)
{
    withState([&](State& state) {
        // After this, accountBySession returns nullopt for each of the account's former sessions.
        std::erase_if(state.sessions, [&](const auto& entry) { return entry.second == accountId; });
    });
}

void Service::removeChannel(const std::string& channelId)
{
    withState([&](State& state) {
        // Removes the channel, its subscriptions and its messages; devices, scheduled sends and
        // release requests that name the channel stay in place.
        state.channels.erase(channelId);
        std::erase_if(state.subscriptions, [&](const auto& entry) { return entry.second.channelId == channelId; });
        std::erase_if(state.messages, [&](const Message& message) { return message.channelId == channelId; });
    });
}

} // namespace pelimo::standin
