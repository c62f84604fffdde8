#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pelimo {

// Where core services write their few warning lines. The application hands in one that writes to
// its "com.pelimo.mac" logging categories; the default writes to standard error. A line never
// carries a token, a session or a password.
using LogSink = std::function<void(std::string_view line)>;

// Writes "<category>: <line>" to standard error.
LogSink stderrLogSink(std::string category);

} // namespace pelimo
