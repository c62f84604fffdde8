#pragma once

// The application's one to-do list, kept under "pel.todos.v1" (no older form) with its copy in
// the cloud store under "pel.todos.envelope.v1". Each planning registers at most the 60 soonest
// reminders; a to-do has one identifier ("todo-" + id text). See PersonalListStore for the rules
// every change follows.

#include "core/personal/PersonalListStore.h"
#include "core/todo/TodoEnvelope.h"

namespace pelimo {

class TodoListStore final : public PersonalListStore<Todo> {
public:
    static constexpr int reminderLimit = 60;

    static PersonalListKeys defaultKeys();

    explicit TodoListStore(PersonalListServices services, PersonalListKeys keys = defaultKeys());

protected:
    std::vector<std::string> reminderIdentifiers(const Todo& todo) const override;
    void scheduleReminders(const std::vector<Todo>& items, Timestamp now, std::int64_t badgeBase,
                           const Calendar& calendar) override;
    std::vector<DueReminder> remindersDue(const std::vector<Todo>& items, Timestamp after, Timestamp upTo,
                                          const Calendar& calendar) const override;
    void showMissedReminder(const DueReminder& reminder) override;
    LoadedEnvelope<Todo> decodeStored(const std::optional<std::string>& bytes) override;
};

} // namespace pelimo
