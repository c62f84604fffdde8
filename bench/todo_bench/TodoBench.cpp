// The to-do list at 1,000 to-dos: the store's start (reading the list file, the plan of its
// reminders), one re-plan (also at 100 and 10,000 to-dos), the screen's first paint, and a search
// keystroke until the narrowed list is painted.
//
// Run it on a display (xvfb-run -a ./todo_bench) to draw through X as on a desktop; without one it
// draws offscreen.

#include "tests/app/todo/TodoFixture.h"

#include "bench/support/GuiBench.h"
#include "app/todo/TodoListView.h"
#include "app/todo/TodoView.h"
#include "core/todo/TodoListStore.h"
#include "platform/settings/ListFileKeyValueStore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <iostream>


namespace pelimo {
namespace {

using namespace std::chrono;
using testing::TodoApp;
using testing::TodoCenter;

// Ten titles, cycled by index. One is in English so that the query SCIENCE can meet a title
// written in another case.
const char* const titles[] = {"가정통신문 회신서 제출", "우유 사기", "치과 예약 확인 전화", "현장 체험 학습 준비물 챙기기",
                              "도서관 책 반납", "Science fair poster", "학부모 상담 신청", "체육복 세탁", "방과후 신청서",
                              "은행 공과금 납부"};

// Varies each field by the index's residue so that every kind of row appears. For example, i = 0
// has notes, is due ten days ago with a time, is important and comes from school. i = 1 has a
// date-only due day nine days ago and a reminder 2,963 minutes ago. i = 3 is done.
std::vector<Todo> sampleTodos(int count)
{
    const Timestamp now = time_point_cast<milliseconds>(system_clock::now());
    std::vector<Todo> list;
    list.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Todo t;
        t.title = std::string(titles[i % 10]) + " " + std::to_string(i);
        t.createdAt = now - hours(i);
        if (i % 3 == 0)
            t.notes = "메모 " + std::to_string(i) + ": 잊지 말고 챙기기";
        if (i % 5 != 4) {
            // Due days run from ten days ago (i = 0) to 49 days ahead (i = 59) and repeat every 60
            // to-dos.
            t.dueAt = now + hours(24 * ((i % 60) - 10));
            t.hasTime = i % 2 == 0;
        }
        if (i % 5 == 1)
            t.reminderAt = now + minutes(37 * i - 3000);
        if (i % 7 == 0)
            t.important = true;
        if (i % 4 == 0) {
            t.sourceAppId = "school";
            t.sourceAppName = "한빛초등학교";
        }
        if (i % 5 == 3) {
            t.done = true;
            t.completedAt = now - hours(i);
        }
        list.push_back(std::move(t));
    }
    return list;
}

std::string sampleEnvelope(int count = 1000)
{
    TodoEnvelope envelope;
    envelope.items = sampleTodos(count);
    return envelope.encode();
}

// Each iteration builds and starts a new store over the same list file, so the timing covers
// reading the list and planning its reminders. The planned counter reads the centre's pending
// reminders after the last iteration.
void BM_StoreStart(benchmark::State& state)
{
    QTemporaryDir dir;
    InMemoryKeyValueStore settings;
    ListFileKeyValueStore files(settings, dir.path().toStdString(), {"pel.todos.v1"});
    files.setData("pel.todos.v1", sampleEnvelope());
    TodoCenter center;
    UNNotifier notifier(center);
    NullCloudKeyValueStore cloud;
    std::size_t items = 0;
    for (auto _ : state) {
        TodoListStore store(PersonalListServices{files, cloud, notifier, {}, {}});
        store.start(false);
        items = store.items().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["todos"] = double(items);
    state.counters["planned"] = double(center.pending.size());
}

// Re-planning grows with the list in a straight line: compare the per-to-do time across the sizes.
void BM_Replan(benchmark::State& state)
{
    InMemoryKeyValueStore settings;
    settings.setData("pel.todos.v1", sampleEnvelope(static_cast<int>(state.range(0))));
    TodoCenter center;
    UNNotifier notifier(center);
    NullCloudKeyValueStore cloud;
    TodoListStore store(PersonalListServices{settings, cloud, notifier, {}, {}});
    // Started once, outside the loop, so that only the re-plan is timed.
    store.start(false);
    for (auto _ : state)
        store.rescheduleReminders();
    state.counters["planned"] = double(center.pending.size());
    // The count as an inverted iteration-invariant rate gives the time per to-do. For example,
    // 1,000 to-dos at 2 ms per iteration reports 2 µs.
    state.counters["per_todo"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Shared by both screen benchmarks. The 1,000 to-dos go both into the app's defaults and into its
// store, then the window is shown and awaited until exposed.
struct ScreenSetup {
    ScreenSetup()
    {
        for (const Todo& t : sampleTodos(1000))
            envelope.items.push_back(t);
        app.defaults.setData("pel.todos.v1", envelope.encode());
        app.store->replaceAll(envelope);
        window.resize(1040, 720);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            std::cerr << "the window was not exposed\n";
    }
    TodoEnvelope envelope;
    TodoApp app;
    QMainWindow window;
};

// Made on first use by setup() and reset in main before the QApplication goes, while the widgets
// still have their application.
std::unique_ptr<ScreenSetup> screenSetup;

ScreenSetup& setup()
{
    if (!screenSetup)
        screenSetup = std::make_unique<ScreenSetup>();
    return *screenSetup;
}

void BM_FirstPaint(benchmark::State& state)
{
    ScreenSetup& s = setup();
    for (auto _ : state) {
        // Removes the previous view and drains pending events before the timer starts, so that
        // cleanup is not timed.
        delete s.window.takeCentralWidget();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        auto* view = new TodoView(*s.app.model, *s.app.store);
        s.window.setCentralWidget(view);
        view->show();
        // Delivers posted events and then repaints synchronously, so the measured time ends with
        // the list drawn.
        QCoreApplication::sendPostedEvents();
        view->list()->viewport()->repaint();
        view->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.counters["rows"] = double(view->list()->model()->rowCount());
        // This wait falls outside the manual time and lets the window settle between iterations.
        QTest::qWait(50);
    }
}

void BM_SearchKeystroke(benchmark::State& state)
{
    ScreenSetup& s = setup();
    auto* view = new TodoView(*s.app.model, *s.app.store);
    s.window.setCentralWidget(view);
    view->show();
    QTest::qWait(100);
    // The queries cycle every six keystrokes. The empty query restores the full list before the
    // cycle starts again.
    const QString queries[] = {QStringLiteral("우"), QStringLiteral("우유"), QStringLiteral("우유 사기 1"),
                               QStringLiteral("SCIENCE"), QStringLiteral("메모"), QString()};
    std::size_t next = 0;
    for (auto _ : state) {
        const QString& query = queries[next++ % std::size(queries)];
        QElapsedTimer timer;
        timer.start();
        view->searchField()->setText(query);
        QCoreApplication::sendPostedEvents();
        view->list()->viewport()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        QTest::qWait(20);
    }
}

BENCHMARK(BM_StoreStart)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Replan)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(50);
// With UseManualTime the figure is the SetIterationTime value, not the wall time of the whole loop
// body.
BENCHMARK(BM_FirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
} // namespace pelimo

int main(int argc, char** argv)
{
    const auto app = pelimo::bench::guiApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    pelimo::screenSetup.reset();
    return 0;
}
