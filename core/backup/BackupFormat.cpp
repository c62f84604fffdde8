/*
 * Builds backup documents for writing and counts their sections. create stamps the format
 * identifier and version, and Sections::create starts every dropped counter at zero. countSection
 * tells a section that is missing from the file apart from one that is present but empty.
 */
#include "core/backup/BackupFormat.h"

namespace pelimo {

BackupFile::Sections BackupFile::Sections::create(std::optional<std::vector<BackupDDay>> ddays,
                                                  std::optional<std::vector<BackupTodo>> todos,
                                                  std::optional<std::vector<BackupSubscription>> subscriptions)
{
    Sections s;
    s.ddays = std::move(ddays);
    s.todos = std::move(todos);
    s.subscriptions = std::move(subscriptions);
    return s;
}

BackupFile BackupFile::create(Timestamp exportedAt, Source source, Sections sections)
{
    BackupFile file;
    // The identifier and version always come from BackupFormat, never from the caller.
    file.format = std::string(BackupFormat::identifier);
    file.version = BackupFormat::version;
    file.exportedAt = exportedAt;
    file.source = std::move(source);
    file.sections = std::move(sections);
    return file;
}

std::optional<std::int64_t> BackupFile::countSection(BackupSectionKind kind) const
{
    auto count = [](const auto& list) -> std::optional<std::int64_t> {
        // An absent section gives nothing while an empty one gives 0, so callers can tell "not
        // included" from "no records".
        if (!list)
            return std::nullopt;
        return static_cast<std::int64_t>(list->size());
    };
    switch (kind) {
    case BackupSectionKind::ddays: return count(sections.ddays);
    case BackupSectionKind::todos: return count(sections.todos);
    case BackupSectionKind::subscriptions: return count(sections.subscriptions);
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

} // namespace pelimo
