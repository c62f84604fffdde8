#pragma once

// The stand-in service: an in-memory implementation of the service's /v1 API on 127.0.0.1, for
// tests (started in-process on a free port) and for script/run (the pelimo-stand-in program).
//
// It keeps devices, channels, subscriptions, messages with their per-member deliveries and
// replies, console accounts and sessions, pairing codes and device pairings; records every request;
// and lets a test add state, register extra routes or static bodies, and script failures or delays.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pelimo::standin {

using Headers = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::system_clock;
using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// "2024-05-01T09:30:00Z", the service's date form.
std::string formatInstant(Instant instant);
Instant now();

// One request as it reached the service.
struct RecordedRequest {
    std::string method{};
    std::string path{};                  // as sent, still percent-encoded
    std::vector<std::string> segments{}; // the path split at "/" and then decoded, one per segment
    std::string rawQuery{};              // as sent, without "?"
    std::vector<std::pair<std::string, std::optional<std::string>>> query{}; // decoded, in order
    Headers headers{};
    std::string body{};

    std::optional<std::string> header(std::string_view name) const; // case-insensitive
    std::optional<std::string> queryValue(std::string_view name) const;
    // The body parsed as JSON; null when it is empty or not JSON.
    nlohmann::json json() const;
};

struct Response {
    int status = 200;
    std::string body{};
    std::string contentType = "application/json";
    Headers headers{};
    // When set, the body goes out in pieces of this many bytes with `pause` between them, as a
    // slow but steady download would.
    std::size_t pieceBytes = 0;
    std::chrono::milliseconds pause{0};
    // With pieceBytes: the body is sent again and again without end, as a hostile or broken
    // service might; the client has to cut it.
    bool endless = false;

    static Response json(const nlohmann::json& body, int status = 200);
    // The service's error envelope {"error": {"code", "message"[, "prompt", "mode"]}}.
    static Response error(int status, std::string code, std::string message,
                          std::optional<std::string> prompt = std::nullopt,
                          std::optional<std::string> mode = std::nullopt);
    static Response empty(int status = 204);
};

using Route = std::function<Response(const RecordedRequest&)>;

// Seeded image addresses start with this; start() puts the service's own address in its place.
inline constexpr std::string_view mediaPlaceholder = "{stand-in}";

// ---- State ------------------------------------------------------------------------------------

struct Device {
    std::string id{};
    std::string token{};
    std::string platform{};
    std::optional<std::string> name{};
    std::string identityId{}; // devices of one person share it (device pairing)
    Instant createdAt{};
};

struct Channel {
    std::string id{};
    std::string name{};
    std::optional<std::string> icon{};
    std::optional<std::string> description{};
    std::string subscribeCode{};
    std::optional<std::string> welcomeMessage{};
    std::optional<std::string> welcomeTitle{};
    std::string externalIdMode = "off";
    std::optional<std::string> externalIdPrompt{};
    std::optional<std::string> ownerAccountId{}; // the console account that operates it
    // Whether devices that register while State::enrollNewDevices is set join it; a channel left
    // out is one to subscribe to by its code.
    bool enrollsNewDevices = true;
    // Messages the channel may send per day (now, scheduled, re-notify and follow-ups alike);
    // beyond it a send is refused with "quota_exceeded". None: no limit.
    std::optional<std::int64_t> dailyQuota{};
};

struct Subscription {
    std::string id{};
    std::string channelId{};
    std::string deviceId{};
    std::optional<std::string> externalId{};
    bool pushEnabled = true;
    std::optional<std::string> ownerDisplayName{};
    std::optional<std::string> ownerNote{};
    Instant createdAt{};
};

struct Reply {
    std::optional<std::string> choice{};
    std::optional<std::string> body{};
    Instant createdAt{};
    std::optional<Instant> seenAt{}; // by the operator, in the thread view
    std::optional<Instant> ackAt{};  // by the operator, in the response view
};

