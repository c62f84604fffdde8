/*
 * Finds the computer's display name. It parses PRETTY_HOSTNAME out of machine-info text with a
 * small shell-style unquoter, and falls back to gethostname when the file is missing or gives no
 * usable name.
 */
#include "core/device/HostName.h"

#include "core/text/Whitespace.h"

#include <fstream>
#include <iterator>
#include <unistd.h>

namespace pelimo {

namespace {

bool isBlank(std::string_view text)
{
    // Only spaces, tabs and line breaks count; an empty string is blank.
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// The value of one assignment as a shell would read it: quotes removed, escapes resolved.
std::string unquote(std::string_view value)
{
    std::string result;
    char quote = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // Inside single quotes everything, backslashes included, is literal until the closing
        // quote: 'a\b' gives a\b.
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                result += c;
        } else if (c == '\\' && i + 1 < value.size()) {
            // A backslash keeps the next character, unquoted or inside double quotes; a trailing
            // backslash fails the bounds test and is kept as is. "Pel\"s" gives Pel"s.
            result += value[++i];
        } else if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                result += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

std::optional<std::string> prettyHostNameFromMachineInfo(std::string_view content)
{
    static constexpr std::string_view key = "PRETTY_HOSTNAME=";
    std::optional<std::string> found;
    while (!content.empty()) {
        const auto end = content.find('\n');
        // Trimming lets an indented assignment match; a comment line starts with # and never
        // matches the key.
        const std::string_view line = trimAsciiCharacters(content.substr(0, end), " \t\r");
        // A last line without a newline consumes the rest of the text.
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (line.starts_with(key))
            found = unquote(line.substr(key.size())); // a later assignment wins, as in a shell
    }
    if (!found || isBlank(*found))
        return std::nullopt;
    return found;
}

std::optional<std::string> hostDisplayName(const std::filesystem::path& machineInfo)
{
    std::ifstream file(machineInfo, std::ios::binary);
    if (file) {
        const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (auto pretty = prettyHostNameFromMachineInfo(content))
            return pretty;
    }
    char name[256] = {};
    // One byte is held back in the zeroed buffer, so the name stays terminated even if gethostname
    // truncates it.
    if (gethostname(name, sizeof name - 1) != 0 || isBlank(name))
        return std::nullopt;
    return std::string(name);
}

} // namespace pelimo
