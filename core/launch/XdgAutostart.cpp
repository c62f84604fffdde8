/*
 * Reads and writes XDG autostart desktop entries. Exec values are built by quoting each argument
 * and doubling "%", then applying string escapes, and they are parsed back in the reverse order.
 * mainGroup yields the keys that status checks read. XdgAutostartItem derives its status from
 * every file name's entry, writes its entry text through an atomic file replace, and removes every
 * name when unregistered. Failures surface as LoginItemError carrying a message for the user.
 */
#include "core/launch/XdgAutostart.h"

#include "core/files/WholeFile.h"
#include "core/text/Whitespace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelimo {

namespace DesktopEntry {

namespace {

// Any of these characters in an argument forces double quotes around it in the Exec line.
constexpr std::string_view reservedExecCharacters = " \t\n\"'\\><~|&;$*?#()`";

// Blanks around a desktop entry's lines, keys and values.
std::string_view trimmed(std::string_view text)
{
    return trimAsciiCharacters(text, " \t\r");
}

// Undoes string escapes, so "\s" becomes a space. A lone trailing backslash gives none. Other
// escapes such as \" are kept as two characters for parseExecValue's quoting stage.
std::optional<std::string> unescapeString(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\') {
            out += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case '\\': out += '\\'; break;
        default:
            // Not a string escape: leave it for the Exec quoting rules (\" inside quotes, …).
            out += '\\';
            out += value[i];
        }
    }
    return out;
}

} // namespace