// One message as one member receives it.
struct Delivery {
    static Delivery to(std::string subscriptionId)
    {
        Delivery delivery;
        delivery.subscriptionId = std::move(subscriptionId);
        return delivery;
    }

    std::string subscriptionId{};
    std::string status = "sent";
    std::optional<Instant> readAt{};
    bool deleted = false;
    std::optional<Reply> reply{};
};

struct Message {
    std::string id{};
    std::int64_t sequence = 0; // order of creation; cursors are built from it
    std::string channelId{};
    std::string kind = "notify";
    std::optional<std::string> title{};
    std::string body{};
    std::optional<std::string> url{};
    std::optional<std::string> image{};
    std::optional<std::string> icon{};
    std::string priority = "normal";
    std::optional<std::vector<std::string>> choices{};
    std::optional<Instant> expiresAt{};
    Instant createdAt{};
    std::string target = "broadcast";
    std::optional<std::string> parentMessageId{};
    std::string threadId{}; // the first message of the thread
    std::vector<Delivery> deliveries{};
};

struct ConsoleAccount {
    std::string id{};
    std::string email{};
    std::string password{};
    bool isAdmin = false;
};

struct PairingCode { // shares a subscription with another device
    std::string code{};
    std::string issuerSubscriptionId{};
    Instant expiresAt{};
    std::optional<std::string> redeemedSubscriptionId{};
};

struct DevicePairing { // links two devices of one person
    std::string code{};
    std::string issuerDeviceId{};
    std::optional<std::string> joinerDeviceId{};
    std::string status = "pending"; // submitted, approved, rejected, cancelled, expired
    Instant expiresAt{};
};

struct ReleaseRequest {
    std::string id{};
    std::string channelId{};
    std::string externalId{};
    std::string platform{};
    std::string requesterDeviceId{};
    Instant createdAt{};
    std::string status = "pending";
};

struct ScheduledMessage {
    std::string id{};
    std::string channelId{};
    nlohmann::json sendBody{}; // as the console sent it
    Instant scheduledAt{};
    std::string status = "scheduled";
    std::optional<std::string> failReason{};
};

struct State {
    std::map<std::string, Device> devices{};               // by id
    std::map<std::string, Channel> channels{};             // by id
    std::map<std::string, Subscription> subscriptions{};   // by id
    std::vector<Message> messages{};                       // in creation order
    std::map<std::string, ConsoleAccount> accounts{};      // by id
    std::map<std::string, std::string> sessions{};        // session value -> account id
    std::map<std::string, PairingCode> pairingCodes{};     // by code
    std::map<std::string, DevicePairing> devicePairings{}; // by code
    std::map<std::string, ReleaseRequest> releaseRequests{};
    std::map<std::string, ScheduledMessage> scheduled{};
    std::map<std::string, std::string> media{};            // uploaded images by file name, served at /media/<name>
    nlohmann::json houseAds = nlohmann::json::array();
    nlohmann::json announcements = nlohmann::json::array(); // each with a "kind"
    int retentionDays = 30;
    // How long a device-pairing code lives, submitted or not.
    std::chrono::seconds devicePairingTtl{600};
    // Devices one person may link; approving one more is refused with "identity_full".
    std::size_t devicesPerIdentity = 10;
    // When set, a newly registered device joins every channel and receives the messages already
    // sent there, so a fresh app sees a filled inbox (the demo seed sets it).
    bool enrollNewDevices = false;
    // How long a pairing code issued to show stays redeemable.
    std::chrono::milliseconds pairingCodeLife = std::chrono::minutes(10);
    // When set, history pages leave out "total", as a service that does not count them would.
    bool historyWithoutTotal = false;
    // Inbox pages carry up to this many items more than their "limit" asked for, as a service that
    // pages by its own measure would.
    std::size_t inboxExtraItems = 0;
    std::int64_t nextNumber = 1;

