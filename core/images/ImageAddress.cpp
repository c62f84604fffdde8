/*
 * Decides which image addresses may be loaded and decodes inline data addresses with a local
 * Base64 decoder, whose lookup table is built once at compile time.
 */
#include "core/images/ImageAddress.h"

#include "core/api/Url.h"
#include "core/text/AsciiCase.h"

#include <array>
#include <cstdint>

namespace pelimo {

namespace {

constexpr std::string_view dataScheme = "data:";

// The decoding table of the standard Base64 alphabet; -1 for every other byte.
constexpr std::array<signed char, 256> base64Table = [] {
    std::array<signed char, 256> table{};
    table.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    return table;
}();

std::optional<std::string> decodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    // Only trailing = signs count as padding, one or two. A = anywhere else fails the table
    // lookup, and so does a third trailing one.
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;

    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            // A padding sign adds six zero bits, so the group still fills 24 bits and the real
            // bytes stay in their places.
            if (last && c == '=' && i >= 4 - padding) {
                group <<= 6;
                continue;
            }
            const int value = base64Table[static_cast<unsigned char>(c)];
            if (value < 0)
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        bytes += static_cast<char>((group >> 16) & 0xFF);
        // One = drops the last byte of the final group and two drop the last two, so a final group
        // with one = gives two bytes.
        if (!last || padding < 2)
            bytes += static_cast<char>((group >> 8) & 0xFF);
        if (!last || padding < 1)
            bytes += static_cast<char>(group & 0xFF);
    }
    return bytes;
}

// "user:password@" before the host would make the HTTP layer send credentials of its own.
bool hasUserInfo(std::string_view address)
{
    const auto start = address.find("://");
    if (start == std::string_view::npos)
        return false;
    const std::string_view rest = address.substr(start + 3);
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    return authority.find('@') != std::string_view::npos;
}

} // namespace

bool isDataAddress(std::string_view address)
{
    return startsWithIgnoringAsciiCase(address, dataScheme);
}

bool isAllowedImageAddress(std::string_view address)
{
    if (isDataAddress(address))
        return true;
    return isWebUrl(address) && !hasUserInfo(address);
}

std::optional<std::string> decodeDataAddress(std::string_view address)
{
    if (!isDataAddress(address))
        return std::nullopt;
    const auto comma = address.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const std::string_view payload = address.substr(comma + 1);
    // An upper bound taken from the text length and checked before decoding, so an oversized
    // payload is never decoded: 8 characters give at most 6 bytes.
    if (payload.size() / 4 * 3 > maxImageBytes)
        return std::nullopt;
    return decodeBase64(payload);
}

} // namespace pelimo
