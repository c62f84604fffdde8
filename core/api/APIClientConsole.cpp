// The console operations: an operator's account, channels, members, messages, responses and
// reports. Every call but log-in and sign-up carries the session as the "pel_session" cookie and
// no device token, so a 401 is never retried.

#include "core/api/APIClient.h"

#include "core/api/SessionCookie.h"

#include <algorithm>
#include <chrono>

namespace pelimo {

namespace {

// Builds console requests from a session string and hands most of them to the shared
// request/requestVoid pipeline, returning a plain record or the items or value of an
// answer::List/answer::One wrapper. Log-in, sign-up and the CSV download build an HttpRequest by
// hand instead, because they need the raw answer: its Set-Cookie header or its undecoded body.
// Only listRecipients follows pages itself; the other paged calls return one page and leave the
// cursor to the caller. recipientsPageSize is the limit sent per page and recipientsEnough the
// count at which gathering stops, checked after each page is appended, so with full pages of 200
// the result holds 600, not 500.
constexpr std::size_t recipientsPageSize = 200;
constexpr std::size_t recipientsEnough = 500;

// The base every console call starts from; the body overload below copies it and only adds the
// JSON, so a change here reaches every console call in this file.
RequestOptions consoleCall(const std::string& session)
{
    RequestOptions options;
    options.auth = false;
    options.retryOn401 = false;
    options.sessionCookie = session;
    return options;
}

RequestOptions consoleCall(const std::string& session, nlohmann::json body)
{
    RequestOptions options = consoleCall(session);
    options.body = std::move(body);
    return options;
}

// Callers wrap the result in a new ApiPath before calling then(...), so each call extends its own
// copy of the channel path.
ApiPath channelPath(const std::string& channelId)
{
    return std::move(ApiPath("/v1/console/applications").segment(channelId));
}

ApiPath messagePath(const std::string& messageId)
{
    return std::move(ApiPath("/v1/console/messages").segment(messageId));
}

// Any 2xx passes, so 201 and 204 count alike; in this file only the two hand-built requests use
// it, since they skip the pipeline's own status check.
bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

} // namespace

// ---- Account ------------------------------------------------------------------------------------

ConsoleLoginResult APIClient::consoleLogin(const std::string& email, const std::string& password)
{
    // Log-in and sign-up differ only in path; both are answered with the account in the body and
    // the session in a cookie.
    return postConsoleCredentials(ApiPath("/v1/console/login"), email, password);
}

ConsoleLoginResult APIClient::consoleSignup(const std::string& email, const std::string& password)
{
    return postConsoleCredentials(ApiPath("/v1/console/signup"), email, password);
}

ConsoleLoginResult APIClient::postConsoleCredentials(const ApiPath& path, const std::string& email,
                                                     const std::string& password)
{
    // A request of its own: the answer's Set-Cookie has to be read, and no credential of any
    // earlier session may go along.
    HttpRequest request;
    request.method = "POST";
    request.url = baseUrl_.join(path);
    // The idle timeout is fixed at 60 seconds, while the total timeout and the answer size cap
    // come from the client's limits.
    request.idleTimeout = std::chrono::seconds(60);
    request.totalTimeout = limits_.totalTimeout;
    request.maxResponseBytes = limits_.maxAnswerBytes;
    request.body = dumpJson({{"email", email}, {"password", password}});
    request.headers.emplace_back("Content-Type", "application/json");
    // The password goes to this address only; a redirect answers as a refusal.
    request.followRedirects = false;

    const HttpResponse answer = transport_->send(request);
    // A refusal is turned into an APIError from the answer itself, so a wrong password surfaces
    // with the service's own code and message.
    if (!isSuccess(answer.status))
        throw errorFromAnswer(answer);
    // The body is decoded before the cookie is looked for, so a malformed account fails even when
    // a session cookie was set.
    ConsoleAccount account = decodeJson<ConsoleAccount>(parseAnswer(answer.body));
    auto session = extractSessionCookie(answer, baseUrl_.host());
    // A success without the cookie still throws APIError, carrying the answer's own 2xx status and
    // the code no_session_cookie, so callers catch one exception type for both failures.
    if (!session)
        throw APIError(answer.status, "no_session_cookie", "login response had no session cookie");
    return ConsoleLoginResult{std::move(account), std::move(*session)};
}

void APIClient::consoleLogout(const std::string& session)
{
    requestVoid(ApiPath("/v1/console/logout"), "POST", consoleCall(session));
}

ConsoleMe APIClient::fetchConsoleMe(const std::string& session)
{
    return request<ConsoleMe>(ApiPath("/v1/console/me"), "GET", consoleCall(session));
}

// ---- Channels and members -----------------------------------------------------------------------

std::vector<ConsoleChannel> APIClient::listConsoleChannels(const std::string& session)
{
    using Answer = answer::List<ConsoleChannel, "applications">;
    // On the wire channels are "applications", so the list sits under that key.
    return request<Answer>(ApiPath("/v1/console/applications"), "GET", consoleCall(session)).items;
}

ConsoleAppDetail APIClient::createChannel(const std::string& session, const std::string& name,
                                          const std::optional<std::string>& description)
{
    nlohmann::json body = {{"name", name}};
    // An empty description counts as none and the key is left out, so the service never receives
    // an empty string for it.
    if (description && !description->empty())
        body["description"] = *description;
    using Answer = answer::One<ConsoleAppDetail, "application">;
    return request<Answer>(ApiPath("/v1/console/applications"), "POST", consoleCall(session, std::move(body))).value;
}

ConsoleAppDetail APIClient::fetchChannel(const std::string& session, const std::string& channelId)
{
    using Answer = answer::One<ConsoleAppDetail, "application">;
    return request<Answer>(channelPath(channelId), "GET", consoleCall(session)).value;
}

ConsoleAppDetail APIClient::updateChannel(const std::string& session, const std::string& channelId,
                                          const std::map<std::string, std::optional<std::string>>& fields)
{
    // Each map entry becomes exactly one key: a present value is written as a string and an absent
    // one as JSON null, while names not in the map are not sent; e.g. {"description": nullopt}
    // sends {"description": null}.
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [key, value] : fields)
        body[key] = value ? nlohmann::json(*value) : nlohmann::json(nullptr);
    using Answer = answer::One<ConsoleAppDetail, "application">;
    return request<Answer>(channelPath(channelId), "PATCH", consoleCall(session, std::move(body))).value;
}

