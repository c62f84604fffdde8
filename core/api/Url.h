#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// A query item: a name with an optional value. Without a value it is written as the bare name;
// with an empty value as "name=".
struct QueryItem {
    std::string name;
    std::optional<std::string> value;
};

// An address that cannot be formed safely: a base address that does not parse, or an identifier
// that would change the shape of a path ("", ".", "..").
class InvalidAddressError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Percent-encodes every byte except the RFC 3986 unreserved characters (A-Z a-z 0-9 - . _ ~), so
// the result is safe as one path segment and as a query name or value.
std::string percentEncode(std::string_view text);

// "name=value&name2" with every name and value percent-encoded; empty for no items.
std::string encodeQuery(const std::vector<QueryItem>& items);

// A request path below the base address, always beginning with "/v1/". Fixed text comes from the
// client's own constants; every identifier goes in through segment(), which encodes it as exactly
// one segment, so an id holding "/", "?", "#" or "%" can never reach another endpoint.
class ApiPath {
public:
    // Fixed text such as "/v1/inbox/unread-counts"; only unreserved characters and "/".
    explicit ApiPath(std::string_view fixed);

    // Appends "/" and the value as one encoded segment. Throws InvalidAddressError for "", "."
    // and "..", which would name another resource.
    ApiPath& segment(std::string_view value);
    // Appends more fixed text, such as "/reply".
    ApiPath& then(std::string_view fixed);

    // The encoded path text.
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// The service's base address: scheme, host, optional port and optional path, never a query.
class BaseUrl {
public:
    // Parses an absolute URL with a scheme; nothing for text without one or that does not parse.
    static std::optional<BaseUrl> parse(std::string_view text);

    // The address as it was given.
    const std::string& text() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    // "scheme://host[:port]", as given.
    const std::string& origin() const { return origin_; }

    // The base address's path followed by the request path, then "?" and the query when there is
    // one. A trailing "/" of the base path is dropped so the two never meet as "//".
    std::string join(const ApiPath& path, const std::vector<QueryItem>& query = {}) const;

private:
    std::string text_;
    std::string scheme_;
    std::string host_;   // IPv6 literals keep their brackets
    std::string origin_; // scheme://host[:port]
    std::string path_;   // without a trailing "/"
};

// 127.0.0.0/8, ::1 and "localhost" (any letter case, with or without brackets or a final dot).
bool isLoopbackHost(std::string_view host);

// Whether an address (IPv4 in host byte order; IPv6 as its 16 bytes) belongs to the public
// internet rather than this computer or a local network.
bool isPublicIPv4(std::uint32_t address);
bool isPublicIPv6(const std::array<std::uint8_t, 16>& address);

// Whether a host name or address literal may stand for a machine on the public internet: not
// "localhost" or a name below it, not a single-label (local network) name, and not a literal of a
// loopback, private, link-local, shared, multicast or unspecified address. Names are not resolved
// here; the transport checks the address it connects to as well.
bool isPublicHostName(std::string_view host);

// Whether a request may go to this address: https anywhere, plain http only to a loopback host,
// nothing else. An address that does not parse is not allowed.
bool isAllowedUrl(std::string_view url);

// Whether an address parses as http or https (any letter case), wherever it points.
bool isWebUrl(std::string_view url);

} // namespace pelimo
