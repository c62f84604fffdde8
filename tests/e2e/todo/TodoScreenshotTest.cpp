/*
 * Screenshot tests of the to-do screen: the list with a highlighted row, the add, edit and draft
 * sheets, a row's context menu and its delete confirmation, an empty search, the notice strip
 * shown when saving fails, and the empty screen. sample() supplies five varied to-dos, and save()
 * writes each picture and checks it. Every switch to the dark theme is followed by a return to
 * light before the next step, so each shot starts from the light theme.
 */
#include "tests/app/todo/TodoFixture.h"

#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/style/Theme.h"
#include "app/todo/TodoAddSheet.h"
#include "app/todo/TodoListView.h"
#include "app/todo/TodoView.h"
#include "core/calendar/Calendar.h"
#include "core/todo/TodoEnvelope.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>


namespace pelimo {
namespace {

using namespace std::chrono;
using testing::TodoApp;

// Milliseconds since the epoch, truncated to the Timestamp resolution.
Timestamp nowMs() { return time_point_cast<milliseconds>(system_clock::now()); }

// Writes the picture ("@2x" in its name at scale 2), with every window on the screen.
void save(QWidget& widget, QString name)
{
    // The screenshot folder is created on first use, so saving does not depend on it already
    // existing.
    const QString dir = testing::screenshotFolder();
    QDir().mkpath(dir);
    const QImage shot = widget.grab().toImage();
    if (widget.devicePixelRatioF() > 1.5)
        name.replace(QStringLiteral(".png"), QStringLiteral("@2x.png"));
    ASSERT_TRUE(shot.save(dir + QLatin1Char('/') + name));
    testing::expectWindowsOnScreen(name.toStdString());
    // A grab that shows nothing fails the test, with the file name printed.
    EXPECT_TRUE(testing::showsSomething(shot)) << name.toStdString();
}

// Five to-dos covering each row style: overdue with notes and a source, timed today with a
// reminder and marked important, a long title due in three days, a bare one, and a completed one.
std::vector<Todo> sample()
{
    const Calendar calendar = Calendar::system();
    const Timestamp now = nowMs();
    const Timestamp today = calendar.startOfDay(now);
    // Each creation time is `age` before now, so the items were made at different moments.
    auto make = [&](std::string title, minutes age) {
        Todo t;
        t.title = std::move(title);
        t.createdAt = now - age;
        return t;
    };
    std::vector<Todo> list;
    Todo overdue = make("가정통신문 회신서 제출", minutes(3000));
    // Start of yesterday with no time, so the to-do is past due.
    overdue.dueAt = today - hours(24);
    overdue.hasTime = false;
    overdue.notes = "담임 선생님께 직접 전달하기";
    overdue.sourceAppId = "school";
    overdue.sourceAppName = "한빛초등학교";
    list.push_back(overdue);
    Todo timed = make("치과 예약 확인 전화", minutes(200));
    // Due today at 17:30 with its reminder at 17:00, both counted from the start of today.
    timed.dueAt = today + hours(17) + minutes(30);
    timed.hasTime = true;
    timed.reminderAt = today + hours(17);
    timed.important = true;
    list.push_back(timed);
    Todo later = make("현장 체험 학습 준비물 챙기기: 도시락, 물, 편한 운동화, 모자와 자외선 차단제까지 빠짐없이", minutes(100));
    later.dueAt = today + hours(24 * 3);
    later.hasTime = false;
    later.sourceAppId = "science";
    later.sourceAppName = "과학 동아리";
    list.push_back(later);
    list.push_back(make("우유 사기", minutes(30)));
    Todo done = make("도서관 책 반납", minutes(5000));
    done.done = true;
    // Completed three hours ago, long after its creation 5000 minutes back.
    done.completedAt = now - hours(3);
    done.notes = "두 권";
    list.push_back(done);
    return list;
}

TEST(TodoScreenshot, WritesTheScreenAndItsSheets)
{
    TodoApp app;
    for (const Todo& t : sample())
        app.store->upsert(t);

    AvatarImages avatars;
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelimo"));
    // The window's content is built from the model's feed, overview and updates plus the avatar
    // images, with the last slot left null.
    auto* content = new InboxWindowContent({app.model->feed(), app.model->overview(), app.model->updates(), &avatars,
                                            nullptr});
    auto* view = new TodoView(*app.model, *app.store, content);
    content->setScreen(SidebarItem::Kind::todo, view);
    window.setCentralWidget(content);
    window.resize(1040, 680);
    // The overview is given the store's items directly, before the to-do screen is selected.
    app.model->overview()->setTodos(app.store->items());
    app.model->feed()->setSelection(SidebarItem::todo());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // With items in the store, the view shows its list rather than an empty state.
    ASSERT_EQ(view->currentContent(), view->list());

    // A reminder click rings its to-do.
    app.model->setPendingTodoItemId(app.store->items()[1].id.text());
    // QTRY_VERIFY polls, processing events, until the view reports a highlighted item.
    QTRY_VERIFY(view->highlightedId());
    QTest::qWait(500);
    save(window, QStringLiteral("todo-screen.png"));

    Theme::apply(ThemeMode::dark);
    QTest::qWait(100);
    save(window, QStringLiteral("todo-screen-dark.png"));
    Theme::apply(ThemeMode::light);
    QTest::qWait(100);

    view->openAdd();
    ASSERT_TRUE(view->sheet());
    QTest::qWait(200);
    save(*view->sheet(), QStringLiteral("todo-sheet-add.png"));
    testing::expectButtonsInside(view->sheet(), "todo-sheet-add");
    Theme::apply(ThemeMode::dark);
    QTest::qWait(50);
    save(*view->sheet(), QStringLiteral("todo-sheet-add-dark.png"));
    Theme::apply(ThemeMode::light);
    // Rejecting closes the sheet; QTRY_VERIFY then waits until the view no longer holds it, before
    // another can open.
    view->sheet()->reject();
    QTRY_VERIFY(!view->sheet());

    // A copy of the second item is edited, and its notes are filled in before the shot.
    Todo edited = app.store->items()[1];
    view->openEdit(edited);
    ASSERT_TRUE(view->sheet());
    view->sheet()->notesField()->setPlainText(QStringLiteral("진료 카드 챙기기"));
    QTest::qWait(200);
    save(*view->sheet(), QStringLiteral("todo-sheet-edit.png"));
    testing::expectButtonsInside(view->sheet(), "todo-sheet-edit");
    Theme::apply(ThemeMode::dark);
    QTest::qWait(50);
    save(*view->sheet(), QStringLiteral("todo-sheet-edit-dark.png"));
    Theme::apply(ThemeMode::light);
    view->sheet()->reject();
    QTRY_VERIFY(!view->sheet());

    // Setting a pending draft opens the sheet without a call on the view, so the test polls for
    // it.
    app.model->setPendingTodoDraft(MessageDraft{"d", "학부모 상담 신청서 내기", "school", "한빛초등학교", std::nullopt});
    QTRY_VERIFY(view->sheet());
    // The reminder is switched on so the draft sheet shows its reminder fields.
    view->sheet()->reminderSwitch()->setChecked(true);
    QTest::qWait(200);
    save(*view->sheet(), QStringLiteral("todo-sheet-draft.png"));
    testing::expectButtonsInside(view->sheet(), "todo-sheet-draft");
    Theme::apply(ThemeMode::dark);
    QTest::qWait(50);
    save(*view->sheet(), QStringLiteral("todo-sheet-draft-dark.png"));
    Theme::apply(ThemeMode::light);
    view->sheet()->reject();
    QTRY_VERIFY(!view->sheet());

    // A row's menu opened at the screen's bottom-right corner: whole on the screen. Its "삭제"
    // asks first, and "취소" keeps the to-do.
    const QPoint corner = window.screen()->availableGeometry().bottomRight() - QPoint(2, 2);
    QWidget* rows = view->list()->viewport();
    // Sends a mouse context-menu event to each row in turn until a menu appears; the watcher lives
    // only for one call and hands the menu to `look`.
    const auto openMenu = [&](const std::function<void(QMenu*)>& look) {
        bool menuSeen = false;
        const auto watch = testing::whenMenuShown([&](QMenu* menu) {
            menuSeen = true;
            look(menu);
        });
        for (int row = 0; row < view->list()->model()->rowCount() && !menuSeen; ++row) {
            const QRect rect = view->list()->visualRect(view->list()->model()->index(row, 0));
            // Local position at the row's centre, global position at the screen's corner, so the
            // menu is asked to open where it cannot fit.
            QContextMenuEvent event(QContextMenuEvent::Mouse, rect.center(), corner);
            QApplication::sendEvent(rows, &event);
        }
        EXPECT_TRUE(menuSeen);
    };
    testing::inBothThemes([&](const QString& suffix) {
        openMenu([&](QMenu* menu) {
            QTest::qWait(50);
            testing::shoot(menu, QStringLiteral("todo-row-menu") + suffix);
            // The menu must reach back over a point just inside the corner, showing it was moved
            // onto the screen.
            EXPECT_TRUE(menu->geometry().contains(corner - QPoint(4, 4))) << testing::describeRect(menu->geometry());
        });
    });
    openMenu([&](QMenu* menu) {
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("삭제"))
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    });
    // Counted before confirming, so the check below shows that cancelling deleted nothing.
    const std::size_t before = app.store->items().size();
    QTRY_VERIFY(view->deleteConfirmation());
    testing::expectConfirmationUsable(view->deleteConfirmation(), QStringLiteral("todo-delete-confirmation"));
    // The escape button is the confirmation's cancel.
    view->deleteConfirmation()->escapeButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(app.store->items().size(), before);

