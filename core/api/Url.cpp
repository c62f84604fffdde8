/*
 * Builds and checks request URLs. It provides percent-encoding and query strings, ApiPath for
 * paths made of checked fixed parts and encoded identifiers, and BaseUrl, which parses a service
 * address through libcurl's URL API and joins paths onto it. The host tests decide which addresses
 * count as this computer or as public, after comparableHost normalises them.
 */
#include "core/api/Url.h"

#include "core/text/AsciiCase.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pelimo {

namespace {

bool isUnreserved(unsigned char c)
{
    // Spelled out rather than std::isalnum, which in some locales also accepts bytes above 0x7F.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// A fixed part must start with '/' and hold only unreserved characters and slashes, so it needs no
// encoding; anything else is a programming error, hence logic_error.
void checkFixed(std::string_view fixed)
{
    const bool ok = std::all_of(fixed.begin(), fixed.end(), [](char c) {
        return isUnreserved(static_cast<unsigned char>(c)) || c == '/';
    });
    if (!ok || fixed.empty() || fixed.front() != '/')
        throw std::logic_error("request path constant must be plain path text");
}

struct CurlUrlDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using CurlUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

std::optional<std::string> urlPart(CURLU* handle, CURLUPart part)
{
    char* value = nullptr;
    // The string from curl_url_get is allocated by curl, so it is copied and then freed. A missing
    // part, such as a port the URL does not give, comes back as nothing.
    if (curl_url_get(handle, part, &value, 0) != CURLUE_OK || value == nullptr)
        return std::nullopt;
    std::string result(value);
    curl_free(value);
    return result;
}

// A host as it is compared: in lower case, without an IPv6 address's brackets or the root's
// trailing dot.
std::string comparableHost(std::string_view host)
{
    std::string name = asciiLowercased(host);
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    if (!name.empty() && name.back() == '.')
        name.pop_back();
    return name;
}

} // namespace

std::string percentEncode(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            result += ch;
        } else {
            result += '%';
            // Example: a space, byte 0x20, gives digits[2] and digits[0], so "%20"; byte 0xC3
            // gives "%C3". Everything except unreserved characters is encoded, '/' included.
            result += digits[c >> 4];
            result += digits[c & 0x0F];
        }
    }
    return result;
}

std::string encodeQuery(const std::vector<QueryItem>& items)
{
    std::string result;
    for (const QueryItem& item : items) {
        if (!result.empty())
            result += '&';
        result += percentEncode(item.name);
        // An item without a value is written as a bare name: items a=1 and b with no value give
        // "a=1&b".
        if (item.value) {
            result += '=';
            result += percentEncode(*item.value);
        }
    }
    return result;
}

ApiPath::ApiPath(std::string_view fixed)
{
    checkFixed(fixed);
    text_ = fixed;
}

ApiPath& ApiPath::segment(std::string_view value)
{
    // Empty, "." and ".." would change the path's shape. Percent-encoding turns '/' into %2F, so
    // "a/b" stays the single segment "a%2Fb".
    if (value.empty() || value == "." || value == "..")
        throw InvalidAddressError("identifier cannot be used in a request path");
    // A '/' is added only when the text does not already end in one, so "/v1/" plus "x" gives
    // "/v1/x", not "/v1//x".
    if (text_.back() != '/')
        text_ += '/';
    text_ += percentEncode(value);
    return *this;
}

ApiPath& ApiPath::then(std::string_view fixed)
{
    checkFixed(fixed);
    if (text_.back() == '/')
        text_.append(fixed.substr(1));
    else
        text_.append(fixed);
    return *this;
}