std::string quoteExecArgument(std::string_view argument)
{
    // Doubles every "%" so that "50%" becomes "50%%" and is not read as a field code.
    std::string percentEscaped;
    for (char c : argument) {
        percentEscaped += c;
        if (c == '%')
            percentEscaped += '%';
    }
    // Quoting is decided on the original argument, and "%" alone does not force quotes. For
    // example, "/my app" becomes "\"/my app\"".
    const bool needsQuotes = argument.empty() || argument.find_first_of(reservedExecCharacters) != std::string_view::npos;
    if (!needsQuotes)
        return percentEscaped;
    std::string quoted = "\"";
    for (char c : percentEscaped) {
        // Inside quotes these four characters get a backslash. parseExecValue drops any backslash
        // inside quotes and keeps the character after it.
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string escapeString(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string execValue(const std::vector<std::string>& command)
{
    std::string line;
    for (const auto& argument : command) {
        if (!line.empty())
            line += ' ';
        line += quoteExecArgument(argument);
    }
    // String escapes apply to the whole joined line. An argument "a\b" is quoted as "a\\b", then
    // escapeString doubles both backslashes, so the file holds four.
    return escapeString(line);
}

std::optional<std::vector<std::string>> parseExecValue(std::string_view value)
{
    const auto unescaped = unescapeString(value);
    if (!unescaped)
        return std::nullopt;
    std::vector<std::string> command;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    const std::string& text = *unescaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes a backslash takes the next character literally. A backslash as the very
        // last character makes the value invalid.
        if (quoted) {
            if (c == '\\') {
                if (i + 1 == text.size())
                    return std::nullopt;
                current += text[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inArgument)
                command.push_back(std::exchange(current, {}));
            inArgument = false;
        } else if (c == '"') {
            quoted = true;
            inArgument = true;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        command.push_back(std::move(current));
    // "%%" collapses to "%" only after splitting, so a quoted "50%%" becomes "50%". Other field
    // codes such as "%U" stay as written.
    for (auto& argument : command) {
        std::string plain;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            plain += argument[i];
            if (argument[i] == '%' && i + 1 < argument.size() && argument[i + 1] == '%')
                ++i;
        }
        argument = std::move(plain);
    }
    return command;
}

std::vector<std::pair<std::string, std::string>> mainGroup(std::string_view fileText)
{
    std::vector<std::pair<std::string, std::string>> pairs;
    bool inMain = false;
    std::istringstream lines{std::string(fileText)};
    std::string line;
    while (std::getline(lines, line)) {
        const auto text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Groups before "[Desktop Entry]" are skipped. The first header after it ends the
            // scan, so keys of later groups never appear.
            if (inMain)
                break; // only the first group counts
            inMain = text == "[Desktop Entry]";
            continue;
        }
        if (!inMain)
            continue;
        const auto equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        // A value with a bad escape is kept as an empty string rather than dropping the key.
        // Duplicate keys all appear, in file order.
        auto value = unescapeString(trimmed(text.substr(equals + 1)));
        pairs.emplace_back(std::string(trimmed(text.substr(0, equals))), value.value_or(std::string()));
    }
    return pairs;
}

} // namespace DesktopEntry

std::filesystem::path userAutostartDirectory()
{
    // Only absolute values count, so a relative XDG_CONFIG_HOME or HOME is ignored. If neither
    // HOME nor the password entry gives a directory, the result is the relative path
    // ".config/autostart".
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::filesystem::path(config) / "autostart";
    std::filesystem::path home;
    if (const char* h = std::getenv("HOME"); h && h[0] == '/')
        home = h;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    return home / ".config" / "autostart";
}

namespace {

bool isUsableInEntry(std::string_view text)
{
    // A desktop file is UTF-8 without control characters (newline and tab are escaped).
    std::size_t continuation = 0;
    for (unsigned char c : text) {
        if (continuation > 0) {
            if ((c & 0xC0) != 0x80)
                return false;
            --continuation;
            continue;
        }
        if (c < 0x20 && c != '\n' && c != '\t')
            return false;
        if (c == 0x7F)
            return false;
        // Lead bytes 0xC0, 0xC1 and those above 0xF4 are rejected, and so is a continuation byte
        // with no lead. "é" encoded as C3 A9 passes with one continuation byte.
        if (c >= 0x80) {
            if ((c & 0xE0) == 0xC0 && c >= 0xC2)
                continuation = 1;
            else if ((c & 0xF0) == 0xE0)
                continuation = 2;
            else if ((c & 0xF8) == 0xF0 && c <= 0xF4)
                continuation = 3;
            else
                return false;
        }
    }
    // A text that ends in the middle of a sequence is rejected.
    return continuation == 0;
}

enum class EntryState { absent, runs, switchedOff };

EntryState entryState(const std::filesystem::path& path)
{
    std::error_code ec;
    // A missing path, a directory, or an error from the check all count as absent.
    if (!std::filesystem::is_regular_file(path, ec))
        return EntryState::absent;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // Either switch-off key marks the entry switched off, whatever the key order. A file with
    // neither key counts as runs.
    for (const auto& [key, value] : DesktopEntry::mainGroup(text.str())) {
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return EntryState::switchedOff;
    }
    return EntryState::runs;
}

std::string systemReason(int error)
{
    return std::generic_category().message(error);
}

void writeAtomically(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    // The folder may not exist yet on a fresh account. create_directories also succeeds when it
    // already exists.
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec)
        throw LoginItemError("자동 시작 폴더를 만들지 못했습니다: " + ec.message());

    // A returned failure carries an error number, which becomes the message's reason through the
    // generic error category.
    if (const auto failure = WholeFile::replace(path, text, 0644))
        throw LoginItemError("자동 시작 항목을 저장하지 못했습니다: " + systemReason(failure->error));
}

} // namespace

XdgAutostartItem::XdgAutostartItem(std::filesystem::path directory, std::vector<std::string> fileNames,
                                   std::optional<std::filesystem::path> program, Entry entry)
    : directory_(std::move(directory))
    , fileNames_(std::move(fileNames))
    , program_(std::move(program))
    , entry_(std::move(entry))
{
    // primaryPath reads the first name, so an empty list is refused here.
    if (fileNames_.empty())
        throw std::invalid_argument("an autostart item needs a file name");
}

LoginItemStatus XdgAutostartItem::status() const
{
    bool exists = false;
    for (const auto& name : fileNames_) {
        const auto state = entryState(directory_ / name);
        // Any name that runs makes the item enabled at once. Only when no name runs does a
        // switched-off entry give requiresApproval.
        if (state == EntryState::runs)
            return LoginItemStatus::enabled;
        exists = exists || state == EntryState::switchedOff;
    }
    if (exists)
        return LoginItemStatus::requiresApproval;
    // With no entry present, a missing program path reports notFound.
    return program_ ? LoginItemStatus::notRegistered : LoginItemStatus::notFound;
}

std::string XdgAutostartItem::entryText() const
{
    const std::string program = program_ ? program_->string() : std::string();
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n";
    text += "Name=" + DesktopEntry::escapeString(entry_.name) + "\n";
    if (!entry_.comment.empty())
        text += "Comment=" + DesktopEntry::escapeString(entry_.comment) + "\n";
    // The program is the only Exec argument. Without one it is an empty string, which
    // quoteExecArgument writes as "\"\"". registerItem refuses that case before writing.
    text += "Exec=" + DesktopEntry::execValue({program}) + "\n";
    text += "Terminal=false\n"
            "NoDisplay=true\n"
            "X-GNOME-Autostart-enabled=true\n";
    if (!entry_.identifier.empty())
        text += "X-Pelimo-Identifier=" + DesktopEntry::escapeString(entry_.identifier) + "\n";
    return text;
}

void XdgAutostartItem::registerItem()
{
    if (!program_)
        throw LoginItemError("자동 시작 도우미 프로그램(pelimo-launcher)을 찾을 수 없습니다.");
    // A relative path, or one with control characters or invalid UTF-8, is refused before anything
    // is written.
    if (!program_->is_absolute() || !isUsableInEntry(program_->string()))
        throw LoginItemError("자동 시작 도우미 프로그램의 경로를 자동 시작 항목에 쓸 수 없습니다.");
    // Only the first file name is written; entries under older names are left for unregisterItem.
    writeAtomically(primaryPath(), entryText());
}

void XdgAutostartItem::unregisterItem()
{
    for (const auto& name : fileNames_) {
        std::error_code ec;
        // remove reports no error for a missing file, so names never written pass quietly. The
        // first failing removal throws and leaves any later names in place.
        std::filesystem::remove(directory_ / name, ec);
        if (ec)
            throw LoginItemError("자동 시작 항목을 지우지 못했습니다: " + ec.message());
    }
}

} // namespace pelimo
