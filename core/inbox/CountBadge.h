#pragma once

#include <cstdint>
#include <string>

namespace pelimo::CountBadge {

// The text of a count capsule: the number as it is below 100, "99+" from 100 on. Screens decide
// whether a count is shown at all (the sidebar and the menu bar show counts of 1 or more).
std::string text(std::int64_t count);

// Whether a sidebar or menu-bar count gets a badge.
inline bool isShown(std::int64_t count) { return count >= 1; }

} // namespace pelimo::CountBadge
