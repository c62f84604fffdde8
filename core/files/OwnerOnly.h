#pragma once

#include <cstddef>
#include <filesystem>

// The application's own folders (settings, data, cache) are for its user alone: new files and
// folders are made owner-only by the process's file mode creation mask, and what an earlier
// version or another program left there with wider permissions is narrowed once at start.
namespace pelimo::OwnerOnly {

// Takes the group's and others' permission bits off `folder` and off every file and folder below
// it that this user owns (0644 becomes 0600, 0755 0700). Symbolic links are neither changed nor
// followed; what cannot be read or changed is passed over. Returns how many entries it changed.
std::size_t restrict(const std::filesystem::path& folder);

} // namespace pelimo::OwnerOnly
