// Feeds arbitrary answers to the API client through a transport that returns them, the way the
// service's answers reach it. Every answer must end in a value, an APIError or a DecodingError;
// anything else (another exception, a crash, a hang in paging) is a fault. A decoded record must
// also survive writing and reading back unchanged.
//
// Input: byte 0 picks the operation, byte 1 the status, the rest is the body. For log-in the body
// is split at the first newline: before it the Set-Cookie value, after it the body.

#include "core/api/APIClient.h"
#include "core/model/DecodingError.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace pelimo;

class ScriptedTransport final : public HttpTransport {
public:
    HttpResponse answer;
    int calls = 0;

    HttpResponse send(const HttpRequest&) override
    {
        // Paging that never ends would show as a time-out; stop it loudly instead.
        if (++calls > 50)
            std::abort();
        return answer;
    }
};

template <class T>
void roundTrip(const T& value)
{
    constexpr CodingOptions exact{KeyStyle::snakeCase, DateStyle::iso8601WithMilliseconds};
    const T again = decodeJson<T>(encodeJson(value, exact), exact);
    if (!(again == value))
        std::abort();
}

template <class T>
void roundTripAll(const std::vector<T>& values)
{
    for (const T& value : values)
        roundTrip(value);
}

void exercise(APIClient& client, ScriptedTransport& transport, std::uint8_t operation, std::string body)
{
    switch (operation % 14) {
    case 0:
        roundTrip(client.fetchInbox({.limit = 100}));
        break;
    case 1:
        roundTripAll(client.listSubscriptions());
        break;
    case 2:
        roundTripAll(client.listRecipients("session", "message", std::nullopt));
        break;
    case 3:
        roundTrip(client.fetchHistory("session", "channel", std::nullopt, 50));
        break;
    case 4:
        roundTrip(client.fetchUnseenReplies("session"));
        break;
    case 5:
        roundTrip(client.fetchThread("session", "message", "subscription"));
        break;
    case 6:
        roundTrip(client.fetchResponseStats("session", "message"));
        break;
    case 7:
        roundTrip(client.fetchMessageDetail("session", "message"));
        break;
    case 8:
        roundTrip(client.fetchDevicePairing("ABC123"));
        break;
    case 9:
        roundTripAll(client.listScheduledMessages("session", "channel"));
        break;
    case 10:
        roundTrip(client.fetchUnreadCounts());
        break;
    case 11:
        roundTripAll(client.listAnnouncements("sheet"));
        break;
    case 12: {
        const auto newline = body.find('\n');
        if (newline != std::string::npos) {
            transport.answer.headers = {{"Set-Cookie", body.substr(0, newline)}};
            transport.answer.body = body.substr(newline + 1);
        }
        const ConsoleLoginResult result = client.consoleLogin("a@b.c", "password");
        if (result.sessionToken.empty() || result.sessionToken.find_first_of("\r\n;,") != std::string::npos)
            std::abort();
        roundTrip(result.account);
        break;
    }
    default:
        client.deleteMessage("message");
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    static constexpr int statuses[] = {200, 201, 204, 400, 401, 404, 409, 410, 429, 500, 502};
    auto transport = std::make_shared<ScriptedTransport>();
    transport->answer.status = statuses[data[1] % std::size(statuses)];
    std::string body(reinterpret_cast<const char*>(data) + 2, size - 2);
    transport->answer.body = body;

    APIClient client(*BaseUrl::parse("https://api.example.com"), transport, [] { return std::optional<std::string>("t"); });
    client.setOnUnauthorized([](const std::optional<std::string>&) { return true; });
    try {
        exercise(client, *transport, data[0], std::move(body));
    } catch (const APIError& error) {
        if (error.status() >= 200 && error.status() <= 299 && error.code() != "no_session_cookie")
            std::abort(); // a success answer is never an APIError
    } catch (const DecodingError&) {
    }
    return 0;
}
