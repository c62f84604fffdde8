#pragma once

#include <chrono>

namespace pelimo {

// A point in time as the service and the local stores exchange it: UTC, millisecond precision.
using Timestamp = std::chrono::sys_time<std::chrono::milliseconds>;

} // namespace pelimo
