#pragma once

namespace pelimo {

// Whether this process may post notifications, as the settings screen shows it.
enum class NotifAuthStatus { authorized, denied, notDetermined, unsupported };

} // namespace pelimo
