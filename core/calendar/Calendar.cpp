/*
 * Converts between UTC millisecond timestamps and wall-clock fields in one ICU zone. Local time is
 * UTC plus the zone's raw and daylight offset, split into a day number and a time of day by floor
 * division. The reverse direction goes through utcOfLocal, which resolves skipped and repeated
 * wall times. Zones are built once per id and kept in a mutex-guarded process-wide cache, and a
 * Calendar holds only a shared pointer to one. Civil-date arithmetic uses std::chrono's day count
 * since 1970-01-01.
 */
#include "core/calendar/Calendar.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/tztrans.h>
#include <unicode/unistr.h>

#include <chrono>
#include <mutex>
#include <unordered_map>

namespace pelimo {

namespace {

constexpr long long kMillisPerDay = 86'400'000;
constexpr long long kMillisPerHour = 3'600'000;
constexpr long long kMillisPerMinute = 60'000;

long long floorDiv(long long a, long long b) {
  long long q = a / b;
  // Rounds toward negative infinity. For example, -1 ms divided by one day gives day -1
  // (1969-12-31), where plain division would give 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

} // namespace

struct Calendar::Zone {
  std::string id;
  std::unique_ptr<icu::BasicTimeZone> tz;

  // Offset from UTC (raw plus daylight) in milliseconds at a UTC instant.
  long long offsetAt(long long utcMillis) const {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0;
    int32_t dst = 0;
    tz->getOffset(static_cast<UDate>(utcMillis), false, raw, dst, status);
    // On an ICU failure the offset is 0, so the instant reads as UTC.
    return U_SUCCESS(status) ? static_cast<long long>(raw) + dst : 0;
  }
};

namespace {

std::shared_ptr<const Calendar::Zone> makeZone(const std::string& id) {
  std::unique_ptr<icu::TimeZone> tz(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
  if (!tz) return nullptr;
  icu::UnicodeString canonical;
  tz->getID(canonical);
  // ICU answers an unknown id with the "Etc/Unknown" zone rather than failing.
  if (canonical == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID, -1, US_INV)) return nullptr;
  // BasicTimeZone is required because utcOfLocal needs getOffsetFromLocal and transitions.
  auto* basic = dynamic_cast<icu::BasicTimeZone*>(tz.get());
  if (!basic) return nullptr;
  auto zone = std::make_shared<Calendar::Zone>();
  // The id is stored as asked, not as ICU's canonical id.
  zone->id = id;
  // Released before reset so that exactly one owner deletes the zone.
  tz.release();
  zone->tz.reset(basic);
  return zone;
}

// Zones are immutable once made and live for the process, so every Calendar of one zone shares one.
std::shared_ptr<const Calendar::Zone> cachedZone(std::string_view id) {
  static std::mutex mutex;
  static std::unordered_map<std::string, std::shared_ptr<const Calendar::Zone>> zones;
  std::string key(id);
  std::lock_guard lock(mutex);
  auto found = zones.find(key);
  if (found != zones.end()) return found->second;
  auto zone = makeZone(key);
  // Failed lookups are not cached, so an unknown id is tried again on each call.
  if (zone) zones.emplace(key, zone);
  return zone;
}

} // namespace

std::optional<Calendar> Calendar::forTimeZone(std::string_view zoneId) {
  if (zoneId.empty()) return std::nullopt;
  auto zone = cachedZone(zoneId);
  if (!zone) return std::nullopt;
  return Calendar(std::move(zone));
}

Calendar Calendar::system() {
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  if (host) {
    icu::UnicodeString id;
    host->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    // A host zone that forTimeZone refuses falls through to UTC.
    if (auto calendar = forTimeZone(utf8)) return *calendar;
  }
  return utc();
}

Calendar Calendar::utc() { return Calendar(cachedZone("UTC")); }

const std::string& Calendar::timeZoneId() const { return zone_->id; }

const icu::BasicTimeZone& Calendar::icuTimeZone() const { return *zone_->tz; }

long long Calendar::localDayNumber(Timestamp t) const {
  const long long utc = t.time_since_epoch().count();
  // For example, 15:00 UTC in a +09:00 zone adds nine hours and lands on the next local day.
  return floorDiv(utc + zone_->offsetAt(utc), kMillisPerDay);
}

DateParts Calendar::parts(Timestamp t) const {
  const long long utc = t.time_since_epoch().count();
  const long long local = utc + zone_->offsetAt(utc);
  const long long day = floorDiv(local, kMillisPerDay);
  // This is always within 0 to one day in milliseconds, because day was floored.
  const long long inDay = local - day * kMillisPerDay;
  DateParts parts;
  parts.date = fromDayNumber(day);
  parts.weekday = weekday(parts.date);
  parts.hour = static_cast<int>(inDay / kMillisPerHour);
  parts.minute = static_cast<int>(inDay % kMillisPerHour / kMillisPerMinute);
  parts.second = static_cast<int>(inDay % kMillisPerMinute / 1000);
  return parts;
}

long long Calendar::utcOfLocal(long long localMillis) const {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0;
  int32_t dst = 0;
  // "Former" reads a repeated wall time with the offset in force before the change, i.e. its
  // first occurrence; for a skipped one it yields an instant past the change, fixed up below.
  zone_->tz->getOffsetFromLocal(static_cast<UDate>(localMillis), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER,
                                raw, dst, status);
  // On failure the local count is treated as UTC.
  if (U_FAILURE(status)) return localMillis;
  const long long utc = localMillis - (static_cast<long long>(raw) + dst);
  // A round trip that does not give back the same local time means the wall time is skipped. With
  // +1 standard and +2 daylight and a change at 01:00 UTC, local 02:30 gives 01:30 UTC. That
  // instant reads as 03:30, so the code takes the transition, 01:00 UTC, which is 03:00 local.
  if (utc + zone_->offsetAt(utc) == localMillis) return utc;
  // The wall time falls in a gap: the next moment that exists is the change itself.
  icu::TimeZoneTransition transition;
  if (zone_->tz->getPreviousTransition(static_cast<UDate>(utc), true, transition)) {
    return static_cast<long long>(transition.getTime());
  }
  return utc;
}

Timestamp Calendar::startOfDay(Timestamp t) const {
  // The local day number times a day's milliseconds is local midnight. A midnight inside a gap
  // becomes the end of the gap.
  return Timestamp(std::chrono::milliseconds(utcOfLocal(localDayNumber(t) * kMillisPerDay)));
}

std::optional<Timestamp> Calendar::startOfDay(CivilDate d) const { return wallTime(d, 0, 0, 0); }

Timestamp Calendar::startOfNextDay(Timestamp t) const {
  // Adds one local day rather than 24 hours, so days of 23 or 25 hours still end at the next
  // midnight.
  return Timestamp(std::chrono::milliseconds(utcOfLocal((localDayNumber(t) + 1) * kMillisPerDay)));
}

std::optional<Timestamp> Calendar::wallTime(CivilDate d, int hour, int minute, int second) const {
  // Guards the std::chrono::year conversion in dayNumber.
  if (!isFormable(d.year)) return std::nullopt;
  // Hours, minutes and seconds are not range-checked. Hour 25, for instance, simply lands at 01:00
  // the next day.
  const long long local = dayNumber(d) * kMillisPerDay + hour * kMillisPerHour + minute * kMillisPerMinute +
                          static_cast<long long>(second) * 1000;
  return Timestamp(std::chrono::milliseconds(utcOfLocal(local)));
}

long long Calendar::daysBetween(Timestamp from, Timestamp to) const {
  return localDayNumber(to) - localDayNumber(from);
}

bool Calendar::isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int Calendar::daysInMonth(int year, int month) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // An out-of-range month gives 0.
  return month == 2 && isLeapYear(year) ? 29 : kLengths[month - 1];
}

int Calendar::weekday(CivilDate d) {
  // 1970-01-01 was a Thursday (5 in the 1 = Sunday numbering).
  const long long n = dayNumber(d);
  // Day 0 gives (4 % 7) + 1 = 5, Thursday. The second modulo keeps negative days in range: day -1
  // gives 4, Wednesday.
  return static_cast<int>(((n + 4) % 7 + 7) % 7) + 1;
}

long long Calendar::dayNumber(CivilDate d) {
  // Months and days outside their ranges roll over, like the day arithmetic of any calendar.
  long long year = d.year + floorDiv(d.month - 1, 12);
  // Month 13 becomes January of the next year, and month 0 becomes December of the year before.
  const int month = static_cast<int>(d.month - 1 - floorDiv(d.month - 1, 12) * 12) + 1;
  const std::chrono::year_month_day first{std::chrono::year(static_cast<int>(year)),
                                          std::chrono::month(static_cast<unsigned>(month)), std::chrono::day(1)};
  // The sys_days epoch is 1970-01-01, so the count is the day number. Days outside the month roll
  // over through the added offset.
  return std::chrono::sys_days(first).time_since_epoch().count() + (d.day - 1);
}

CivilDate Calendar::fromDayNumber(long long dayNumber) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days(std::chrono::days(dayNumber))};
  return CivilDate{static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                   static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

CivilDate Calendar::addingDays(CivilDate d, long long days) { return fromDayNumber(dayNumber(d) + days); }

} // namespace pelimo
