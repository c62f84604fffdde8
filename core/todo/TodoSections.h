#pragma once

// Grouping and counting of to-dos for the to-do screen, the sidebar and the menu bar. Pure
// functions of their arguments; callers pass the current time and the user's calendar.

#include "core/calendar/Calendar.h"
#include "core/todo/Todo.h"

#include <vector>

namespace pelimo::TodoCalc {

struct TodoSections {
  std::vector<Todo> today;     // open, due before the start of tomorrow (overdue included), soonest first
  std::vector<Todo> upcoming;  // open, due later (soonest first), then undated (newest first)
  std::vector<Todo> completed; // most recently completed first (createdAt when completedAt is absent)
};

// Every to-do lands in exactly one list; sorts are stable, so equal keys keep the list's order.
TodoSections sections(const std::vector<Todo>& items, Timestamp now, const Calendar& calendar);

long long openCount(const std::vector<Todo>& items);

// Open and due: a timed to-do once its instant has passed, a whole-day one from the day after.
bool isOverdue(const Todo& todo, Timestamp now, const Calendar& calendar);

long long overdueCount(const std::vector<Todo>& items, Timestamp now, const Calendar& calendar);

} // namespace pelimo::TodoCalc