std::optional<BaseUrl> BaseUrl::parse(std::string_view text)
{
    CurlUrl handle(curl_url());
    if (!handle)
        return std::nullopt;
    const std::string copy(text);
    // CURLU_NON_SUPPORT_SCHEME lets schemes that libcurl cannot speak parse too; the scheme checks
    // come later, in isAllowedUrl and isWebUrl.
    if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    auto scheme = urlPart(handle.get(), CURLUPART_SCHEME);
    auto host = urlPart(handle.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    BaseUrl url;
    url.text_ = copy;
    url.scheme_ = asciiLowercased(*scheme);
    url.host_ = *host;
    url.origin_ = url.scheme_ + "://" + *host;
    if (auto port = urlPart(handle.get(), CURLUPART_PORT))
        url.origin_ += ":" + *port;
    url.path_ = urlPart(handle.get(), CURLUPART_PATH).value_or("");
    while (!url.path_.empty() && url.path_.back() == '/')
        url.path_.pop_back();
    return url;
}

std::string BaseUrl::join(const ApiPath& path, const std::vector<QueryItem>& query) const
{
    std::string result = origin_ + path_ + path.text();
    if (!query.empty())
        result += "?" + encodeQuery(query);
    return result;
}

bool isLoopbackHost(std::string_view host)
{
    const std::string name = comparableHost(host);
    if (name == "localhost" || name == "::1" || name == "0:0:0:0:0:0:0:1")
        return true;

    // Dotted IPv4 with four decimal parts, the first 127.
    std::array<int, 4> parts{};
    std::size_t index = 0;
    const char* p = name.data();
    const char* end = name.data() + name.size();
    while (index < parts.size()) {
        int value = -1;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc() || next == p || value < 0 || value > 255 || next - p > 3)
            return false;
        parts[index++] = value;
        p = next;
        if (index < parts.size()) {
            if (p == end || *p != '.')
                return false;
            ++p;
        }
    }
    return p == end && parts[0] == 127;
}

bool isPublicIPv4(std::uint32_t address)
{
    const auto in = [address](std::uint32_t network, int bits) {
        // bits 0 is special-cased because shifting a 32-bit value by 32 is undefined. Example:
        // bits 8 gives mask 0xFF000000, so 0x0A010203 masks to 0x0A000000 and matches the second
        // pair.
        const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
        return (address & mask) == network;
    };
    // An address inside any of the listed network and prefix-length pairs is not public; every
    // other address is.
    return !(in(0x00000000, 8) || in(0x0A000000, 8) || in(0x64400000, 10) || in(0x7F000000, 8)
             || in(0xA9FE0000, 16) || in(0xAC100000, 12) || in(0xC0000000, 24) || in(0xC0A80000, 16)
             || in(0xC6120000, 15) || in(0xE0000000, 3));
}

bool isPublicIPv6(const std::array<std::uint8_t, 16>& a)
{
    const bool zeroPrefix = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; });
    if (zeroPrefix && a[10] == 0xFF && a[11] == 0xFF) // ::ffff:a.b.c.d
        return isPublicIPv4(std::uint32_t(a[12]) << 24 | std::uint32_t(a[13]) << 16 | std::uint32_t(a[14]) << 8 | a[15]);
    if (zeroPrefix && a[10] == 0 && a[11] == 0) // ::, ::1 and the old IPv4-compatible forms
        return false;
    if ((a[0] & 0xFE) == 0xFC) // unique local fc00::/7
        return false;
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80) // link-local fe80::/10
        return false;
    if (a[0] == 0xFF) // multicast
        return false;
    return true;
}

bool isPublicHostName(std::string_view host)
{
    const std::string name = comparableHost(host);
    if (name.empty() || name == "localhost" || name.ends_with(".localhost"))
        return false;
    in_addr v4{};
    // A literal address is decided by the address tests; only names that parse as neither kind go
    // on to the label checks.
    if (::inet_pton(AF_INET, name.c_str(), &v4) == 1)
        return isPublicIPv4(ntohl(v4.s_addr));
    in6_addr v6{};
    if (::inet_pton(AF_INET6, name.c_str(), &v6) == 1) {
        std::array<std::uint8_t, 16> bytes{};
        std::memcpy(bytes.data(), &v6, bytes.size());
        return isPublicIPv6(bytes);
    }
    // A name of one label reaches the local network through search domains; so would a number
    // the resolver reads as an address ("2130706433", "0x7f.1").
    if (name.find('.') == std::string::npos)
        return false;
    // A name made only of digits, dots, 'x' and the letters a to f, starting with a digit, counts
    // as numeric and is refused. So "9a.b" is refused and "example.org" is not.
    const bool numeric = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'x' || (c >= 'a' && c <= 'f');
    }) && name.find_first_of("0123456789") == 0;
    return !numeric;
}

bool isAllowedUrl(std::string_view url)
{
    const auto parsed = BaseUrl::parse(url);
    if (!parsed)
        return false;
    if (parsed->scheme() == "https")
        return true;
    return parsed->scheme() == "http" && isLoopbackHost(parsed->host());
}

bool isWebUrl(std::string_view url)
{
    const auto parsed = BaseUrl::parse(url);
    return parsed && (parsed->scheme() == "https" || parsed->scheme() == "http");
}

} // namespace pelimo
