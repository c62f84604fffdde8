/*
 * Works out the day on which each D-Day next falls relative to a reference time, and the labels,
 * ordinals, counts and grouping built on that day. nextOccurrence picks a bounded search by repeat
 * rule (weekday, day of month, month end, lunar or solar year), each starting at the reference's
 * own day, and falls back to the base date, the lunar date's solar day or else `date`, when the
 * search finds nothing. todayCount and partition run nextOccurrence on every D-Day with one
 * reference, so their results match the single-D-Day figures.
 */
#include "core/dday/DDayOccurrences.h"

#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/dday/LunarConversion.h"

#include <algorithm>
#include <limits>

namespace pelimo::DDayCalc {

namespace {

// The lunar window starts a year early because the last lunar months of year Y - 1 fall in January
// or February of solar year Y.
constexpr int kLunarYearWindow = 4;  // Y - 1 to Y + 2
constexpr int kSolarYearWindow = 9;  // Y to Y + 8
constexpr int kMonthEndWindow = 36;  // months

// Every search starts one second before the reference time's day, so that day itself qualifies.
Timestamp searchStart(Timestamp reference, const Calendar& calendar) {
  // Candidates must be strictly later than this start, so one at midnight of the reference day
  // still counts.
  return calendar.startOfDay(reference) - std::chrono::seconds(1);
}

std::optional<Timestamp> lunarBaseDate(const DDay& dday, const Calendar& calendar) {
  if (!dday.isLunar() || !dday.lunarYear || !dday.lunarMonth || !dday.lunarDay) return std::nullopt;
  return solarDate(*dday.lunarYear, *dday.lunarMonth, *dday.lunarDay, dday.isLeapMonth.value_or(false), calendar);
}

std::optional<Timestamp> firstDayWithWeekday(int weekday, Timestamp reference, const Calendar& calendar) {
  if (weekday < 1 || weekday > 7) return std::nullopt;
  const CivilDate today = calendar.date(reference);
  // The double modulo keeps the difference in 0 to 6: wanted weekday 2 on a day with weekday 6
  // gives (-4 + 7) % 7 = 3 days ahead.
  const int ahead = ((weekday - Calendar::weekday(today)) % 7 + 7) % 7;
  return calendar.startOfDay(Calendar::addingDays(today, ahead));
}

std::optional<Timestamp> firstDayWithDayOfMonth(int day, Timestamp reference, const Calendar& calendar) {
  if (day < 1 || day > 31) return std::nullopt;
  const CivilDate today = calendar.date(reference);
  int year = today.year;
  int month = today.month;
  // A day of month up to 31 appears within the next few months.
  for (int step = 0; step < 12; ++step) {
    // Months too short for the day are skipped, and in the current month the day must not already
    // be past. Example: day 31 on 15 April skips April (30 days) and returns 31 May.
    if (day <= Calendar::daysInMonth(year, month) && (step > 0 || day >= today.day)) {
      return calendar.startOfDay(CivilDate{year, month, day});
    }
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return std::nullopt;
}

std::optional<Timestamp> nextLunarYearly(const DDay& dday, Timestamp start, const Calendar& calendar) {
  const int firstYear = calendar.date(start).year - 1;
  for (int year = firstYear; year < firstYear + kLunarYearWindow; ++year) {
    const auto candidate =
        solarDate(year, *dday.lunarMonth, *dday.lunarDay, dday.isLeapMonth.value_or(false), calendar);
    // Later lunar years map to later solar days, so the first candidate after start is the next
    // one; a year whose conversion gives nothing is skipped.
    if (candidate && *candidate > start) return candidate;
  }
  return std::nullopt;
}

std::optional<Timestamp> nextSolarYearly(const DDay& dday, Timestamp start, const Calendar& calendar) {
  const CivilDate stored = calendar.date(dday.date);
  const int firstYear = calendar.date(start).year;
  for (int year = firstYear; year < firstYear + kSolarYearWindow; ++year) {
    // The day is clamped every year, so 29 February falls on 28 February in common years.
    const int day = std::min(stored.day, Calendar::daysInMonth(year, stored.month));
    const auto candidate = calendar.startOfDay(CivilDate{year, stored.month, day});
    if (candidate && *candidate > start) return candidate;
  }
  return std::nullopt;
}

} // namespace

Timestamp baseDate(const DDay& dday, const Calendar& calendar) {
  return lunarBaseDate(dday, calendar).value_or(dday.date);
}

Timestamp nextOccurrence(const DDay& dday, Timestamp reference, const Calendar& calendar) {
  // A one-off D-Day ignores the reference, so its day can lie in the past; partition relies on
  // that to sort it into past.
  if (!dday.repeatRule) return calendar.startOfDay(baseDate(dday, calendar));
  const Timestamp start = searchStart(reference, calendar);
  std::optional<Timestamp> found;
  switch (*dday.repeatRule) {
  case DDayRepeatRule::weekly:
    // Weekly and day-of-month searches take the reference itself, since they count from its day
    // rather than comparing against start.
    found = firstDayWithWeekday(calendar.parts(dday.date).weekday, reference, calendar);
    break;
  case DDayRepeatRule::monthly:
    found = dday.isMonthEnd() ? nextMonthEnd(start, calendar)
                              : firstDayWithDayOfMonth(calendar.date(dday.date).day, reference, calendar);
    break;
  case DDayRepeatRule::yearly:
    if (dday.isLunar()) {
      // These lunar cases return the base date's start of day directly instead of reaching the
      // fallback at the end.
      if (!dday.lunarMonth || !dday.lunarDay) return calendar.startOfDay(baseDate(dday, calendar));
      found = nextLunarYearly(dday, start, calendar);
      if (!found) return calendar.startOfDay(baseDate(dday, calendar));
    } else {
      found = nextSolarYearly(dday, start, calendar);
    }
    break;
  }
  return found.value_or(baseDate(dday, calendar));
}

std::optional<Timestamp> nextMonthEnd(Timestamp start, const Calendar& calendar) {
  const CivilDate from = calendar.date(start);
  int year = from.year;
  int month = from.month;
  for (int step = 0; step < kMonthEndWindow; ++step) {
    // Example: reference 1 May gives start 30 April 23:59:59; 30 April at midnight is not later,
    // so 31 May is returned.
    const auto lastDay = calendar.startOfDay(CivilDate{year, month, Calendar::daysInMonth(year, month)});
    if (lastDay && *lastDay > start) return lastDay;
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }
  return std::nullopt;
}

Timestamp nextWeekday(int weekday, Timestamp reference, const Calendar& calendar) {
  // A weekday outside 1 to 7 falls back to the start of the reference day.
  return firstDayWithWeekday(weekday, reference, calendar).value_or(calendar.startOfDay(reference));
}

Timestamp nextMonthDay(int day, Timestamp reference, const Calendar& calendar) {
  return firstDayWithDayOfMonth(day, reference, calendar).value_or(calendar.startOfDay(reference));
}

long long daysUntil(Timestamp date, Timestamp reference, const Calendar& calendar) {
  return calendar.daysBetween(reference, date);
}

std::string label(long long days) {
  // Example: 0 gives "D-DAY", 5 gives "D-5" and -3 gives "D+3".
  if (days == 0) return "D-DAY";
  return days > 0 ? "D-" + std::to_string(days) : "D+" + std::to_string(-days);
}

std::string dateText(Timestamp date, long long days, const Calendar& calendar, std::string_view localeId) {
  std::string formatted = formatDate(date, "MMMEd", calendar, localeId);
  // Only 0 and 1 get the localized today or tomorrow prefix; other counts show the bare month, day
  // and weekday.
  if (days == 0) return localized("오늘") + " · " + formatted;
  if (days == 1) return localized("내일") + " · " + formatted;
  return formatted;
}

std::optional<int> yearlyOrdinal(const DDay& dday, Timestamp time, const Calendar& calendar) {
  if (dday.repeatRule != DDayRepeatRule::yearly) return std::nullopt;
  long long ordinal = 0;
  if (!dday.isLunar()) {
    // The stored year counts as the first: stored in 2020 and `time` in 2024 gives 5. Lunar D-Days
    // compare lunar years, using the solar year wherever the lunar one is missing.
    ordinal = static_cast<long long>(calendar.date(time).year) - calendar.date(dday.date).year + 1;
  } else {
    const long long baseYear = dday.lunarYear ? *dday.lunarYear : calendar.date(dday.date).year;
    const long long yearOfTime = lunarYear(time, calendar).value_or(calendar.date(time).year);
    ordinal = yearOfTime - baseYear + 1;
  }
  // A time before the base year, or a count too large for int, gives no ordinal.
  if (ordinal < 1 || ordinal > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(ordinal);
}

int todayCount(const std::vector<DDay>& ddays, Timestamp reference, const Calendar& calendar) {
  // Comparing local day numbers makes the time of day of each occurrence irrelevant.
  const long long today = calendar.localDayNumber(reference);
  return static_cast<int>(std::count_if(ddays.begin(), ddays.end(), [&](const DDay& dday) {
    return calendar.localDayNumber(nextOccurrence(dday, reference, calendar)) == today;
  }));
}

DDayPartition partition(const std::vector<DDay>& ddays, Timestamp reference, const Calendar& calendar) {
  const Timestamp today = calendar.startOfDay(reference);
  struct Entry {
    const DDay* dday;
    Timestamp occurrence;
  };
  std::vector<Entry> upcoming;
  std::vector<Entry> past;
  for (const DDay& dday : ddays) {
    const Timestamp occurrence = nextOccurrence(dday, reference, calendar);
    (!dday.isRepeating() && occurrence < today ? past : upcoming).push_back({&dday, occurrence});
  }
  // Stable sorts keep the input order among equal days; upcoming runs soonest first, past most
  // recent first.
  std::stable_sort(upcoming.begin(), upcoming.end(),
                   [](const Entry& a, const Entry& b) { return a.occurrence < b.occurrence; });
  std::stable_sort(past.begin(), past.end(), [](const Entry& a, const Entry& b) { return a.occurrence > b.occurrence; });
  DDayPartition result;
  result.upcoming.reserve(upcoming.size());
  result.past.reserve(past.size());
  for (const Entry& e : upcoming) result.upcoming.push_back(*e.dday);
  for (const Entry& e : past) result.past.push_back(*e.dday);
  return result;
}

} // namespace pelimo::DDayCalc
