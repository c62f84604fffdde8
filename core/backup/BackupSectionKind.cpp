/*
 * Maps each backup section to its file key and its on-screen Korean title, and lists which
 * sections a platform's backups carry. fromRawValue reverses rawValue by searching allCases.
 */
#include "core/backup/BackupSectionKind.h"

namespace pelimo::BackupSectionKinds {

std::string_view rawValue(BackupSectionKind kind)
{
    switch (kind) {
    case BackupSectionKind::ddays: return "ddays";
    case BackupSectionKind::todos: return "todos";
    case BackupSectionKind::subscriptions: return "subscriptions";
    }
    return {};
}

std::optional<BackupSectionKind> fromRawValue(std::string_view raw)
{
    // A linear search over the three kinds, comparing with rawValue.
    for (auto kind : allCases)
        if (rawValue(kind) == raw)
            return kind;
    return std::nullopt;
}

std::string_view title(BackupSectionKind kind)
{
    switch (kind) {
    case BackupSectionKind::ddays: return "디데이";
    case BackupSectionKind::todos: return "할 일";
    case BackupSectionKind::subscriptions: return "구독 채널";
    }
    return {};
}

std::vector<BackupSectionKind> listSupported(std::string_view platform)
{
    // Only the exact string "macos" gets all three kinds. Any other string, the empty one
    // included, gets D-Days and subscriptions in screen order.
    if (platform == "macos")
        return {allCases.begin(), allCases.end()};
    return {BackupSectionKind::ddays, BackupSectionKind::subscriptions};
}

} // namespace pelimo::BackupSectionKinds
