// Next occurrence and label for 1,000 mixed D-Days — what one redraw of the D-Day screen costs.
// Target: 5 ms for the whole list.
//
// Then the store and the screen with the same 1,000 D-Days: loading the stored list (with its
// first plan), a full re-plan, the screen's first paint and one search keystroke (the list
// filtered, rebuilt and painted). Targets: 50 ms each, 16 ms for the keystroke.

#include "app/inbox/ToolbarSearchField.h"
#include "app/dday/DDayStoreModel.h"
#include "app/dday/DDayView.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDayOccurrences.h"
#include "core/dday/DDayReminders.h"
#include "core/ddaystore/DDayStore.h"
#include "core/notify/ReminderSchedule.h"
#include "core/personal/CloudKeyValueStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/QuietCenter.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <unicode/locid.h>

#include <map>

#include <random>

namespace {

using namespace pelimo;

// Seed 12 makes every run build the same list. The index picks the kind in a cycle of eight (0
// solar one-off, 1 weekly, 2 monthly, 3 monthly on the last day, 4 yearly, 5 lunar one-off, 6
// lunar yearly, 7 lunar yearly in a leap month), so 1,000 D-Days hold 125 of each kind.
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
    // The drawn day is clamped to the month's length, so a drawn 31 in February 2023 becomes 28.
    // Lunar D-Days reuse the same year and month as their lunar fields.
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
      // Only kind 5 is left without a repeat rule, which makes it the lunar one-off.
      if (i % 8 != 5) dday.repeatRule = DDayRepeatRule::yearly;
      break;
    }
    // Every D-Day shares one reminder, 9:00 local on 2025-01-01, with lead days 0 and 1, so
    // planning work is the same per D-Day whatever its kind.
    dday.reminderAt = *calendar.wallTime(CivilDate{2025, 1, 1}, 9, 0);
    dday.reminderLeadDays = std::vector<int>{0, 1};
    list.push_back(dday);
  }
  return list;
}

