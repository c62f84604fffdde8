/*
 * Builds the session Cookie header and reads the session back from Set-Cookie answers.
 * extractSessionCookie splits each Set-Cookie value at its first ';' into name=value and
 * attributes. It accepts the first pel_session value whose Domain attributes all cover the request
 * host, as judged by domainMatches.
 */
#include "core/api/SessionCookie.h"

#include "core/text/AsciiCase.h"

#include <cctype>

namespace pelimo {

namespace {

std::string_view trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// RFC 6265 5.1.3: the host is the domain or ends with "." followed by it.
bool domainMatches(std::string_view host, std::string_view domainAttribute)
{
    // A leading dot is ignored, and an empty Domain matches any host. Example: for host
    // "api.example.org" and Domain ".Example.org", the name ends with "example.org" and the
    // character before it, at index 3, is '.', so it matches. "badexample.org" fails that check.
    std::string domain = asciiLowercased(trim(domainAttribute));
    if (!domain.empty() && domain.front() == '.')
        domain.erase(0, 1);
    const std::string name = asciiLowercased(host);
    if (domain.empty() || name == domain)
        return true;
    return name.size() > domain.size() && name.ends_with(domain)
        && name[name.size() - domain.size() - 1] == '.';
}

} // namespace

bool isSafeCookieValue(std::string_view value)
{
    return value.find_first_of("\r\n;,") == std::string_view::npos;
}

std::string sessionCookieHeader(std::string_view session)
{
    // Checked before joining, so the value cannot end the cookie or start another header.
    if (!isSafeCookieValue(session))
        throw InvalidCookieError("console session holds characters a cookie cannot carry");
    return std::string(sessionCookieName) + "=" + std::string(session);
}

std::optional<std::string> extractSessionCookie(const HttpResponse& response, std::string_view requestHost)
{
    for (const std::string& header : response.headers_named("Set-Cookie")) {
        std::string_view rest(header);
        const auto firstSemicolon = rest.find(';');
        const std::string_view pair = rest.substr(0, firstSemicolon);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        // The name is compared exactly, after trimming spaces.
        if (trim(pair.substr(0, equals)) != sessionCookieName)
            continue;
        const std::string_view value = trim(pair.substr(equals + 1));

        bool domainOk = true;
        if (firstSemicolon != std::string_view::npos) {
            std::string_view attributes = rest.substr(firstSemicolon + 1);
            while (!attributes.empty()) {
                const auto end = attributes.find(';');
                const std::string_view attribute = trim(attributes.substr(0, end));
                const auto attributeEquals = attribute.find('=');
                // A Domain attribute without '=' is passed over, and the attribute name is
                // compared ignoring case.
                if (asciiLowercased(trim(attribute.substr(0, attributeEquals))) == "domain"
                    && attributeEquals != std::string_view::npos
                    && !domainMatches(requestHost, attribute.substr(attributeEquals + 1))) {
                    domainOk = false;
                }
                if (end == std::string_view::npos)
                    break;
                attributes.remove_prefix(end + 1);
            }
        }
        // An empty value is passed over and the next Set-Cookie header is tried.
        if (domainOk && !value.empty() && isSafeCookieValue(value))
            return std::string(value);
    }
    return std::nullopt;
}

} // namespace pelimo
