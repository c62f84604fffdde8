#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// The per-user single-instance socket: the running application listens on it, and "the application
// is running for this user" means a connection to it succeeds. It lives in the user's runtime folder
// ($XDG_RUNTIME_DIR, owner-only), so no other user can take its name or connect to it.
inline constexpr std::string_view instanceSocketFileName = "com.pelimo.mac.instance";

inline std::string instanceSocketPath(std::string_view runtimeDirectory)
{
    std::string path(runtimeDirectory);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += instanceSocketFileName;
    return path;
}

} // namespace pelimo
