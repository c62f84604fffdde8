#include "core/todo/TodoListStore.h"

#include "core/todo/TodoReminders.h"

#include <algorithm>

namespace pelimo {

PersonalListKeys TodoListStore::defaultKeys()
{
    return {"pel.todos.v1", "pel.todos.envelope.v1", "pel.todos.remindersShownUntil"};
}

TodoListStore::TodoListStore(PersonalListServices services, PersonalListKeys keys)
    : PersonalListStore<Todo>(std::move(services), std::move(keys))
{
}

std::vector<std::string> TodoListStore::reminderIdentifiers(const Todo& todo) const
{
    return TodoCalc::reminderIdentifiers(todo.id);
}

void TodoListStore::scheduleReminders(const std::vector<Todo>& items, Timestamp now, std::int64_t badgeBase,
                                      const Calendar& calendar)
{
    // The plan is capped at reminderLimit (60), and badges continue from badgeBase, so the first
    // registered reminder shows badgeBase + 1.
    for (const TodoCalc::PlannedReminder& reminder :
         TodoCalc::plannedReminders(items, now, reminderLimit, badgeBase, calendar)) {
        notifier().scheduleTodoReminder(reminder.id, reminder.todoId, reminder.title, reminder.body, reminder.badge,
                                        reminder.fireAt);
    }
}

std::vector<DueReminder> TodoListStore::remindersDue(const std::vector<Todo>& items, Timestamp after, Timestamp upTo,
                                                     const Calendar& calendar) const
{
    std::vector<DueReminder> due;
    for (const Todo& todo : items) {
        // Only open to-dos whose reminder lies in the half-open window (after, upTo] count. A
        // reminder exactly at `after` is treated as already handled; one exactly at `upTo` is
        // included.
        if (todo.done || !todo.reminderAt || *todo.reminderAt <= after || *todo.reminderAt > upTo)
            continue;
        due.push_back({TodoCalc::reminderIdentifier(todo.id), todo.id.text(), todo.title,
                       TodoCalc::reminderBody(todo, calendar), *todo.reminderAt});
    }
    // A stable sort keeps list order for equal fire times, so missed reminders come out earliest
    // first and deterministic.
    std::stable_sort(due.begin(), due.end(),
                     [](const DueReminder& a, const DueReminder& b) { return a.fireAt < b.fireAt; });
    return due;
}

void TodoListStore::showMissedReminder(const DueReminder& reminder)
{
    notifier().showMissedTodoReminder(reminder.id, reminder.ownerId, reminder.title, reminder.body);
}

LoadedEnvelope<Todo> TodoListStore::decodeStored(const std::optional<std::string>& bytes)
{
    return loadTodoEnvelope(bytes);
}

} // namespace pelimo