    std::string newId(std::string_view prefix);
    const Device* deviceByToken(std::string_view token) const;
    const Channel* channelByCode(std::string_view code) const;
    Message* message(std::string_view id);
    std::optional<std::string> accountBySession(std::string_view session) const;
};

// ---- The service --------------------------------------------------------------------------------

class Service {
public:
    Service();
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns once requests are accepted.
    void start(int port = 0);
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:<port>"

    // ---- State and seeding (all thread-safe)
    // A few Korean sample channels with messages and members, a console account operating them
    // (demo@pelimo.app with the given password), house ads and announcements; devices that
    // register later join every channel.
    void seedDemo(const std::string& consolePassword = "demo1234");
    // The demo, plus members' answers the operator has not seen yet in two of its channels, and
    // in the class channel: a pending release request, a member with a note, one with an empty
    // name and one with neither name nor identifier, sent messages with an image and a
    // follow-up question, and scheduled messages (one waiting, one failed over the allowance,
    // one failed without recipients).
    void seedConsole(const std::string& consolePassword = "demo1234");
    // A console account (large@pelimo.app with the given password) operating one channel of
    // `members` members and a question sent to all of them, half of whom answered; returns the
    // channel's id.
    std::string seedLarge(int members, const std::string& consolePassword = "demo1234");
    // Sends the scheduled messages due at `at` (or marks them failed: "quota_exceeded" over the
    // daily allowance, "no_recipients" without members); returns how many went out.
    int fireDue(Instant at);
    // Runs `change` with the state locked.
    void withState(const std::function<void(State&)>& change);

    // Registers a device as the service would; returns it (its token is the bearer token).
    Device addDevice(std::string platform = "macos", std::optional<std::string> name = std::nullopt);
    // Adds a channel; empty id and subscribe code are filled in. Returns the stored channel.
    Channel addChannel(Channel channel);
    // Subscribes a device to a channel; returns the subscription.
    Subscription subscribe(const std::string& deviceId, const std::string& channelId,
                           std::optional<std::string> externalId = std::nullopt);
    // Sends a message to every current member of its channel (or to message.deliveries as
    // given, when not empty). Empty id, thread id and creation time are filled in.
    Message addMessage(Message message);
    // A console account; returns it with its id.
    ConsoleAccount addAccount(std::string email, std::string password, bool isAdmin = false);
    // A signed-in session for an account, as log-in would give it.
    std::string openSession(const std::string& accountId);
    // Ends every session of the account: its next console call is answered 401.
    void expireSessions(const std::string& accountId);
    // Removes a channel with its members and messages: its console calls are answered 404.
    void removeChannel(const std::string& channelId);

    // ---- Extension points
    // Serves `route` for this method and path ("" for any method). A path ending in "/*" matches
    // every path below it. Extra routes are consulted before the built-in /v1 endpoints.
    void addRoute(std::string method, std::string path, Route route);
    // Serves a fixed body for GET on this path.
    void serveStatic(std::string path, std::string body, std::string contentType);
    // The next `times` requests to this method and path (exact, as sent; "" for any method) get
    // `response` instead of their normal answer; with `after`, only once that many matching
    // requests have been answered normally.
    void failNext(std::string method, std::string path, int times, Response response, int after = 0);
    // The next `times` requests to this method and path wait `delay` before being answered.
    void delayNext(std::string method, std::string path, int times, std::chrono::milliseconds delay);
    // Every request waits `latency` before it is answered (a round trip over a slower network),
    // on top of any scripted delay; zero (the default) answers at once.
    void setLatency(std::chrono::milliseconds latency);

    // Forgets every scripted failure and delay not used yet.
    void clearScripts();
    // Forgets the routes added with addRoute and serveStatic.
    void clearRoutes();

    // ---- Recorded requests
    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo(std::string_view method, std::string_view path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_{};
};

} // namespace pelimo::standin
