/*
 * Builds the identifiers, texts and schedule of to-do reminders. Identifiers depend only on the
 * to-do id, so the store can withdraw and re-register them across edits. plannedReminders gathers
 * open to-dos with a future reminder and keeps the earliest `limit` by (time, list index). Only
 * those are formatted, so formatting cost is bounded by the limit.
 */
#include "core/todo/TodoReminders.h"

#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"

#include <algorithm>
#include <utility>

namespace pelimo::TodoCalc {

std::string reminderIdentifier(const Uuid& id) { return "todo-" + id.text(); }

std::vector<std::string> reminderIdentifiers(const Uuid& id) { return {reminderIdentifier(id)}; }

std::string reminderBody(const Todo& todo, const Calendar& calendar, std::string_view localeId) {
  if (!todo.dueAt) return localized("할 일 알림");
  // Timed to-dos show the month, day and time; whole-day ones show only the month and day.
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
  // Ordered by time, then by position in the list; only the earliest `limit` are chosen (in linear
  // time) and only those get their texts.
  std::vector<std::pair<Timestamp, std::size_t>> due;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const Todo& todo = items[i];
    if (!todo.done && todo.reminderAt && *todo.reminderAt > now) due.emplace_back(*todo.reminderAt, i);
  }
  const auto kept = std::min(due.size(), static_cast<std::size_t>(limit));
  if (kept < due.size()) {
    // The pairs compare by fireAt, then by index, so equal times keep list order and the later
    // sort matches a stable one. For example, with 100 due and a limit of 60, the 60 smallest
    // pairs move to the front and the other 40 are dropped.
    std::nth_element(due.begin(), due.begin() + static_cast<std::ptrdiff_t>(kept), due.end());
    due.resize(kept);
  }
  std::sort(due.begin(), due.end());
  // The locale is looked up once for the whole plan rather than once per reminder.
  const std::string localeId = currentLocaleId();
  plan.reserve(due.size());
  for (const auto& [fireAt, index] : due) {
    const Todo& todo = items[index];
    // plan.size() before the push is the position p, so the first reminder gets badgeBase + 1 and
    // the second badgeBase + 2.
    plan.push_back(PlannedReminder{reminderIdentifier(todo.id), todo.title, reminderBody(todo, calendar, localeId),
                                   fireAt, todo.id.text(), badgeBase + static_cast<std::int64_t>(plan.size()) + 1});
  }
  return plan;
}

} // namespace pelimo::TodoCalc
