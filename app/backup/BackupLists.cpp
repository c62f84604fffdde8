/*
 * Gives the backup code its D-Day and to-do stores, found through the feature registry, along with
 * the model's subscriptions, and keeps the default identifier in the model's defaults. Each
 * accessor looks its store up again on every call. When a store is missing, its count is zero, its
 * live pointer is null, it is not copied into a snapshot and restoring it does nothing.
 */
#include "app/backup/BackupLists.h"

#include "app/feature/FeatureRegistry.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "core/settings/KeyValueStore.h"

namespace pelimo {

namespace {

// Renaming this key orphans any identifier already saved under it.
constexpr std::string_view externalIdKey = "myExternalID";

} // namespace

BackupLists::BackupLists(AppModel& model, const FeatureRegistry& registry)
    : model_(model)
    , registry_(registry)
{
}

BackupLists::DDayList* BackupLists::ddays() const
{
    return registry_.find<DDayList>();
}

BackupLists::TodoList* BackupLists::todos() const
{
    return registry_.find<TodoList>();
}

std::int64_t BackupLists::count(BackupSectionKind kind) const
{
    switch (kind) {
    case BackupSectionKind::ddays:
        // A list whose module is not registered counts as empty.
        return ddays() ? std::int64_t(ddays()->items().size()) : 0;
    case BackupSectionKind::todos:
        return todos() ? std::int64_t(todos()->items().size()) : 0;
    case BackupSectionKind::subscriptions:
        return std::int64_t(model_.overview()->subscriptions().size());
    }
    // Reached only for a value outside the enum.
    return 0;
}

BackupController::LiveLists BackupLists::live() const
{
    return {ddays() ? &ddays()->items() : nullptr, todos() ? &todos()->items() : nullptr,
            &model_.overview()->subscriptions()};
}

std::string BackupLists::savedExternalId() const
{
    // An unset key reads as the empty string, the same as a saved empty identifier.
    return model_.defaults().string(externalIdKey).value_or("");
}

void BackupLists::saveExternalId(const std::string& id) const
{
    model_.defaults().setString(externalIdKey, id);
}

BackupController::Snapshot BackupLists::snapshot(const std::set<BackupSectionKind>& sections) const
{
    // Only the chosen lists are copied.
    std::optional<DDayEnvelope> ddayEnvelope;
    std::optional<TodoEnvelope> todoEnvelope;
    // A section that is chosen but not built leaves its envelope empty, so the snapshot has
    // nothing to restore for it.
    if (ddays() && sections.contains(BackupSectionKind::ddays))
        ddayEnvelope = ddays()->envelope();
    if (todos() && sections.contains(BackupSectionKind::todos))
        todoEnvelope = todos()->envelope();
    // These pointers refer to the local envelopes and stay valid only during this call.
    return BackupController::takeSnapshot(sections, ddayEnvelope ? &*ddayEnvelope : nullptr,
                                          todoEnvelope ? &*todoEnvelope : nullptr);
}

void BackupLists::restore(const BackupController::Snapshot& snapshot) const
{
    // Each list held in the snapshot replaces the whole current list.
    if (snapshot.ddays && ddays())
        ddays()->replaceAll(*snapshot.ddays);
    if (snapshot.todos && todos())
        todos()->replaceAll(*snapshot.todos);
}

} // namespace pelimo
