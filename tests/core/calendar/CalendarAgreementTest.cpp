// Calendar does its day arithmetic itself and asks ICU only for zone offsets; it must agree with
// ICU's own Gregorian calendar (proleptic, skipped times to the next valid time, repeated times to
// the first) on every day, including the days of daylight-saving changes.

#include "core/calendar/Calendar.h"

#include <gtest/gtest.h>

#include <unicode/basictz.h>
#include <unicode/gregocal.h>

#include <memory>

namespace pelimo {
namespace {

// Used as the Gregorian change date, so the ICU calendar applies Gregorian rules proleptically to
// every date the test reaches, as Calendar does.
constexpr UDate kEarliestDate = -184303902528000000.0;

// Clones the zone of the Calendar under test, so both sides use the same zone rules. It also sets
// ICU's handling of skipped and repeated wall times to match Calendar's.
std::unique_ptr<icu::GregorianCalendar> icuCalendar(const Calendar& calendar) {
  UErrorCode status = U_ZERO_ERROR;
  auto gregorian = std::make_unique<icu::GregorianCalendar>(calendar.icuTimeZone().clone(), status);
  gregorian->setGregorianChange(kEarliestDate, status);
  gregorian->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
  gregorian->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
  EXPECT_TRUE(U_SUCCESS(status));
  return gregorian;
}

Timestamp icuWallTime(icu::GregorianCalendar& gregorian, CivilDate d, int hour, int minute) {
  UErrorCode status = U_ZERO_ERROR;
  // clear() resets every field, so nothing set for the previous day carries over. ICU months are
  // zero-based, hence month - 1.
  gregorian.clear();
  gregorian.set(d.year, d.month - 1, d.day, hour, minute, 0);
  const UDate at = gregorian.getTime(status);
  EXPECT_TRUE(U_SUCCESS(status));
  // UDate counts milliseconds since the epoch, so it converts directly into a Timestamp.
  return Timestamp(std::chrono::milliseconds(static_cast<long long>(at)));
}

class CalendarAgreement : public testing::TestWithParam<const char*> {};

TEST_P(CalendarAgreement, StartsOfDaysAndWallTimesMatchIcu) {
  const Calendar calendar = *Calendar::forTimeZone(GetParam());
  auto gregorian = icuCalendar(calendar);
  // Checks every day from 1960 through 2040, about 29,600 days for each zone.
  const long long first = Calendar::dayNumber({1960, 1, 1});
  const long long last = Calendar::dayNumber({2040, 12, 31});
  for (long long n = first; n <= last; ++n) {
    const CivilDate day = Calendar::fromDayNumber(n);
    const Timestamp start = *calendar.startOfDay(day);
    ASSERT_EQ(start, icuWallTime(*gregorian, day, 0, 0)) << day.year << "-" << day.month << "-" << day.day;
    ASSERT_EQ(calendar.date(start), day);
    // Each day's end must equal the start of the following civil day, which also covers days of 23
    // and 25 hours.
    ASSERT_EQ(calendar.startOfNextDay(start), *calendar.startOfDay(Calendar::addingDays(day, 1)));
    // On change days in zones that shift at those hours, 1:30 and 2:30 fall in the skipped or
    // repeated hour; 23:45 is an ordinary late time.
    for (const auto& [hour, minute] : {std::pair{1, 30}, std::pair{2, 30}, std::pair{23, 45}}) {
      const Timestamp wall = *calendar.wallTime(day, hour, minute);
      ASSERT_EQ(wall, icuWallTime(*gregorian, day, hour, minute))
          << day.year << "-" << day.month << "-" << day.day << " " << hour << ":" << minute;
    }
  }
}

// Every zone listed runs the whole day loop, including Havana, which changes its clocks at
// midnight.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarAgreement,
                         testing::Values("Asia/Seoul", "America/New_York", "America/Havana", "America/Sao_Paulo",
                                         "Australia/Lord_Howe", "Europe/London"));

} // namespace
} // namespace pelimo
