/*
 * Groups to-dos into today, upcoming and completed lists, and counts open and overdue ones using
 * the caller's time and calendar. sections sorts each bucket on its own key, then appends undated
 * to-dos after the dated later ones to form upcoming.
 */
#include "core/todo/TodoSections.h"

#include <algorithm>

namespace pelimo::TodoCalc {

TodoSections sections(const std::vector<Todo>& items, Timestamp now, const Calendar& calendar) {
  // A calendar day later, not 24 hours: days of 23 or 25 hours end at their real midnight.
  const Timestamp startOfTomorrow = calendar.startOfNextDay(now);
  TodoSections result;
  std::vector<Todo> later;
  std::vector<Todo> undated;
  for (const Todo& todo : items) {
    // Done is tested first, so a completed to-do with a past due date never lands in today.
    if (todo.done) {
      result.completed.push_back(todo);
    } else if (!todo.dueAt) {
      undated.push_back(todo);
    } else if (*todo.dueAt < startOfTomorrow) {
      result.today.push_back(todo);
    } else {
      later.push_back(todo);
    }
  }
  const auto byDue = [](const Todo& a, const Todo& b) { return *a.dueAt < *b.dueAt; };
  std::stable_sort(result.today.begin(), result.today.end(), byDue);
  std::stable_sort(later.begin(), later.end(), byDue);
  std::stable_sort(undated.begin(), undated.end(), [](const Todo& a, const Todo& b) { return a.createdAt > b.createdAt; });
  std::stable_sort(result.completed.begin(), result.completed.end(), [](const Todo& a, const Todo& b) {
    // A completed to-do without completedAt is ordered by its createdAt instead.
    return a.completedAt.value_or(a.createdAt) > b.completedAt.value_or(b.createdAt);
  });
  result.upcoming = std::move(later);
  result.upcoming.insert(result.upcoming.end(), std::make_move_iterator(undated.begin()),
                         std::make_move_iterator(undated.end()));
  return result;
}

long long openCount(const std::vector<Todo>& items) {
  return std::count_if(items.begin(), items.end(), [](const Todo& t) { return !t.done; });
}

bool isOverdue(const Todo& todo, Timestamp now, const Calendar& calendar) {
  if (todo.done || !todo.dueAt) return false;
  // A timed to-do is overdue strictly after its instant, so one due exactly at now is not yet
  // overdue.
  if (todo.isTimed()) return *todo.dueAt < now;
  // Whole-day to-dos compare local day numbers. One due today is therefore not overdue until the
  // next local midnight, even though its stored start of day has passed.
  return calendar.localDayNumber(*todo.dueAt) < calendar.localDayNumber(now);
}

long long overdueCount(const std::vector<Todo>& items, Timestamp now, const Calendar& calendar) {
  return std::count_if(items.begin(), items.end(), [&](const Todo& t) { return isOverdue(t, now, calendar); });
}

} // namespace pelimo::TodoCalc
