#pragma once

// The one calendar that the personal features (D-Days, to-dos) compute in: the Gregorian calendar,
// proleptic before 1582, seen through one IANA time zone from ICU's time-zone database.
//
// Day arithmetic (civil dates, weekdays, month lengths, day differences) is done with <chrono>'s
// proleptic civil calendar; ICU supplies only the zone's offsets and transitions. That keeps the
// per-call cost to a few integer operations plus one offset lookup, which matters because the
// D-Day and to-do screens run these functions for every row on every redraw.
//
// A Calendar is a cheap value (one shared pointer to an immutable, process-wide zone entry) and
// is safe to use from any number of threads at once.

#include "core/model/Timestamp.h"

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class BasicTimeZone;
U_NAMESPACE_END

namespace pelimo {

// A day of the proleptic Gregorian calendar, with no time and no zone.
struct CivilDate {
  int year = 1970;
  int month = 1; // 1 to 12
  int day = 1;   // 1 to the month's length

  friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// The fields of one instant as shown by a calendar's wall clock.
struct DateParts {
  CivilDate date;
  int weekday = 1; // 1 = Sunday to 7 = Saturday
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Calendar {
public:
  // The calendar of an IANA zone such as "Asia/Seoul"; none for an id ICU does not know.
  static std::optional<Calendar> forTimeZone(std::string_view zoneId);
  // The host's zone as ICU detects it (TZ, /etc/localtime); UTC when it cannot tell.
  static Calendar system();
  static Calendar utc();

  const std::string& timeZoneId() const;
  // ICU's zone object, for ICU calendars and formatters that must agree with this calendar.
  const icu::BasicTimeZone& icuTimeZone() const;

  // --- instants to wall-clock fields ---
  DateParts parts(Timestamp t) const;
  CivilDate date(Timestamp t) const { return parts(t).date; }
  // Days since 1970-01-01 of the local day that holds t.
  long long localDayNumber(Timestamp t) const;

  // --- wall-clock fields to instants ---
  // The first moment of the local day that holds t.
  Timestamp startOfDay(Timestamp t) const;
  // The first moment of a civil day; none when the year is outside what the calendar forms
  // (-32767 to 32767). Out-of-range months or days roll over as day arithmetic would.
  std::optional<Timestamp> startOfDay(CivilDate d) const;
  // The first moment of the day after the one that holds t: a calendar day later, whatever
  // the length of the day in hours (23 or 25 across a daylight-saving change).
  Timestamp startOfNextDay(Timestamp t) const;
  // The instant of a wall-clock time on a civil day. A time that the zone skips (a daylight-
  // saving gap) gives the next moment that exists, the end of the gap; a time that occurs twice
  // gives the first of the two. None when the year is out of range.
  std::optional<Timestamp> wallTime(CivilDate d, int hour, int minute, int second = 0) const;

  // --- day arithmetic ---
  // Whole calendar days from the day of `from` to the day of `to`; times of day play no part.
  long long daysBetween(Timestamp from, Timestamp to) const;

  static bool isLeapYear(int year);
  static int daysInMonth(int year, int month);
  static int weekday(CivilDate d);
  static CivilDate addingDays(CivilDate d, long long days);
  static long long dayNumber(CivilDate d); // days since 1970-01-01
  static CivilDate fromDayNumber(long long dayNumber);
  static bool isFormable(int year) { return year >= -32767 && year <= 32767; }

  struct Zone;

private:
  explicit Calendar(std::shared_ptr<const Zone> zone) : zone_(std::move(zone)) {}
  // UTC milliseconds of a local wall-clock millisecond count, with the gap and repeat policies.
  long long utcOfLocal(long long localMillis) const;

  std::shared_ptr<const Zone> zone_;
};

} // namespace pelimo
