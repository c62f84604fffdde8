#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The name this computer shows to people, sent to the service as the device's display name:
// PRETTY_HOSTNAME of the machine-info file when it is set and not blank, else the host name.
// Nothing when neither gives a name.
std::optional<std::string> hostDisplayName(const std::filesystem::path& machineInfo = "/etc/machine-info");

// PRETTY_HOSTNAME of a machine-info file's text (an environment-style file: KEY=value lines,
// values optionally in single or double quotes, backslash escapes inside double quotes and
// unquoted values, "#" comment lines). Nothing when the key is missing or its value is blank.
std::optional<std::string> prettyHostNameFromMachineInfo(std::string_view content);

} // namespace pelimo