ConsoleSubscriberPage APIClient::listSubscribers(const std::string& session, const std::string& channelId,
                                                 const std::optional<std::string>& cursor)
{
    RequestOptions options = consoleCall(session);
    // The page size is fixed at 200 here, unlike fetchHistory; the caller passes nextCursor back
    // to get the next page.
    options.query.push_back({"limit", "200"});
    if (cursor)
        options.query.push_back({"cursor", *cursor});
    return request<ConsoleSubscriberPage>(ApiPath(channelPath(channelId)).then("/subscribers"), "GET", options);
}

void APIClient::updateSubscriber(const std::string& session, const std::string& subscriptionId,
                                 const std::optional<std::string>& displayName, const std::optional<std::string>& note)
{
    // Absent arguments write no key, so with both absent the PATCH body is {}; unlike
    // updateChannel, nothing here can send null.
    nlohmann::json body = nlohmann::json::object();
    if (displayName)
        body["owner_display_name"] = *displayName;
    if (note)
        body["owner_note"] = *note;
    requestVoid(ApiPath("/v1/console/subscriptions").segment(subscriptionId), "PATCH",
                consoleCall(session, std::move(body)));
}

void APIClient::removeSubscriber(const std::string& session, const std::string& subscriptionId)
{
    requestVoid(ApiPath("/v1/console/subscriptions").segment(subscriptionId), "DELETE", consoleCall(session));
}

// ---- Sending ------------------------------------------------------------------------------------

UploadedImage APIClient::uploadImage(const std::string& session, const std::string& channelId,
                                     const std::string& jpegBytes)
{
    RequestOptions options = consoleCall(session);
    // The image goes as raw bytes with its own content type rather than as JSON.
    options.rawBody = jpegBytes;
    options.contentType = "image/jpeg";
    // The total timeout is raised to at least longTotalTimeout for the upload but never set below
    // the client's usual limit.
    options.totalTimeout = std::max(longTotalTimeout, limits_.totalTimeout);
    return request<UploadedImage>(ApiPath(channelPath(channelId)).then("/images"), "POST", options);
}

