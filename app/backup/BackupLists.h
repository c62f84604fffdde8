#pragma once

#include "core/backup/BackupController.h"
#include "core/dday/DDay.h"
#include "core/personal/PersonalListStore.h"
#include "core/todo/Todo.h"

#include <string>

namespace pelimo {

class AppModel;
class FeatureRegistry;

// The lists a backup reads and restores, found where their modules provide them: the D-Day and
// to-do stores (absent when that capability is not built) and the model's subscriptions.
class BackupLists {
public:
    using DDayList = PersonalListStore<DDay>;
    using TodoList = PersonalListStore<Todo>;

    BackupLists(AppModel& model, const FeatureRegistry& registry);

    DDayList* ddays() const;
    TodoList* todos() const;
    AppModel& model() const { return model_; }

    // The number of items of a section here (subscriptions: the model's list).
    std::int64_t count(BackupSectionKind kind) const;
    BackupController::LiveLists live() const;
    // The saved default identifier, as stored ("myExternalID").
    std::string savedExternalId() const;
    void saveExternalId(const std::string& id) const;
    BackupController::Snapshot snapshot(const std::set<BackupSectionKind>& sections) const;
    // Puts back what a snapshot holds.
    void restore(const BackupController::Snapshot& snapshot) const;

private:
    AppModel& model_;
    const FeatureRegistry& registry_;
};

} // namespace pelimo
