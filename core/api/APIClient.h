#pragma once

#include "core/api/APIError.h"
#include "core/api/ApiRecords.h"
#include "core/api/HttpTransport.h"
#include "core/api/Url.h"
#include "core/model/Announcement.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/DevicePairing.h"
#include "core/model/InboxItem.h"
#include "core/model/Json.h"
#include "core/model/ReceiverRecords.h"
#include "core/model/SubscriptionSummary.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// Yields the device token for an authenticated request, or nothing when none is stored. Asked
// afresh for every attempt, possibly from several threads at once. It throws when the token
// cannot be read (a locked keyring): the request is then not sent, and the caller gets that error.
using TokenProvider = std::function<std::optional<std::string>()>;

// Called when the service refuses a device token (401): receives the token the refused request
// carried (nothing if it carried none) and answers whether to try the request once more. Must
// tolerate concurrent calls and must not throw.
using UnauthorizedHandler = std::function<bool(const std::optional<std::string>& refusedToken)>;

// Called after each request the service answered with success (2xx), on the thread that sent it,
// before the caller gets the answer. Must tolerate concurrent calls, must not throw and must not
// send requests of its own on that thread.
using SuccessHandler = std::function<void()>;

// The query of one inbox read; "limit" is always sent, the others only when given (an empty text
// counts as given), in the order limit, cursor, since, app, q.
struct InboxQuery {
    std::int64_t limit = 30;
    std::optional<std::string> cursor{}; // continue towards older items
    std::optional<std::string> since{};  // only what came after this sync cursor
    std::optional<std::string> app{};    // one channel
    std::optional<std::string> q{};      // search text
};

// An inbox item that could not be read and was left out of its page: its id when that much was
// readable, and why.
struct SkippedInboxItem {
    std::optional<std::string> messageId{};
    std::string reason{};
};

// Everything a request carries beyond its path and method.
struct RequestOptions {
    std::vector<QueryItem> query;          // in this order; empty gives no "?"
    std::optional<nlohmann::json> body;    // sent as application/json
    bool auth = true;                      // send the device token as a bearer token
    bool retryOn401 = true;                // a 401 may go to the handler, then one more try
    std::optional<std::string> sessionCookie; // console session, sent as "pel_session"
    std::optional<std::string> rawBody;    // sent unchanged, replacing `body`
    std::optional<std::string> contentType; // of rawBody; "application/octet-stream" when absent
    // Bounds of this exchange instead of the client's (APIClient::Limits).
    std::optional<std::chrono::seconds> totalTimeout{};
    std::optional<std::size_t> maxResponseBytes{};
};

// The one HTTP client of the service's /v1 API. Synchronous and thread-safe: any number of
// threads may call it at once; it keeps no state between calls beyond the installed handler.
//
// Failures: APIError for an answer outside 200-299; TransportError when no answer came;
// DecodingError when a success answer does not decode; InvalidAddressError or InvalidCookieError
// when an id or a session cannot be put into a request safely (nothing is sent then).
class APIClient {
public:
    // Bounds of every exchange: a service that trickles, stalls or sends without end fails the
    // request instead of holding its caller (and whatever waits behind it).
    struct Limits {
        std::chrono::seconds totalTimeout{30};
        std::size_t maxAnswerBytes = 16u * 1024 * 1024;
    };
    static constexpr std::size_t maxCsvBytes = 64u * 1024 * 1024;
    // Sending an image or fetching the recipients' file may take longer than an ordinary call.
    static constexpr std::chrono::seconds longTotalTimeout{120};

    APIClient(BaseUrl baseUrl, std::shared_ptr<HttpTransport> transport, TokenProvider tokenProvider);

    const BaseUrl& baseUrl() const { return baseUrl_; }

    const Limits& limits() const { return limits_; }
    // Before any request is sent (not thread-safe against running calls).
    void setLimits(Limits limits) { limits_ = limits; }

    // Installs the handler for refused device tokens, replacing any earlier one.
    void setOnUnauthorized(UnauthorizedHandler handler);
    // Installs the handler told of every successful answer, replacing any earlier one: proof that
    // the service is reachable again, whatever the request was.
    void setOnSuccess(SuccessHandler handler);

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

