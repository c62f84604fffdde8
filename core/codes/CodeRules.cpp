/*
 * Classifies, normalizes and parses the codes the user types or opens as links, and supplies the
 * texts of the link-subscription confirmation. Classifying and normalizing both trim first and
 * count grapheme clusters, so a multi-byte character counts once. Link parsing works on bytes
 * after percent-decoding.
 */
#include "core/codes/CodeRules.h"

#include "core/text/AsciiCase.h"
#include "core/text/Graphemes.h"
#include "core/text/HexDigits.h"
#include "core/text/Whitespace.h"

namespace pelimo {
namespace {

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isSchemeCharacter(char c)
{
    return isAsciiLetterOrDigit(c) || c == '+' || c == '-' || c == '.';
}

// The percent-decoded text; nothing for a '%' not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Two more bytes must follow the '%'. For a text "%4" of size 2, i + 2 equals the size and
        // the whole text is refused.
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigitValue(text[i + 1]);
        const int low = hexDigitValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Two hex digits make one byte: "%2F" gives 2 * 16 + 15 = 47, a '/'. The index then skips
        // the two digits.
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

} // namespace

std::optional<AddCodeRoute> AddCodeRoute::classify(std::string_view typed)
{
    const std::string_view trimmed = trimWhitespaceAndNewlines(typed);
    if (trimmed.empty())
        return std::nullopt;
    // Six graphemes go to pairing whatever they are, so "ab-12c" becomes "AB-12C" with its dash
    // kept.
    if (graphemeCount(trimmed) == SubscribeCode::shortLength)
        return pairing(uppercasedFull(trimmed));
    return subscribe(std::string(trimmed));
}

namespace SubscribeCode {

std::string keepLettersAndDigits(std::string_view text)
{
    const std::string upper = uppercasedFull(text);
    std::string out;
    // Only a one-byte grapheme is ASCII, so symbols and multi-byte clusters are dropped.
    // Upper-casing comes first, so 'ß' becomes "SS" and both letters stay.
    for (std::string_view character : graphemeClusters(upper))
        if (character.size() == 1 && isAsciiLetterOrDigit(character.front()))
            out.push_back(character.front());
    return out;
}

std::string normalize(std::string_view typed)
{
    const std::string_view trimmed = trimWhitespaceAndNewlines(typed);
    std::string cleaned = keepLettersAndDigits(trimmed);
    // Comparing bytes works because cleaned holds ASCII only. A text with no letters or digits,
    // such as "--", normalizes to the empty text.
    if (cleaned.size() <= shortLength) // ASCII only: one byte per character
        return cleaned;
    return std::string(trimmed);
}

} // namespace SubscribeCode

namespace SubscribeLink {

std::optional<std::string> parseLink(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    const std::string_view scheme = url.substr(0, colon);
    if (!((scheme.front() >= 'A' && scheme.front() <= 'Z') || (scheme.front() >= 'a' && scheme.front() <= 'z')))
        return std::nullopt;
    for (char c : scheme)
        if (!isSchemeCharacter(c))
            return std::nullopt;
    const std::string lowerScheme = asciiLowercased(scheme);
    if (lowerScheme != "https" && lowerScheme != "http")
        return std::nullopt;

    std::string_view rest = url.substr(colon + 1);
    rest = rest.substr(0, rest.find_first_of("?#"));
    if (rest.starts_with("//")) {
        const std::size_t pathStart = rest.find('/', 2);
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    const std::optional<std::string> path = percentDecoded(rest);
    // The prefix is checked after decoding, so "/%73/abc" also yields "abc".
    if (!path || !path->starts_with(pathPrefix))
        return std::nullopt;
    std::string code = path->substr(pathPrefix.size());
    if (code.empty() || code.size() > maxCodeLength)
        return std::nullopt;
    for (char c : code)
        if (!isAsciiLetterOrDigit(c) && c != '-' && c != '_')
            return std::nullopt;
    return code;
}

} // namespace SubscribeLink

namespace LinkSubscribeConfirm {

std::string title()
{
    return "이 채널을 구독하시겠습니까?";
}

std::string message(std::string_view code)
{
    std::string text = "링크가 코드 ";
    text.append(code);
    text.append("(으)로 이 기기를 구독하려고 합니다. 보낸 곳을 믿을 수 있을 때만 구독하십시오.");
    return text;
}

std::string confirmLabel()
{
    return "구독";
}

std::string cancelLabel()
{
    return "취소";
}

} // namespace LinkSubscribeConfirm

} // namespace pelimo
