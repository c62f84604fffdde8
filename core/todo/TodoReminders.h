#pragma once

// Planning of to-do reminders: a to-do has at most one, at its reminderAt. On every change the
// to-do store withdraws each to-do's identifier and registers the plan afresh as one-shot
// notifications. Pure functions.

#include "core/calendar/Calendar.h"
#include "core/todo/Todo.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::TodoCalc {

struct PlannedReminder {
  std::string id;    // reminderIdentifier(todo.id)
  std::string title; // the to-do's title, unchanged
  std::string body;  // reminderBody(todo, calendar)
  Timestamp fireAt{};
  std::string todoId; // upper-case id text, sent in the user info under "todoId"
  std::int64_t badge = 0;

  friend bool operator==(const PlannedReminder&, const PlannedReminder&) = default;
};

// "todo-" + upper-case id text; the same before and after edits.
std::string reminderIdentifier(const Uuid& id);
// The identifiers to withdraw for one to-do: exactly its one identifier.
std::vector<std::string> reminderIdentifiers(const Uuid& id);

// "기한 %@" with the due date ("MMMd", or "MMMdjmm" for a timed to-do, in the locale), or
// "할 일 알림" without a due date.
std::string reminderBody(const Todo& todo, const Calendar& calendar, std::string_view localeId);
std::string reminderBody(const Todo& todo, const Calendar& calendar); // the current locale

// The open to-dos whose reminder lies strictly after `now`, earliest first (stable), at most
// `limit`; the reminder at position p carries badgeBase + p + 1.
std::vector<PlannedReminder> plannedReminders(const std::vector<Todo>& items, Timestamp now, int limit,
                                              std::int64_t badgeBase, const Calendar& calendar);

} // namespace pelimo::TodoCalc