    // ---- Devices and device pairing (bearer token, one retry after 401; registration goes
    //      without the token)
    RegisterDeviceResponse registerDevice(const std::string& platform, const std::optional<std::string>& name);
    void updateDeviceName(const std::string& name);
    DevicePairingSession createDevicePairing();
    DevicePairingState fetchDevicePairing(const std::string& code);
    void submitDevicePairing(const std::string& code);
    std::vector<PairedDevice> approveDevicePairing(const std::string& code);
    void rejectDevicePairing(const std::string& code);
    void cancelDevicePairing(const std::string& code);
    std::vector<PairedDevice> listPairedDevices();
    void unlinkPairedDevice(const std::string& deviceId);

    // ---- Subscriptions, house ads, announcements
    // Names come back as the service sent them; they are made safe where they are shown
    // (displayText, isolatedText).
    std::vector<SubscriptionSummary> listSubscriptions();
    std::vector<HouseAd> listHouseAds(); // without the device token
    std::vector<Announcement> listAnnouncements(const std::string& kind);

    // ---- Receiver (bearer token, one retry after 401)
    SubscribeResponse subscribe(const std::string& code, const std::optional<std::string>& externalId,
                                bool confirmDuplicate);
    void unsubscribe(const std::string& subscriptionId);
    void bindExternalID(const std::string& subscriptionId, const std::string& externalId, bool confirmDuplicate);
    // The id of the release request.
    std::string requestExternalIDRelease(const std::string& code, const std::string& externalId);
    // Items are read one by one: one that cannot be decoded (an unknown kind from a newer service,
    // a missing field) is left out and reported in `skipped`, the rest of the page stands. A page
    // with more items than the limit asked for is taken whole, within the byte cap. Titles and
    // channel names are kept as the service sent them, as in listSubscriptions.
    InboxPage fetchInbox(const InboxQuery& query, std::vector<SkippedInboxItem>* skipped = nullptr);
    UnreadCounts fetchUnreadCounts();
    void markAppRead(const std::string& channelId);
    // A message the service no longer has (404) counts as deleted.
    void deleteMessage(const std::string& messageId);
    // The number deleted; an empty list sends nothing and gives 0.
    std::int64_t deleteMessages(const std::vector<std::string>& messageIds);
    std::int64_t deleteAppMessages(const std::string& channelId);
    ReplyResponse replyChoice(const std::string& messageId, const std::string& choice);
    ReplyResponse replyText(const std::string& messageId, const std::string& text);
    PairingCreateResponse createPairingCode();
    PairingRedeemResponse redeemPairingCode(const std::string& code);
    PairingStatusResponse fetchPairingCodeStatus(const std::string& code);

    // ---- Console (the session as "pel_session" cookie, no bearer token, never retried)
    // Log-in and sign-up read the session from the answer's Set-Cookie; an answer without one
    // fails with APIError "no_session_cookie".
    ConsoleLoginResult consoleLogin(const std::string& email, const std::string& password);
    ConsoleLoginResult consoleSignup(const std::string& email, const std::string& password);
    void consoleLogout(const std::string& session);
    ConsoleMe fetchConsoleMe(const std::string& session);
    std::vector<ConsoleChannel> listConsoleChannels(const std::string& session);
    // An absent or empty description is left out.
    ConsoleAppDetail createChannel(const std::string& session, const std::string& name,
                                   const std::optional<std::string>& description);
    ConsoleAppDetail fetchChannel(const std::string& session, const std::string& channelId);
    // Each entry is sent as given; an entry without a value is sent as null (clears the setting).
    ConsoleAppDetail updateChannel(const std::string& session, const std::string& channelId,
                                   const std::map<std::string, std::optional<std::string>>& fields);
    // One page of at most 200 members.
    ConsoleSubscriberPage listSubscribers(const std::string& session, const std::string& channelId,
                                          const std::optional<std::string>& cursor);
    void updateSubscriber(const std::string& session, const std::string& subscriptionId,
                          const std::optional<std::string>& displayName, const std::optional<std::string>& note);
    void removeSubscriber(const std::string& session, const std::string& subscriptionId);

