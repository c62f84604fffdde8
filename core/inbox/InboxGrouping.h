#pragma once

#include "core/model/InboxItem.h"
#include "core/model/Timestamp.h"
#include "core/threads/ThreadCard.h"

#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace pelimo {

// One day section of the feed: the day's label, its thread cards in input order, and the day key
// that identifies the section.
struct DayCardGroup {
    std::string label;
    std::vector<ThreadCard> cards;
    std::string key;

    const std::string& id() const { return key; }
};

// The same over single messages.
struct DayGroup {
    std::string label;
    std::vector<InboxItem> items;
    std::string key;

    const std::string& id() const { return key; }
};

// Day sections and day labels of received messages. Pure functions: the caller passes the current
// time, the calendar (its time zone included) and the locale. Days are calendar days of that
// calendar, so a label changes at local midnight, not 24 hours after the message, and a day of 23
// or 25 hours across a daylight-saving change is still one day.
namespace InboxGrouping {

// "오늘" for a date on now's day, "어제" for the day before, else the locale's abbreviated month
// and day ("3월 5일"), without a year and also for dates after today.
std::string makeDayLabel(Timestamp date, Timestamp now, const icu::Calendar& calendar, const icu::Locale& locale);

// The calendar's own year, month and day of the date as "YYYY-MM-DD" (zero-padded).
std::string makeDayKey(Timestamp date, const icu::Calendar& calendar);

// Splits the cards, in their given order, into runs of consecutive cards whose newest turn falls
// on the same day; a group is labelled by its first card. Nothing is sorted: an input that goes
// back to an earlier day gives a second group with that day's key. One pass; one ICU calendar for
// the whole list and one label per group.
std::vector<DayCardGroup> groupCardsByDay(const std::vector<ThreadCard>& cards, Timestamp now,
                                          const icu::Calendar& calendar, const icu::Locale& locale);
// The same, taking the cards over instead of copying them.
std::vector<DayCardGroup> groupCardsByDay(std::vector<ThreadCard>&& cards, Timestamp now,
                                          const icu::Calendar& calendar, const icu::Locale& locale);
std::vector<DayGroup> groupItemsByDay(const std::vector<InboxItem>& items, Timestamp now,
                                      const icu::Calendar& calendar, const icu::Locale& locale);

// One flag per date: true for the first and wherever the day differs from the previous date's.
std::vector<bool> markDayBreaks(const std::vector<Timestamp>& dates, const icu::Calendar& calendar);

} // namespace InboxGrouping

} // namespace pelimo
