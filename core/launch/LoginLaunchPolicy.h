#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// How a start of the application presents itself: a quiet start (the login launcher's) shows only the
// tray, unless a file is being opened.
namespace LoginLaunchPolicy {

inline constexpr std::string_view quietStartArgument = "--quiet-start";

// True when one whole argument equals "--quiet-start" exactly (case-sensitive, any position).
bool isQuietStart(const std::vector<std::string>& arguments);

bool shouldStartQuietly(bool quietArgument, bool pendingFileOpen);

// A backup file named on the command line (how the desktop hands the application a file it opens):
// the first argument after the program name that does not start with "-" and whose extension,
// lower-cased, is "pelimo". Other arguments are left alone.
std::optional<std::string> fileToOpen(const std::vector<std::string>& arguments);

// The start-up line of the launch log, with the flags written "true"/"false":
// "launch: helper=… pendingFile=… migrated=… → quiet=…".
std::string launchLogLine(bool quietArgument, bool pendingFile, bool migrated, bool quiet);

} // namespace LoginLaunchPolicy

} // namespace pelimo