    UploadedImage uploadImage(const std::string& session, const std::string& channelId, const std::string& jpegBytes);
    // Sends `message` now; its scheduledAt is ignored.
    SendResult sendMessage(const std::string& session, const std::string& channelId, ConsoleSendBody message);
    // Schedules `message` for `sendAt`; its parentMessageId is ignored.
    ScheduledSend scheduleMessage(const std::string& session, const std::string& channelId, ConsoleSendBody message,
                                  Timestamp sendAt);
    ConsoleThreadPage fetchThread(const std::string& session, const std::string& messageId,
                                  const std::string& subscriptionId);
    std::vector<ConsoleThreadSummary> listThreads(const std::string& session, const std::string& messageId);
    void markThreadSeen(const std::string& session, const std::string& messageId, const std::string& subscriptionId);
    OperatorUnseen fetchUnseenReplies(const std::string& session);
    void ackResponses(const std::string& session, const std::string& messageId);
    std::vector<ScheduledMessage> listScheduledMessages(const std::string& session, const std::string& channelId);
    void cancelScheduledMessage(const std::string& session, const std::string& scheduledId);
    ConsoleHistoryPage fetchHistory(const std::string& session, const std::string& channelId,
                                    const std::optional<std::string>& cursor, std::int64_t limit);
    ConsoleMessageDetail fetchMessageDetail(const std::string& session, const std::string& messageId);
    ResponseStats fetchResponseStats(const std::string& session, const std::string& messageId);
    // Every page in order, 200 at a time, until a page names no next cursor, 500 or more are
    // gathered, a page comes back empty, or the service repeats a cursor. `response` filters:
    // "none" (not answered) or "choice:<index>".
    std::vector<ConsoleRecipient> listRecipients(const std::string& session, const std::string& messageId,
                                                 const std::optional<std::string>& response);
    // The CSV file as the service made it, at most maxCsvBytes. A non-success answer is always the
    // "http_<status>" APIError; its body is not read.
    std::string downloadRecipientsCSV(const std::string& session, const std::string& messageId);
    std::vector<ReleaseRequest> listReleaseRequests(const std::string& session, const std::string& channelId);
    void approveReleaseRequest(const std::string& session, const std::string& requestId);
    void dismissReleaseRequest(const std::string& session, const std::string& requestId);
    std::vector<UsageDay> fetchUsage(const std::string& session, const std::string& channelId);
    std::vector<OutcomeDay> fetchOutcomes(const std::string& session, const std::string& channelId);

private:
    ConsoleLoginResult postConsoleCredentials(const ApiPath& path, const std::string& email,
                                              const std::string& password);
    HttpResponse attempt(const ApiPath& path, std::string_view method, const RequestOptions& options,
                         bool retryAllowed);
    std::shared_ptr<const UnauthorizedHandler> handler() const;
    void reportSuccess() const;

    const BaseUrl baseUrl_;
    const std::shared_ptr<HttpTransport> transport_;
    const TokenProvider tokenProvider_;
    Limits limits_{};
    mutable std::mutex handlerMutex_;
    std::shared_ptr<const UnauthorizedHandler> onUnauthorized_;
    std::shared_ptr<const SuccessHandler> onSuccess_;
};

// The APIError for a non-success answer: the service's error envelope when the body holds one,
// else the "http_<status>" fallback.
APIError errorFromAnswer(const HttpResponse& answer);

// An answer body as a JSON document; anything that is not one fails with DecodingError. Bytes
// that are not UTF-8 are read as U+FFFD, so one bad title does not make the answer unreadable.
nlohmann::json parseAnswer(std::string_view body);

template <class T>
T APIClient::request(const ApiPath& path, std::string_view method, const RequestOptions& options)
{
    const HttpResponse answer = send(path, method, options);
    return decodeJson<T>(parseAnswer(answer.body));
}

} // namespace pelimo
