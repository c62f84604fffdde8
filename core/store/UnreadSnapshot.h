#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pelimo {

// Unread counts of the local inbox. Unread means not read and not deleted on this device; a
// channel without unread messages has no entry.
struct UnreadSnapshot {
    std::map<std::string, std::int64_t> perApp;
    std::int64_t total = 0;

    bool operator==(const UnreadSnapshot&) const = default;
};

} // namespace pelimo