SendResult APIClient::sendMessage(const std::string& session, const std::string& channelId, ConsoleSendBody message)
{
    // Clearing scheduledAt keeps a schedule left in the caller's body from turning an immediate
    // send into a scheduled one, since both use the same path.
    message.scheduledAt.reset();
    return request<SendResult>(ApiPath(channelPath(channelId)).then("/messages"), "POST",
                               consoleCall(session, encodeJson(message)));
}

ScheduledSend APIClient::scheduleMessage(const std::string& session, const std::string& channelId,
                                         ConsoleSendBody message, Timestamp sendAt)
{
    message.scheduledAt = sendAt;
    // The parent is dropped, so a scheduled message is never sent as a reply within a thread.
    message.parentMessageId.reset();
    return request<ScheduledSend>(ApiPath(channelPath(channelId)).then("/messages"), "POST",
                                  consoleCall(session, encodeJson(message)));
}

ConsoleThreadPage APIClient::fetchThread(const std::string& session, const std::string& messageId,
                                         const std::string& subscriptionId)
{
    RequestOptions options = consoleCall(session);
    // The subscription picks which member's thread under this message is returned.
    options.query.push_back({"subscription_id", subscriptionId});
    return request<ConsoleThreadPage>(ApiPath(messagePath(messageId)).then("/thread"), "GET", options);
}

std::vector<ConsoleThreadSummary> APIClient::listThreads(const std::string& session, const std::string& messageId)
{
    using Answer = answer::List<ConsoleThreadSummary, "threads">;
    return request<Answer>(ApiPath(messagePath(messageId)).then("/threads"), "GET", consoleCall(session)).items;
}

void APIClient::markThreadSeen(const std::string& session, const std::string& messageId,
                               const std::string& subscriptionId)
{
    // Any success will do: nothing is read from the answer (a 204 has no body).
    requestVoid(ApiPath(messagePath(messageId)).then("/thread/seen"), "POST",
                consoleCall(session, encodeJson(ThreadSeenBody{subscriptionId})));
}

OperatorUnseen APIClient::fetchUnseenReplies(const std::string& session)
{
    return request<OperatorUnseen>(ApiPath("/v1/console/unseen-replies"), "GET", consoleCall(session));
}

void APIClient::ackResponses(const std::string& session, const std::string& messageId)
{
    requestVoid(ApiPath(messagePath(messageId)).then("/responses/ack"), "POST", consoleCall(session));
}

std::vector<ScheduledMessage> APIClient::listScheduledMessages(const std::string& session, const std::string& channelId)
{
    using Answer = answer::List<ScheduledMessage, "scheduled">;
    return request<Answer>(ApiPath(channelPath(channelId)).then("/scheduled"), "GET", consoleCall(session)).items;
}

void APIClient::cancelScheduledMessage(const std::string& session, const std::string& scheduledId)
{
    requestVoid(ApiPath("/v1/console/scheduled").segment(scheduledId), "DELETE", consoleCall(session));
}

// ---- History, one message, recipients -----------------------------------------------------------

ConsoleHistoryPage APIClient::fetchHistory(const std::string& session, const std::string& channelId,
                                           const std::optional<std::string>& cursor, std::int64_t limit)
{
    RequestOptions options = consoleCall(session);
    // The caller's limit is sent as given, in decimal, with no bounds applied here.
    options.query.push_back({"limit", std::to_string(limit)});
    if (cursor)
        options.query.push_back({"cursor", *cursor});
    return request<ConsoleHistoryPage>(ApiPath(channelPath(channelId)).then("/history"), "GET", options);
}

ConsoleMessageDetail APIClient::fetchMessageDetail(const std::string& session, const std::string& messageId)
{
    return request<ConsoleMessageDetail>(messagePath(messageId), "GET", consoleCall(session));
}

ResponseStats APIClient::fetchResponseStats(const std::string& session, const std::string& messageId)
{
    return request<ResponseStats>(ApiPath(messagePath(messageId)).then("/response-stats"), "GET",
                                  consoleCall(session));
}

