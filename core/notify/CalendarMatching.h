#pragma once

// When calendar triggers fire: the first instant after a given one whose fields, read in a given
// ICU calendar and zone, match a set of date components. Pure functions, safe on any thread.

#include "core/notify/NotificationRequest.h"

#include <optional>

namespace pelimo {

// The first instant strictly after `after` that matches. None when nothing matches within a
// century (a 30th of February), when a field is out of range, or when ICU cannot build the
// calendar. Local times that a daylight-saving change skips resolve as ICU does (moved forward).
std::optional<Timestamp> nextMatch(const DateComponents& components, const TriggerCalendar& calendar, Timestamp after);

// Era, year, month, leap flag, day, hour and minute of `t` in the calendar: a one-shot trigger
// for that minute. Empty components when ICU cannot build the calendar.
DateComponents minuteComponents(Timestamp t, const TriggerCalendar& calendar);

} // namespace pelimo
