#include "core/todo/TodoReminders.h"

#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"

#include <algorithm>

namespace pelimo::TodoCalc {

std::string reminderIdentifier(const Uuid& id) { return "todo-" + id.text(); }

std::vector<std::string> reminderIdentifiers(const Uuid& id) { return {reminderIdentifier(id)}; }

std::string reminderBody(const Todo& todo, const Calendar& calendar, std::string_view localeId) {
  if (!todo.dueAt) return localized("할 일 알림");
  const std::string due = formatDate(*todo.dueAt, todo.isTimed() ? "MMMdjmm" : "MMMd", calendar, localeId);
  return localizedFormat("기한 %@", due);
}

std::string reminderBody(const Todo& todo, const Calendar& calendar) {
  return reminderBody(todo, calendar, currentLocaleId());
}

std::vector<PlannedReminder> plannedReminders(const std::vector<Todo>& items, Timestamp now, int limit,
                                              std::int64_t badgeBase, const Calendar& calendar) {
  std::vector<PlannedReminder> plan;
  if (limit <= 0) return plan;
  const std::string localeId = currentLocaleId();
  for (const Todo& todo : items) {
    if (todo.done || !todo.reminderAt || *todo.reminderAt <= now) continue;
    plan.push_back(PlannedReminder{reminderIdentifier(todo.id), todo.title, reminderBody(todo, calendar, localeId),
                                   *todo.reminderAt, todo.id.text(), 0});
  }
  std::stable_sort(plan.begin(), plan.end(),
                   [](const PlannedReminder& a, const PlannedReminder& b) { return a.fireAt < b.fireAt; });
  if (plan.size() > static_cast<std::size_t>(limit)) plan.resize(static_cast<std::size_t>(limit));
  for (std::size_t p = 0; p < plan.size(); ++p) plan[p].badge = badgeBase + static_cast<std::int64_t>(p) + 1;
  return plan;
}

} // namespace pelimo::TodoCalc