void BM_NextOccurrenceAndLabel(benchmark::State& state) {
  // Argument 0 runs in Seoul and 1 in New York. The fixed 15:00 on 2025-12-13 is read as wall time
  // in that zone, so both runs start from the same local moment.
  const Calendar calendar = *Calendar::forTimeZone(state.range(0) == 0 ? "Asia/Seoul" : "America/New_York");
  const auto list = mixedDDays(calendar, 1000);
  const Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  for (auto _ : state) {
    for (const DDay& dday : list) {
      const Timestamp next = DDayCalc::nextOccurrence(dday, now, calendar);
      std::string text = DDayCalc::label(DDayCalc::daysUntil(next, now, calendar));
      // Keeping each label alive stops the compiler from dropping the occurrence and label work as
      // unused.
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
  // Each iteration partitions the whole 1,000-item list from scratch against the same now.
  for (auto _ : state) benchmark::DoNotOptimize(DDayCalc::partition(list, now, calendar));
}
BENCHMARK(BM_Partition)->Unit(benchmark::kMillisecond);

void BM_DateText(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  const auto list = mixedDDays(calendar, 1000);
  for (auto _ : state) {
    for (const DDay& dday : list) {
      // Only the date formatting is timed here; no next occurrence is computed, so the cost is the
      // text for each stored date in the ko_KR locale.
      std::string text = DDayCalc::dateText(dday.date, 3, calendar, "ko_KR");
      benchmark::DoNotOptimize(text);
    }
  }
}
BENCHMARK(BM_DateText)->Unit(benchmark::kMillisecond);

// Planning grows with the list in a straight line: compare the per-D-Day time across the sizes.
void BM_PlannedReminders(benchmark::State& state) {
  const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  const auto list = mixedDDays(calendar, static_cast<std::size_t>(state.range(0)));
  const Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  for (auto _ : state) benchmark::DoNotOptimize(DDayCalc::plannedReminders(list, now, 60, 3, 0, calendar));
  // The iteration-invariant rate gives D-Days per second, and kInvert turns that into seconds per
  // D-Day. For example, 1,000 D-Days at 2 ms per iteration report 2 µs each, which can then be
  // compared across the three sizes.
  state.counters["per_dday"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlannedReminders)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A notification centre that keeps its requests in the desktop centre's schedule, without the desktop.
class KeepingCenter final : public pelimo::testing::QuietCenter {
public:
  // The time is fixed when the centre is built, so each request is added to the schedule against
  // that moment and not against the clock.
  explicit KeepingCenter(Timestamp now) : now(now) {}
  // Requests go into the kept schedule, so pending and remove see what earlier plans registered,
  // as a real centre would.
  void add(const NotificationRequest& request) override { schedule.add(request, now); }
  std::vector<NotificationRequest> pendingRequests() const override { return schedule.pending(); }
  void removePendingRequests(const std::vector<std::string>& ids) override { schedule.remove(ids); }
  Timestamp now;
  ReminderSchedule schedule;
};

struct StoreSetup {
  // The list is encoded into the in-memory defaults before any store exists, so each open() starts
  // from the same stored list.
  explicit StoreSetup(std::size_t count = 1000) {
    DDayEnvelope envelope;
    envelope.items = mixedDDays(calendar, count);
    defaults.setData("pel.ddays.v2", envelope.encode());
  }
  std::unique_ptr<DDayStore> open() {
    auto store = std::make_unique<DDayStore>(
        PersonalListServices{defaults, cloud, notifier, [this] { return now; }, [this] { return calendar; }});
    store->start(false);
    return store;
  }
  // Members initialise in this order: now needs calendar, the centre needs now and the notifier
  // needs the centre, so reordering them would read members not yet built.
  Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
  Timestamp now = *calendar.wallTime(CivilDate{2025, 12, 13}, 15, 0);
  InMemoryKeyValueStore defaults;
  NullCloudKeyValueStore cloud;
  KeepingCenter center{now};
  UNNotifier notifier{center, TriggerCalendar::gregorian("Asia/Seoul")};
};

void BM_StoreLoad(benchmark::State& state) {
  StoreSetup setup;
  for (auto _ : state) {
    // A new store per iteration: read, decode and first plan are timed, and so is the store's
    // destruction at the end of the iteration.
    auto store = setup.open();
    benchmark::DoNotOptimize(store->items().size());
  }
  state.SetLabel("1000 D-Days: read, decode, migrate, first plan");
}
BENCHMARK(BM_StoreLoad)->Unit(benchmark::kMillisecond);

void BM_FullReplan(benchmark::State& state) {
  StoreSetup setup(static_cast<std::size_t>(state.range(0)));
  auto store = setup.open();
  // The same store is re-planned on each pass. Because the centre keeps its schedule, each pass
  // starts with the previous pass's requests still pending.
  for (auto _ : state) store->rescheduleReminders();
  state.SetLabel("withdraw 24 identifiers per D-Day, plan and register 60");
  state.counters["per_dday"] =
      benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}
BENCHMARK(BM_FullReplan)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

struct ScreenSetup : StoreSetup {
  ScreenSetup() {
    auto opened = open();
    // The model takes shared ownership, so the opened store moves from unique to shared ownership.
    store = std::shared_ptr<DDayStore>(std::move(opened));
    model = std::make_unique<DDayStoreModel>(store, [this] { return now; }, calendar, &notifier);
  }
  std::shared_ptr<DDayStore> store;
  std::unique_ptr<DDayStoreModel> model;
};

void BM_ScreenFirstPaint(benchmark::State& state) {
  ScreenSetup setup;
  for (auto _ : state) {
    // The view is built and destroyed inside the iteration, so both count towards the first-paint
    // time.
    DDayView view(setup.model.get(), nullptr);
    view.resize(760, 640);
    view.show();
    // The list lays its rows out from the event loop; the paint follows the layout.
    QCoreApplication::processEvents();
    // repaint draws at once, so the paint falls inside the timed iteration instead of being left
    // to a later event.
    view.list()->viewport()->repaint();
    benchmark::DoNotOptimize(view.rowKeys().size());
  }
  state.SetLabel("1000 D-Days: screen built, shown and its list painted");
}
BENCHMARK(BM_ScreenFirstPaint)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  ScreenSetup setup;
  DDayView view(setup.model.get(), nullptr);
  view.resize(760, 640);
  view.show();
  QCoreApplication::processEvents();
  view.list()->viewport()->repaint();
  // The flag flips each iteration, so consecutive keystrokes always change the filter and never
  // repeat the same text.
  bool longer = false;
  for (auto _ : state) {
    // Alternates between "D-Day 1" (111 matches) and "D-Day 12" (11), as typing and erasing does.
    view.search()->setText(longer ? QStringLiteral("D-Day 12") : QStringLiteral("D-Day 1"));
    // This lets the text change's filtering and relayout run before the forced paint.
    QCoreApplication::processEvents();
    view.list()->viewport()->repaint();
    longer = !longer;
  }
  state.SetLabel("filter, rebuild and paint");
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  // The offscreen platform is set only when none is given, so the benchmark runs without a display
  // but can still be pointed at a real one.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  UErrorCode status = U_ZERO_ERROR;
  // ICU's default locale is set to ko_KR before any formatting runs.
  icu::Locale::setDefault(icu::Locale("ko_KR"), status);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Unrecognised flags end the run with 1 before any benchmark starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
