/*
 * Sends HTTP requests through libcurl, driving each hop's easy handle from a private multi handle
 * so that cancelAll() can wake an exchange that is waiting. send() strips credentials where they
 * are not allowed, tracks the total deadline and follows redirects itself, calling perform() once
 * per hop so that every hop's address is checked again. perform() checks the scheme, host and
 * headers, then configures the easy handle. It collects headers and body into an Exchange through
 * the onHeader, onBody and openSocket callbacks, which also record why a transfer was stopped. The
 * shared Cancellation holds the stop flag and the multi handles currently waiting.
 */
#include "core/api/CurlTransport.h"

#include "core/api/Url.h"
#include "core/text/AsciiCase.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_set>

namespace pelimo {

namespace {

void initialiseCurlOnce()
{
    // Concurrent constructors on several threads still run curl_global_init exactly once, before
    // any handle is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isCredentialHeader(std::string_view name)
{
    return equalsIgnoringAsciiCase(name, "Authorization") || equalsIgnoringAsciiCase(name, "Cookie");
}

bool carriesCredentials(const HttpRequest& request)
{
    // True when any header is a credential; send() then turns redirect following off for the whole
    // request.
    return std::any_of(request.headers.begin(), request.headers.end(),
                       [](const auto& header) { return isCredentialHeader(header.first); });
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // CR and LF are stripped only at the end, where each header line handed to onHeader still
    // carries its CRLF.
    while (!text.empty()
           && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// State for one perform() call, shared by pointer with the libcurl callbacks; when libcurl reports
// an error, its flags tell perform() why the transfer stopped.
struct Exchange {
    HttpResponse response;
    std::size_t maxBytes = 0;
    bool tooLarge = false;
    bool publicOnly = false;      // refuse connections to addresses that are not public
    bool refusedAddress = false;  // a connection was refused for that reason
};

bool isPublicSocketAddress(const sockaddr* address)
{
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return isPublicIPv4(ntohl(v4->sin_addr.s_addr));
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        std::array<std::uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &v6->sin6_addr, bytes.size());
        return isPublicIPv6(bytes);
    }
    return false;
}

// Opens the connection's socket, unless the name led to an address on this computer or the local
// network while only public ones are allowed.
curl_socket_t openSocket(void* context, curlsocktype, curl_sockaddr* address)
{
    auto* exchange = static_cast<Exchange*>(context);
    // Checked on each address libcurl is about to connect to, after name resolution, so a name
    // that resolves to a private address is still caught.
    if (exchange->publicOnly && !isPublicSocketAddress(&address->addr)) {
        exchange->refusedAddress = true;
        // CURL_SOCKET_BAD makes libcurl fail the connection; refusedAddress lets perform() report
        // refusedScheme instead of a connect error.
        return CURL_SOCKET_BAD;
    }
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

size_t onBody(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    const size_t length = size * count;
    // Example: maxBytes is 100 and 90 bytes are kept when a 20-byte chunk arrives. 110 exceeds
    // 100, so the chunk is dropped and the transfer stops; the body may reach exactly maxBytes.
    if (exchange->maxBytes != 0 && exchange->response.body.size() + length > exchange->maxBytes) {
        exchange->tooLarge = true;
        return 0; // makes libcurl stop with CURLE_WRITE_ERROR
    }
    exchange->response.body.append(data, length);
    return length;
}

size_t onHeader(char* data, size_t size, size_t count, void* context)
{
    auto* exchange = static_cast<Exchange*>(context);
    const size_t length = size * count;
    const std::string_view line = trim(std::string_view(data, length));
    // rfind at position 0 tests for the prefix only. Lines with no colon, such as the empty line
    // ending the headers, add nothing.
    if (line.rfind("HTTP/", 0) == 0) {
        // A new status line: interim answers (100 Continue) must not leave their headers behind.
        exchange->response.headers.clear();
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        exchange->response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                                std::string(trim(line.substr(colon + 1))));
    }
    return length;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiDeleter {
    void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};

// The easy handle inside its multi handle for as long as the exchange runs.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy)
        : multi_(multi)
        , easy_(easy)
    {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
            throw TransportError(TransportError::Kind::other, "cannot start an HTTP request");
    }
    // Destroyed before the multi and easy handles in perform(), so the easy handle leaves the
    // multi handle before either is cleaned up.
    ~Attached() { curl_multi_remove_handle(multi_, easy_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

TransportError cancelledError()
{
    return TransportError(TransportError::Kind::cancelled, "the request was cancelled");
}
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Codes not listed become other. onBody's write error and openSocket's refused connection never
// reach here, since perform() reports them from its flags first.
TransportError::Kind kindOf(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return TransportError::Kind::timedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TransportError::Kind::cannotConnect;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return TransportError::Kind::refusedScheme;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransportError::Kind::cancelled;
    default:
        return TransportError::Kind::other;
    }
}

bool hasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// Whether the transport was stopped, and the exchanges under way to wake when it is. Each
// exchange runs in a multi handle of its own and waits in curl_multi_poll, which
// curl_multi_wakeup may interrupt from any thread.
struct CurlTransport::Cancellation {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::unordered_set<CURLM*> running;

    // Listed for the time of one exchange; off the list before its handle is cleaned up.
    class Listed {
    public:
        Listed(Cancellation& cancellation, CURLM* multi)
            : cancellation_(cancellation)
            , multi_(multi)
        {
            std::lock_guard lock(cancellation_.mutex);
            cancellation_.running.insert(multi_);
        }
        ~Listed()
        {
            std::lock_guard lock(cancellation_.mutex);
            // Erased under the lock before the multi handle is cleaned up, so cancelAll() never
            // wakes a freed handle.
            cancellation_.running.erase(multi_);
        }
        Listed(const Listed&) = delete;
        Listed& operator=(const Listed&) = delete;

    private:
        Cancellation& cancellation_;
        CURLM* multi_;
    };
};

CurlTransport::CurlTransport()
    : CurlTransport(Options{})
{
}

CurlTransport::CurlTransport(Options options)
    : options_(std::move(options))
    , cancellation_(std::make_shared<Cancellation>())
{
    initialiseCurlOnce();
}

void CurlTransport::cancelAll()
{
    // The flag first: an exchange that starts waiting after the wake-up below sees it before it
    // waits, and one that already waits is woken (a wake-up is kept for the next wait too).
    cancellation_->cancelled = true;
    // Waking under the mutex keeps each listed handle alive until its wake-up returns, since
    // Listed erases under the same mutex.
    std::lock_guard lock(cancellation_->mutex);
    for (CURLM* multi : cancellation_->running)
        curl_multi_wakeup(multi);
}

bool CurlTransport::cancelled() const
{
    return cancellation_->cancelled;
}

HttpResponse CurlTransport::send(const HttpRequest& request)
{
    if (cancelled())
        throw cancelledError();
    // A copy: credentials are stripped here, and the URL, method and body change across hops
    // without touching the caller's request.
    HttpRequest current = request;
    if (!current.allowCredentials) {
        std::erase_if(current.headers, [](const auto& header) { return isCredentialHeader(header.first); });
    }
    // When credentials are left, the first 3xx is the answer. When redirects are followed, no hop
    // carries a credential, since none are left in the headers.
    const bool followRedirects = current.followRedirects && !carriesCredentials(current);
    using Clock = std::chrono::steady_clock;
    const bool bounded = current.totalTimeout.count() > 0;
    const Clock::time_point deadline = Clock::now() + current.totalTimeout;

    for (int hop = 0;; ++hop) {
        if (cancelled())
            throw cancelledError();
        std::chrono::milliseconds remaining{0};
        if (bounded) {
            // Example: a 30 s bound with 29.6 s spent leaves 400 ms, which becomes that hop's
            // whole timeout. At 0 ms or less the request fails before the hop starts.
            remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (remaining.count() <= 0)
                throw TransportError(TransportError::Kind::timedOut, "the exchange took longer than allowed");
        }
        std::string redirectUrl;
        HttpResponse response = perform(current, redirectUrl, remaining);
        if (!followRedirects || !isRedirect(response.status) || redirectUrl.empty())
            return response;
        // hop counts the redirects already taken. With maxRedirects 5, hops 0 to 4 follow, and a
        // redirect answer at hop 5 throws, so at most five are followed.
        if (hop >= options_.maxRedirects)
            throw TransportError(TransportError::Kind::other, "too many redirects");

        current.url = redirectUrl;
        // 303 turns any method into GET, while 301 and 302 change only a POST; HEAD never changes.
        // The body and Content-Type go with the old method; other headers stay.
        const bool becomesGet = response.status == 303
            || ((response.status == 301 || response.status == 302) && current.method == "POST");
        if (becomesGet && current.method != "HEAD") {
            current.method = "GET";
            current.body.clear();
            std::erase_if(current.headers, [](const auto& header) {
                return equalsIgnoringAsciiCase(header.first, "Content-Type");
            });
        }
    }
}

HttpResponse CurlTransport::perform(const HttpRequest& request, std::string& redirectUrl,
                                    std::chrono::milliseconds remaining) const
{
    // An outside address (a linked image) carries no credential, so plain http is as good as
    // https there; the service itself is spoken to over https, or over http on this computer.
    if (request.outsideAddress ? !isWebUrl(request.url) : !isAllowedUrl(request.url)) {
        throw TransportError(TransportError::Kind::refusedScheme,
                             "only https, or http to this computer, is allowed");
    }
    const auto parsed = BaseUrl::parse(request.url);
    bool publicOnly = false;
    if (request.outsideAddress) {
        // The trusted origin must match scheme, host and port, ignoring ASCII case. Then loopback
        // is allowed and publicOnly stays off for the socket check.
        const bool trusted = parsed && options_.trustedLoopbackOrigin
            && equalsIgnoringAsciiCase(parsed->origin(), *options_.trustedLoopbackOrigin);
        if (!trusted) {
            if (!parsed || !isPublicHostName(parsed->host()))
                throw TransportError(TransportError::Kind::refusedScheme,
                                     "an outside address may only name a public host");
            publicOnly = true;
        }
    }
    for (const auto& [name, value] : request.headers) {
        // CR or LF in a name or value would end the header line early; an empty name would make a
        // line that starts with a colon.
        if (hasLineBreak(name) || hasLineBreak(value) || name.empty())
            throw TransportError(TransportError::Kind::other, "request header holds a line break");
    }

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy)
        throw TransportError(TransportError::Kind::other, "cannot start an HTTP request");
    CURL* h = easy.get();

    char errorText[CURL_ERROR_SIZE] = {};
    Exchange exchange;
    exchange.maxBytes = request.maxResponseBytes;
    exchange.publicOnly = publicOnly;
    const long idle = static_cast<long>(request.idleTimeout.count());

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // libcurl never follows redirects: send() takes each hop itself, so the scheme, host and
    // socket checks run again.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, options_.userAgent.c_str());
    const long connect = static_cast<long>(request.connectTimeout.count());
    // The connect limit is the smaller positive of the two. Connect 10 and idle 60 gives 10;
    // connect 0 and idle 60 gives 60; connect 30 and idle 20 gives 20.
    if (connect > 0 || idle > 0)
        curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, connect > 0 && (idle <= 0 || connect < idle) ? connect : idle);
    if (idle > 0) {
        // An idle limit, not a total one: once connected, the exchange fails only when fewer than
        // one byte a second moves for that long.
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, idle);
    }
    if (remaining.count() > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
    if (parsed && isLoopbackHost(parsed->host()))
        curl_easy_setopt(h, CURLOPT_PROXY, ""); // this computer is never reached through a proxy
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, openSocket);
    curl_easy_setopt(h, CURLOPT_OPENSOCKETDATA, &exchange);

    // POST, PUT and PATCH always send a body, even an empty one; a body given with GET or HEAD is
    // never sent.
    const bool hasBody = !request.body.empty() || request.method == "POST" || request.method == "PUT"
        || request.method == "PATCH";
    if (request.method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else {
        if (request.method != "POST")
            curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (hasBody) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            // POSTFIELDS does not copy the data, so request.body must stay alive until the
            // transfer ends.
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    std::unique_ptr<curl_slist, ListDeleter> headerList;
    auto append = [&headerList](const std::string& line) {
        // curl_slist_append returns the new head, or null while leaving the old list intact.
        // release then reset hands the head to headerList without freeing the list it now
        // contains.
        curl_slist* head = curl_slist_append(headerList.get(), line.c_str());
        if (head == nullptr)
            throw TransportError(TransportError::Kind::other, "cannot build request headers");
        headerList.release();
        headerList.reset(head);
    };
    bool hasContentType = false;
    for (const auto& [name, value] : request.headers) {
        hasContentType = hasContentType || equalsIgnoringAsciiCase(name, "Content-Type");
        // An empty value is written "Name;", which libcurl sends as a header with no value, where
        // "Name:" would remove it.
        append(value.empty() ? name + ";" : name + ": " + value);
    }
    // libcurl would otherwise label a body as a form and wait for "100 Continue" on large ones.
    if (hasBody && !hasContentType)
        append("Content-Type:");
    append("Expect:");
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headerList.get());

    // curl_easy_perform's own loop, with a wait that cancelAll() can interrupt.
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!multi)
        throw TransportError(TransportError::Kind::other, "cannot start an HTTP request");
    const Attached attached(multi.get(), h);
    // Listed only after the handle is attached; a cancelAll() before this point is caught by the
    // flag check in the loop.
    const Cancellation::Listed listed(*cancellation_, multi.get());
    for (;;) {
        if (cancellation_->cancelled)
            throw cancelledError();
        int running = 0;
        CURLMcode state = curl_multi_perform(multi.get(), &running);
        if (state == CURLM_OK && running == 0)
            break;
        if (state == CURLM_OK)
            state = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        if (state != CURLM_OK)
            throw TransportError(TransportError::Kind::other, curl_multi_strerror(state));
    }
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == h)
            result = message->data.result;
    }
    if (result != CURLE_OK) {
        // Flags come first: onBody's stop surfaces as a write error and openSocket's refusal as a
        // connect failure, so the flags name the real cause.
        if (exchange.tooLarge)
            throw TransportError(TransportError::Kind::tooLarge, "answer is larger than allowed");
        if (exchange.refusedAddress)
            throw TransportError(TransportError::Kind::refusedScheme,
                                 "an outside address led to this computer or the local network");
        std::string text = errorText[0] != '\0' ? std::string(errorText) : curl_easy_strerror(result);
        throw TransportError(kindOf(result), text);
    }

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    exchange.response.status = static_cast<int>(status);
    char* location = nullptr;
    // With following off, libcurl reports here the URL that a Location header points to. With no
    // such header it stays null and redirectUrl stays empty.
    if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
        redirectUrl = location;
    return std::move(exchange.response);
}

} // namespace pelimo