std::vector<ConsoleRecipient> APIClient::listRecipients(const std::string& session, const std::string& messageId,
                                                        const std::optional<std::string>& response)
{
    // The path is built once; only the query changes between pages.
    const ApiPath path = ApiPath(messagePath(messageId)).then("/recipients");
    std::vector<ConsoleRecipient> gathered;
    std::optional<std::string> cursor;
    std::vector<std::string> cursorsSeen;
    while (true) {
        // Options are rebuilt on every pass so each request carries exactly one cursor and the
        // response filter again.
        RequestOptions options = consoleCall(session);
        options.query.push_back({"limit", std::to_string(recipientsPageSize)});
        if (response)
            options.query.push_back({"response", *response});
        if (cursor)
            options.query.push_back({"cursor", *cursor});
        ConsoleRecipientPage page = request<ConsoleRecipientPage>(path, "GET", options);

        const bool emptyPage = page.recipients.empty();
        gathered.insert(gathered.end(), std::make_move_iterator(page.recipients.begin()),
                        std::make_move_iterator(page.recipients.end()));
        // No next cursor means the last page was read; the count check comes after appending, so
        // the last page is always kept whole.
        if (!page.nextCursor || gathered.size() >= recipientsEnough)
            return gathered;
        // A service that keeps naming a next page without moving on would otherwise be asked
        // forever: stop on an empty page or on a cursor already followed.
        if (emptyPage || std::find(cursorsSeen.begin(), cursorsSeen.end(), *page.nextCursor) != cursorsSeen.end())
            return gathered;
        // Every cursor followed is remembered, so a cursor that comes back even several pages
        // later ends the loop; since each non-empty page adds at least one recipient, the cap
        // bounds the number of passes.
        cursorsSeen.push_back(*page.nextCursor);
        cursor = std::move(page.nextCursor);
    }
}

std::string APIClient::downloadRecipientsCSV(const std::string& session, const std::string& messageId)
{
    HttpRequest request;
    request.method = "GET";
    // Built by hand so the body comes back as raw CSV text instead of being parsed as JSON.
    request.url = baseUrl_.join(ApiPath(messagePath(messageId)).then("/recipients.csv"));
    request.idleTimeout = std::chrono::seconds(60);
    request.totalTimeout = std::max(longTotalTimeout, limits_.totalTimeout);
    // The CSV has its own size cap in place of the usual answer limit.
    request.maxResponseBytes = maxCsvBytes;
    // The session goes in a Cookie header built by sessionCookieHeader, as the pipeline's
    // sessionCookie option is not used here.
    request.headers.emplace_back("Cookie", sessionCookieHeader(session));

    HttpResponse answer = transport_->send(request);
    // The error body is not read, so a failed download always carries code http_<status> rather
    // than the service's own code.
    if (!isSuccess(answer.status))
        throw APIError::fromStatus(answer.status);
    return std::move(answer.body);
}

// ---- Release requests and daily figures ---------------------------------------------------------

std::vector<ReleaseRequest> APIClient::listReleaseRequests(const std::string& session, const std::string& channelId)
{
    using Answer = answer::List<ReleaseRequest, "requests">;
    return request<Answer>(ApiPath(channelPath(channelId)).then("/external-release-requests"), "GET",
                           consoleCall(session))
        .items;
}

void APIClient::approveReleaseRequest(const std::string& session, const std::string& requestId)
{
    // Approving and dismissing differ only in the last path segment; neither sends a body.
    requestVoid(ApiPath("/v1/console/external-release-requests").segment(requestId).then("/approve"), "POST",
                consoleCall(session));
}

void APIClient::dismissReleaseRequest(const std::string& session, const std::string& requestId)
{
    requestVoid(ApiPath("/v1/console/external-release-requests").segment(requestId).then("/dismiss"), "POST",
                consoleCall(session));
}

std::vector<UsageDay> APIClient::fetchUsage(const std::string& session, const std::string& channelId)
{
    using Answer = answer::List<UsageDay, "days">;
    // Usage and outcomes are both answered under the key "days", each element one day's figures.
    return request<Answer>(ApiPath(channelPath(channelId)).then("/usage"), "GET", consoleCall(session)).items;
}

std::vector<OutcomeDay> APIClient::fetchOutcomes(const std::string& session, const std::string& channelId)
{
    using Answer = answer::List<OutcomeDay, "days">;
    return request<Answer>(ApiPath(channelPath(channelId)).then("/outcomes"), "GET", consoleCall(session)).items;
}

} // namespace pelimo
