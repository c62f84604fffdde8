#include "core/calendar/ChineseCalendar.h"

#include <unicode/basictz.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace pelimo::chinese {

namespace {

constexpr long long kJulianDayOfEpoch = 2'440'588; // Julian day number of 1970-01-01

// One ICU Chinese calendar per thread and zone. ICU calendars are mutable (setTime), so they are
// never shared between threads; within a thread each call finishes with one before the next.
icu::Calendar* chineseCalendar(const Calendar& calendar) {
  thread_local std::unordered_map<std::string, std::unique_ptr<icu::Calendar>> calendars;
  auto& slot = calendars[calendar.timeZoneId()];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> created(
        icu::Calendar::createInstance(calendar.icuTimeZone().clone(), icu::Locale("en@calendar=chinese"), status));
    if (U_FAILURE(status) || !created) return nullptr;
    slot = std::move(created);
  }
  return slot.get();
}

struct DayReading {
  LunarMonthDay monthDay;
  long long localDay = 0; // days since 1970-01-01 in the calendar's zone
};

std::optional<DayReading> read(icu::Calendar& cc, Timestamp t) {
  UErrorCode status = U_ZERO_ERROR;
  cc.setTime(static_cast<UDate>(t.time_since_epoch().count()), status);
  DayReading reading;
  reading.monthDay.month = cc.get(UCAL_MONTH, status) + 1;
  reading.monthDay.day = cc.get(UCAL_DATE, status);
  reading.monthDay.isLeapMonth = cc.get(UCAL_IS_LEAP_MONTH, status) != 0;
  reading.localDay = cc.get(UCAL_JULIAN_DAY, status) - kJulianDayOfEpoch;
  if (U_FAILURE(status)) return std::nullopt;
  return reading;
}

// Reads the lunar fields of a local day at its noon, well clear of any daylight-saving change.
std::optional<DayReading> readDay(icu::Calendar& cc, long long localDay, const Calendar& calendar) {
  const auto noon = calendar.wallTime(Calendar::fromDayNumber(localDay), 12, 0);
  if (!noon) return std::nullopt;
  return read(cc, *noon);
}

// Length of the lunar month that begins on a local day: 30 when its 30th day is still in it.
std::optional<int> lengthOfMonthStarting(icu::Calendar& cc, long long firstDay, const Calendar& calendar) {
  const auto probe = readDay(cc, firstDay + 29, calendar);
  if (!probe) return std::nullopt;
  return probe->monthDay.day == 30 ? 30 : 29;
}

} // namespace

std::optional<LunarMonthDay> monthDay(Timestamp t, const Calendar& calendar) {
  icu::Calendar* cc = chineseCalendar(calendar);
  if (!cc) return std::nullopt;
  const auto reading = read(*cc, t);
  if (!reading) return std::nullopt;
  return reading->monthDay;
}

std::optional<int> daysInMonth(Timestamp t, const Calendar& calendar) {
  icu::Calendar* cc = chineseCalendar(calendar);
  if (!cc) return std::nullopt;
  const auto reading = read(*cc, t);
  if (!reading) return std::nullopt;
  return lengthOfMonthStarting(*cc, reading->localDay - (reading->monthDay.day - 1), calendar);
}

std::optional<Timestamp> nextMatch(Timestamp after, const LunarMonthDay& wanted, int monthLimit,
                                   const Calendar& calendar) {
  if (wanted.month < 1 || wanted.month > 12 || wanted.day < 1 || wanted.day > 30) return std::nullopt;
  icu::Calendar* cc = chineseCalendar(calendar);
  if (!cc) return std::nullopt;
  auto month = read(*cc, after);
  if (!month) return std::nullopt;
  long long firstDay = month->localDay - (month->monthDay.day - 1);
  for (int step = 0; step < monthLimit; ++step) {
    const auto length = lengthOfMonthStarting(*cc, firstDay, calendar);
    if (!length) return std::nullopt;
    if (month->monthDay.month == wanted.month && month->monthDay.isLeapMonth == wanted.isLeapMonth &&
        wanted.day <= *length) {
      const auto candidate = calendar.startOfDay(Calendar::fromDayNumber(firstDay + wanted.day - 1));
      if (candidate && *candidate > after) return candidate;
    }
    firstDay += *length;
    month = readDay(*cc, firstDay, calendar);
    if (!month) return std::nullopt;
  }
  return std::nullopt;
}

} // namespace pelimo::chinese