    // A query that matches no to-do, for the empty-search picture.
    view->setQuery(QStringLiteral("없는 할 일"));
    QTest::qWait(100);
    save(window, QStringLiteral("todo-search-empty.png"));
}

// A damaged list whose previous version reads, in a data folder that has become a file: the strip
// over the list says the save failed and why, and offers the previous version, all of it in sight.
TEST(TodoScreenshot, TheNoticeStripWhenTheListCannotBeSaved)
{
    // A previous envelope that reads and a current file cut off mid-array are written first, so
    // the app loads from the previous version.
    QTemporaryDir folder;
    const auto data = TodoApp::dataFolder(folder);
    std::filesystem::create_directories(data);
    TodoEnvelope previous;
    previous.items = sample();
    std::ofstream(data / "pel.todos.v1.previous") << previous.encode();
    std::ofstream(data / "pel.todos.v1") << R"({"items":[)";
    TodoApp app({}, nullptr, &folder);
    // After loading, the data folder is moved away and a plain file is put at its path, so the
    // next save cannot write there.
    std::filesystem::rename(data, data.parent_path() / "moved");
    std::ofstream(data) << "a file where the data folder belongs";
    // This upsert triggers the failing save that the strip reports.
    app.store->upsert(sample()[3]);

    QMainWindow window;
    auto* view = new TodoView(*app.model, *app.store);
    window.setCentralWidget(view);
    testing::shootUnsavedListNotice(&window, view->noticeLabel(), QStringLiteral("todo-notice"));
}

// No items at all, on a smaller window, for the empty screen.
TEST(TodoScreenshot, WritesTheEmptyScreen)
{
    TodoApp app;
    QMainWindow window;
    auto* view = new TodoView(*app.model, *app.store);
    window.setCentralWidget(view);
    window.resize(760, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);
    save(window, QStringLiteral("todo-empty.png"));
}

} // namespace
} // namespace pelimo
