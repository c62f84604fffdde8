/*
 * Reads the command line of a start: whether the quiet-start flag is present, which backup file to
 * open, and whether to start quietly. It then formats the log line recording those decisions.
 */
#include "core/launch/LoginLaunchPolicy.h"

#include "core/text/AsciiCase.h"

#include <algorithm>
#include <cctype>

namespace pelimo::LoginLaunchPolicy {

namespace {

const char* flag(bool value)
{
    return value ? "true" : "false";
}

bool hasBackupExtension(std::string_view path)
{
    constexpr std::string_view extension = ".pelimo";
    const auto slash = path.find_last_of('/');
    const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Only the part after the last '/' is checked. A name of ".pelimo" or shorter cannot carry the
    // extension, while "a.PELIMO" passes because the suffix compare ignores ASCII case.
    if (name.size() <= extension.size())
        return false; // ".pelimo" alone is a hidden file's name, not an extension
    return equalsIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension);
}

} // namespace

bool isQuietStart(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), quietStartArgument) != arguments.end();
}

// A pending file open wins: a quiet argument together with a file gives false, so the window opens
// for the file.
bool shouldStartQuietly(bool quietArgument, bool pendingFileOpen)
{
    return quietArgument && !pendingFileOpen;
}

std::optional<std::string> fileToOpen(const std::vector<std::string>& arguments)
{
    // Starts at 1 to skip the program name. Empty arguments and those beginning with "-" are
    // skipped, so "app --quiet-start /tmp/x.pelimo" yields "/tmp/x.pelimo".
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const auto& argument = arguments[i];
        if (argument.empty() || argument.front() == '-')
            continue;
        if (hasBackupExtension(argument))
            return argument;
    }
    return std::nullopt;
}

std::string launchLogLine(bool quietArgument, bool pendingFile, bool migrated, bool quiet)
{
    return std::string("launch: helper=") + flag(quietArgument) + " pendingFile=" + flag(pendingFile)
        + " migrated=" + flag(migrated) + " → quiet=" + flag(quiet);
}

} // namespace pelimo::LoginLaunchPolicy
