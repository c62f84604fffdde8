// Next occurrence and label for 1,000 mixed D-Days — what one redraw of the D-Day screen costs.
// Target: 5 ms for the whole list.

#include "core/calendar/Calendar.h"
#include "core/dday/DDayOccurrences.h"
#include "core/dday/DDayReminders.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace pelimo;

std::vector<DDay> mixedDDays(const Calendar& calendar, std::size_t count) {
  std::mt19937 random(12);
  std::uniform_int_distribution<int> year(1990, 2030);
  std::uniform_int_distribution<int> month(1, 12);
  std::uniform_int_distribution<int> day(1, 31);
  std::uniform_int_distribution<int> lunarDay(1, 30);
  std::vector<DDay> list;
  for (std::size_t i = 0; i < count; ++i) {
    DDay dday;
    dday.title = "D-Day " + std::to_string(i);
    const int y = year(random);
    const int m = month(random);
    dday.date = *calendar.startOfDay(CivilDate{y, m, std::min(day(random), Calendar::daysInMonth(y, m))});
    switch (i % 8) {
    case 0: break; // solar one-off
    case 1: dday.repeatRule = DDayRepeatRule::weekly; break;
    case 2: dday.repeatRule = DDayRepeatRule::monthly; break;
    case 3:
      dday.repeatRule = DDayRepeatRule::monthly;
      dday.monthlyLastDay = true;
      break;
    case 4: dday.repeatRule = DDayRepeatRule::yearly; break;
    default: // lunar: one-off, yearly, yearly in a leap month
      dday.calendarKind = DDayCalendarKind::lunar;
      dday.lunarYear = y;
      dday.lunarMonth = m;
      dday.lunarDay = lunarDay(random);
      dday.isLeapMonth = i % 8 == 7;
      if (i % 8 != 5) dday.repeatRule = DDayRepeatRule::yearly;
      break;
    }
    dday.reminderAt = *calendar.wallTime(CivilDate{2025, 1, 1}, 9, 0);
    dday.reminderLeadDays = std::vector<int>{0, 1};
    list.push_back(dday);
  }
  return list;
}

void BM_NextOccurrenceAndLabel(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone(state.range(0) == 0 ? "Asia/Seoul" : "America/New_York");
  const auto list = mixedDDays(calendar, 1000);
  const Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  for (auto _ : state) {
    for (const DDay& dday : list) {
      const Timestamp next = DDayCalc::nextOccurrence(dday, now, calendar);
      std::string text = DDayCalc::label(DDayCalc::daysUntil(next, now, calendar));
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetLabel(calendar.timeZoneId() + ", 1000 D-Days per iteration");
}
BENCHMARK(BM_NextOccurrenceAndLabel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Partition(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  const auto list = mixedDDays(calendar, 1000);
  const Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  for (auto _ : state) benchmark::DoNotOptimize(DDayCalc::partition(list, now, calendar));
}
BENCHMARK(BM_Partition)->Unit(benchmark::kMillisecond);

void BM_DateText(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  const auto list = mixedDDays(calendar, 1000);
  for (auto _ : state) {
    for (const DDay& dday : list) {
      std::string text = DDayCalc::dateText(dday.date, 3, calendar, "ko_KR");
      benchmark::DoNotOptimize(text);
    }
  }
}
BENCHMARK(BM_DateText)->Unit(benchmark::kMillisecond);

void BM_PlannedReminders(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  const auto list = mixedDDays(calendar, 1000);
  const Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  for (auto _ : state) benchmark::DoNotOptimize(DDayCalc::plannedReminders(list, now, 60, 3, 0, calendar));
}
BENCHMARK(BM_PlannedReminders)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
