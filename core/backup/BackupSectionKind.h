#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// The sections a backup file can carry. The declaration order is the order of every list of
// sections on screen.
enum class BackupSectionKind { ddays, todos, subscriptions };

namespace BackupSectionKinds {

inline constexpr std::array<BackupSectionKind, 3> allCases = {
    BackupSectionKind::ddays, BackupSectionKind::todos, BackupSectionKind::subscriptions};

// The section's key inside the file's "sections" object; also its identity in lists.
std::string_view rawValue(BackupSectionKind kind);
// Exact, case-sensitive match of a section key; nothing for any other string.
std::optional<BackupSectionKind> fromRawValue(std::string_view raw);
// The Korean name of the section on screen.
std::string_view title(BackupSectionKind kind);
// The sections that a backup written on that platform carries: only "macos" backups carry to-dos.
std::vector<BackupSectionKind> listSupported(std::string_view platform);

} // namespace BackupSectionKinds
} // namespace pelimo
