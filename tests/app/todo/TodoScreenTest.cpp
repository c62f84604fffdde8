#include "tests/app/todo/TodoFixture.h"
#include "tests/support/FormProbes.h"
#include "tests/support/FullDiskSettings.h"

#include "app/personal/PersonalListHost.h"

#include "app/todo/TodoAddSheet.h"
#include "app/todo/TodoListView.h"
#include "app/todo/TodoView.h"
#include "core/calendar/Calendar.h"
#include "core/personal/CloudKeyValueStore.h"
#include "core/todo/TodoListStore.h"
#include "core/todo/TodoReminders.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QAccessible>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>

#include <fstream>
#include <sys/stat.h>

namespace pelimo {
namespace {

using namespace std::chrono;
using testing::TodoApp;

// Cut to whole milliseconds so it converts to Timestamp; offsets such as nowMs() + hours(3) then
// stay on that grid.
Timestamp nowMs() { return time_point_cast<milliseconds>(system_clock::now()); }

// Each one made a millisecond after the previous, so "newest first" never meets a tie.
Todo todo(std::string title, std::optional<std::string> notes = std::nullopt)
{
    // One counter for the whole process, so the order holds across tests as well: the third call
    // anywhere adds 3 ms.
    static int made = 0;
    Todo t;
    t.title = std::move(title);
    t.notes = std::move(notes);
    // Adding the running count rather than a fixed step keeps createdAt rising from call to call
    // whenever the default createdAt is the same.
    t.createdAt += std::chrono::milliseconds(++made);
    return t;
}

// The screen in a window of the size the main window gives it.
struct Screen {
    // The view shares the app's model and store, so changes made through the store show up on this
    // screen.
    explicit Screen(TodoApp& app)
        : view(*app.model, *app.store)
    {
        view.resize(760, 600);
        view.show();
        // Waiting for exposure lets layout run, so cardRectOf, visibility and click positions used
        // later refer to laid-out rows.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    TodoView view;
};

// Covers the empty placeholder, the trimming of the title and the optional fields that a plain add
// leaves unset.
TEST(TodoScreen, AddingFromTheEmptyScreen)
{
    TodoApp app;
    Screen screen(app);
    EXPECT_EQ(screen.view.currentContent(), screen.view.emptyPlaceholder());
    EXPECT_EQ(screen.view.subtitleLabel()->text(), QStringLiteral("모두 완료 · 이 기기에 저장"));

    screen.view.addButton()->click();
    TodoAddSheet* sheet = screen.view.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->caption()->text(), QStringLiteral("새 할 일"));
    EXPECT_EQ(sheet->confirmButton()->text(), QStringLiteral("추가"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    // Only spaces and a tab trim to nothing, so the add button stays off; its enabled state
    // follows the trimmed text.
    sheet->titleField()->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    sheet->titleField()->setText(QStringLiteral("  회신서 제출\t"));
    ASSERT_TRUE(sheet->confirmButton()->isEnabled());
    // Return in the title field confirms as the button would; QTRY polls until the sheet is gone.
    QTest::keyClick(sheet->titleField(), Qt::Key_Return);
    QTRY_VERIFY(!screen.view.sheet());

    ASSERT_EQ(app.store->items().size(), 1u);
    const Todo& saved = app.store->items()[0];
    // The leading spaces and the trailing tab are cut before saving.
    EXPECT_EQ(saved.title, "회신서 제출");
    EXPECT_FALSE(saved.notes || saved.dueAt || saved.hasTime || saved.reminderAt || saved.sourceAppId);
    EXPECT_FALSE(saved.important.has_value()); // absent, not false
    EXPECT_FALSE(saved.done);
    // Even a brand-new to-do carries an update stamp.
    EXPECT_TRUE(saved.updatedAt);
    EXPECT_EQ(screen.view.currentContent(), screen.view.list());
    // The subtitle counts the to-dos still open, here one.
    EXPECT_EQ(screen.view.subtitleLabel()->text(), QStringLiteral("남은 할 일 1"));
}

TEST(TodoScreen, SearchFiltersRowsButNotTheSubtitle)
{
    TodoApp app;
    app.store->upsert(todo("abc 사기"));
    app.store->upsert(todo("우유", "Abc 마트"));
    app.store->upsert(todo("빵"));
    Screen screen(app);

    // Collects titles in display order, skipping model entries that carry no to-do.
    auto rows = [&] {
        std::vector<std::string> titles;
        const TodoListModel* model = screen.view.list()->listModel();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->entry(row).todo)
                titles.push_back(model->entry(row).todo->title);
        return titles;
    };
    // "ABC" matches "abc" in one title and "Abc" in the other's notes, so matching ignores case
    // and also searches notes.
    screen.view.searchField()->setText(QStringLiteral("ABC"));
    // "우유" was made after "abc 사기", so with no due dates it comes first; "빵" does not match.
    EXPECT_EQ(rows(), (std::vector<std::string>{"우유", "abc 사기"})); // undated: newest first
    // The subtitle still counts all three open to-dos, not only the rows that match.
    EXPECT_EQ(screen.view.subtitleLabel()->text(), QStringLiteral("남은 할 일 3"));

    // A space, an ideographic space and a tab count as no query, so all three rows return.
    screen.view.searchField()->setText(QStringLiteral(" \u3000\t"));
    EXPECT_EQ(rows().size(), 3u);

    screen.view.searchField()->setText(QStringLiteral("  없는 말 "));
    EXPECT_EQ(screen.view.currentContent(), screen.view.searchPlaceholder());
    // The placeholder quotes the query with its surrounding spaces cut.
    EXPECT_EQ(screen.view.searchPlaceholderTitle()->text(), QStringLiteral("\u201C없는 말\u201D에 대한 결과 없음"));
    EXPECT_EQ(screen.view.subtitleLabel()->text(), QStringLiteral("남은 할 일 3"));
}

TEST(TodoScreen, CheckCircleCompletesAndReopens)
{
    TodoApp app;
    Todo t = todo("우유");
    // A reminder three hours ahead is scheduled as soon as the to-do is upserted, which the next
    // assertion relies on.
    t.reminderAt = nowMs() + hours(3);
    app.store->upsert(t);
    const std::string reminder = TodoCalc::reminderIdentifier(t.id);
    ASSERT_TRUE(app.center.pending.contains(reminder));
    Screen screen(app);

    const std::string id = t.id.text();
    auto clickCircle = [&] {
        // An empty rectangle would mean the row is not laid out and the click would land nowhere;
        // an ASSERT failure here leaves only the lambda.
        const QRect card = screen.view.list()->cardRectOf(id);
        ASSERT_FALSE(card.isEmpty());
        QTest::mouseClick(screen.view.list()->viewport(), Qt::LeftButton, {},
                          TodoRowDelegate::checkRect(card).center());
    };
    clickCircle();
    ASSERT_TRUE(app.store->items()[0].done);
    EXPECT_TRUE(app.store->items()[0].completedAt);
    // Completing removes the scheduled reminder by its identifier.
    EXPECT_FALSE(app.center.pending.contains(reminder)); // a completed to-do reminds no more
    const auto firstStamp = app.store->items()[0].updatedAt;

    clickCircle();
    EXPECT_FALSE(app.store->items()[0].done);
    EXPECT_FALSE(app.store->items()[0].completedAt);
    EXPECT_NE(app.store->items()[0].updatedAt, std::nullopt);
    // GE rather than GT, since both toggles can fall in the same millisecond.
    EXPECT_GE(*app.store->items()[0].updatedAt, *firstStamp);
    // Reopening schedules the reminder again under the same identifier.
    EXPECT_TRUE(app.center.pending.contains(reminder));

    // A click on the card beside the circle changes nothing.
    const QRect card = screen.view.list()->cardRectOf(id);
    // The centre of the card lies outside the circle, so this click must not toggle the to-do.
    QTest::mouseClick(screen.view.list()->viewport(), Qt::LeftButton, {}, card.center());
    EXPECT_FALSE(app.store->items()[0].done);
}

// The list is reached with Tab and used from the keyboard as with the mouse: Space completes the
// focused to-do, Return asks to edit it, Delete asks to remove it.
TEST(TodoScreen, TheListIsUsedFromTheKeyboard)
{
    TodoApp app;
    app.store->upsert(todo("우유"));
    Screen screen(app);
    TodoListView* list = screen.view.list();
    // The focus policy must include Tab so the list can be reached with the keyboard.
    EXPECT_TRUE(list->focusPolicy() & Qt::TabFocus);
    list->setFocus(Qt::TabFocusReason);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    // Sending FocusIn by hand runs the list's own focus handling, which must choose a current row
    // for the keys below to act on.
    QCoreApplication::sendEvent(list, &focusIn); // offscreen windows are not active; the list acts as if
    ASSERT_TRUE(list->currentIndex().isValid());

    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(app.store->items()[0].done);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(app.store->items()[0].done);

    QSignalSpy edits(list, &TodoListView::editRequested);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0][0].value<Todo>().title, "우유");

    QTest::keyClick(list, Qt::Key_Delete);
    QMessageBox* box = screen.view.deleteConfirmation();
    ASSERT_TRUE(box);
    // Rejecting answers the question with no, leaving the to-do in place.
    box->reject();
}

// A screen reader reads a to-do's row as it shows: its state, importance, title, notes, due date
// (past or not), reminder and source; a completed one its completion.
TEST(TodoScreen, ARowIsReadAsItShows)
{
    TodoApp app;
    Todo open = todo("가정통신문 제출", "서명\n받아서");
    open.important = true;
    // Due 48 hours ago, so the row is read as past ("지남").
    open.dueAt = nowMs() - hours(48);
    open.reminderAt = nowMs() + hours(3);
    open.sourceAppName = "한빛초등학교";
    // Notes hold a line break; the spoken text is expected to read it as a space ("서명 받아서").
    app.store->upsert(open);
    Todo done = todo("우유");
    done.done = true;
    done.completedAt = nowMs();
    app.store->upsert(done);
    Screen screen(app);

    TodoListView* list = screen.view.list();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(face, nullptr);
    const auto said = [&](const Todo& t) {
        // Assumes the accessible child at an index is the row at the same model index.
        return face->child(list->listModel()->rowOf(t.id.text()))->text(QAccessible::Name);
    };
    const QString openText = said(open);
    for (const char* part : {"완료 안 됨", "중요", "가정통신문 제출", "서명 받아서", "지남", "알림 있음", "한빛초등학교"})
        EXPECT_TRUE(openText.contains(QString::fromUtf8(part))) << openText.toStdString() << " lacks " << part;
    const QString doneText = said(done);
    // A completed to-do is read with its state first, then its title, and ends with its
    // completion.
    EXPECT_TRUE(doneText.startsWith(QStringLiteral("완료됨, 우유"))) << doneText.toStdString();
    EXPECT_TRUE(doneText.endsWith(QStringLiteral(" 완료"))) << doneText.toStdString();
}

TEST(TodoScreen, RevealHighlightsAndConsumesThePendingId)
{
    TodoApp app;
    const Todo a = todo("가");
    const Todo b = todo("나");
    app.store->upsert(a);
    app.store->upsert(b);
    Screen screen(app);

    // Unknown id: nothing happens and it stays pending.
    app.model->setPendingTodoItemId(std::string("00000000-0000-0000-0000-000000000000"));
    QTest::qWait(50);
    EXPECT_EQ(app.model->pendingTodoItemId(), std::string("00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(screen.view.highlightedId());

    // The id in lower case names no to-do.
    std::string lower = a.id.text();
    // Matching is by exact text, so this lowered copy names no to-do whenever text() has
    // upper-case letters.
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    app.model->setPendingTodoItemId(lower);
    QTest::qWait(50);
    EXPECT_FALSE(screen.view.highlightedId());

    // A match is highlighted and the pending id is cleared, so the same reveal does not run twice.
    app.model->setPendingTodoItemId(a.id.text());
    QTRY_COMPARE(screen.view.highlightedId(), std::optional<std::string>(a.id.text()));
    EXPECT_FALSE(app.model->pendingTodoItemId());

    // A second reveal within two seconds keeps its highlight when the first one's time is up.
    QTest::qWait(1200);
    app.model->setPendingTodoItemId(b.id.text());
    QTRY_COMPARE(screen.view.highlightedId(), std::optional<std::string>(b.id.text()));
    QTest::qWait(1000);
    EXPECT_EQ(screen.view.highlightedId(), std::optional<std::string>(b.id.text()));
    // The second highlight itself ends within three seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!screen.view.highlightedId(), 3000);

    // A to-do hidden by the search is still taken: highlighted (no row to ring) and consumed.
    screen.view.searchField()->setText(QStringLiteral("가"));
    app.model->setPendingTodoItemId(b.id.text());
    QTRY_COMPARE(screen.view.highlightedId(), std::optional<std::string>(b.id.text()));
    EXPECT_FALSE(app.model->pendingTodoItemId());

    // While a placeholder shows, the id waits for the list.
    screen.view.searchField()->setText(QStringLiteral("없음"));
    app.model->setPendingTodoItemId(a.id.text());
    QTest::qWait(50);
    EXPECT_TRUE(app.model->pendingTodoItemId());
    screen.view.searchField()->clear();
    // Clearing the search brings the list back, and the waiting id is then taken.
    QTRY_VERIFY(!app.model->pendingTodoItemId());
}

TEST(TodoScreen, DraftReplacesTheAddSheetAndIsUsedUp)
{
    TodoApp app;
    Screen screen(app);
    screen.view.openAdd();
    // QPointer turns null once the add sheet is deleted, which is how its replacement by the draft
    // sheet is seen.
    QPointer<TodoAddSheet> addSheet = screen.view.sheet();
    ASSERT_TRUE(addSheet);

    // The draft's fields in order are its own id, title, source app id, source app name and icon,
    // as the assertions on the saved to-do bear out.
    app.model->setPendingTodoDraft(MessageDraft{"d1", "가정통신문 회신", "app-1", "한빛초", std::nullopt});
    QTRY_VERIFY(!addSheet);
    TodoAddSheet* draftSheet = screen.view.sheet();
    ASSERT_TRUE(draftSheet);
    EXPECT_EQ(draftSheet->caption()->text(), QStringLiteral("할 일로 저장"));
    EXPECT_EQ(draftSheet->confirmButton()->text(), QStringLiteral("추가"));
    EXPECT_EQ(draftSheet->titleField()->text(), QStringLiteral("가정통신문 회신"));
    ASSERT_TRUE(draftSheet->sourceLine());
    EXPECT_EQ(draftSheet->sourceLine()->text(), QStringLiteral("한빛초 메시지에서 저장됨"));
    draftSheet->confirmButton()->click();
    // Confirming uses the draft up, so the model no longer holds it.
    QTRY_VERIFY(!app.model->pendingTodoDraft());
    ASSERT_EQ(app.store->items().size(), 1u);
    const Todo& saved = app.store->items()[0];
    EXPECT_EQ(saved.sourceAppId, "app-1");
    EXPECT_EQ(saved.sourceAppName, "한빛초");
    EXPECT_FALSE(saved.sourceAppIcon);
    // The saved to-do gets an id of its own; the draft's id is not reused.
    EXPECT_NE(saved.id.text(), "d1");

    // An empty draft title stays empty, and "추가" waits for one; cancelling uses the draft up.
    app.model->setPendingTodoDraft(MessageDraft{"d2", "", "app-1", "한빛초", std::string("icon")});
    QTRY_VERIFY(screen.view.sheet());
    EXPECT_TRUE(screen.view.sheet()->titleField()->text().isEmpty());
    EXPECT_FALSE(screen.view.sheet()->confirmButton()->isEnabled());
    // Escape on the sheet cancels it and still uses the draft up; the store keeps its single item.
    QTest::keyClick(screen.view.sheet(), Qt::Key_Escape);
    QTRY_VERIFY(!app.model->pendingTodoDraft());
    EXPECT_EQ(app.store->items().size(), 1u);

    // A title from a message is one line of at most 200 characters.
    struct Case {
        QString title;
        QString shown;
    };
    // The first case keeps only the first non-blank line, trimmed; the second cuts 250 copies of
    // one character to 200.
    for (const Case& c : {Case{QStringLiteral("\n  체험 학습 안내 \n준비물: 도시락"), QStringLiteral("체험 학습 안내")},
                          Case{QString(250, QChar(0xAC00)), QString(200, QChar(0xAC00))}}) {
        app.model->setPendingTodoDraft(MessageDraft{"d3", c.title.toStdString(), "app-1", "한빛초", std::nullopt});
        QTRY_VERIFY(screen.view.sheet());
        EXPECT_EQ(screen.view.sheet()->titleField()->text(), c.shown);
        // Each draft must be used up before the next one is set, or the loop would test a stale
        // sheet.
        screen.view.sheet()->reject();
        QTRY_VERIFY(!app.model->pendingTodoDraft());
    }
}

TEST(TodoScreen, EditingKeepsWhatTheSheetDoesNotShow)
{
    TodoApp app;
    const Calendar calendar = Calendar::system();
    Todo e = todo("보고서", "초안");
    e.important = false;
    e.dueAt = calendar.startOfDay(nowMs() + hours(48));
    e.hasTime = false;
    e.done = true;
    e.completedAt = nowMs();
    e.sourceAppId = "app-9";
    e.sourceAppName = "과학 동아리";
    app.store->upsert(e);
    // Reread from the store so e carries whatever upsert set, such as updatedAt, before its fields
    // are compared with the edited copy.
    e = app.store->items()[0];
    Screen screen(app);

    screen.view.openEdit(e);
    TodoAddSheet* sheet = screen.view.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->caption()->text(), QStringLiteral("할 일 편집"));
    EXPECT_EQ(sheet->confirmButton()->text(), QStringLiteral("저장"));
    EXPECT_TRUE(sheet->dueSwitch()->isChecked());
    EXPECT_FALSE(sheet->dueTimeSwitch()->isChecked());
    EXPECT_FALSE(sheet->importantSwitch()->isChecked());
    EXPECT_EQ(sheet->notesField()->toPlainText(), QStringLiteral("초안"));
    // Notes of only spaces and line breaks are saved as absent, as the check below expects.
    sheet->notesField()->setPlainText(QStringLiteral(" \n  \n"));
    sheet->confirmButton()->click();
    QTRY_VERIFY(!screen.view.sheet());

    const Todo& saved = app.store->items()[0];
    EXPECT_EQ(saved.id, e.id);
    EXPECT_TRUE(saved.done);
    // Done, completion time, creation time and source are not shown in the sheet and must pass
    // through an edit unchanged.
    EXPECT_EQ(saved.completedAt, e.completedAt);
    EXPECT_EQ(saved.createdAt, e.createdAt);
    EXPECT_EQ(saved.sourceAppName, "과학 동아리");
    EXPECT_EQ(saved.dueAt, e.dueAt);
    EXPECT_EQ(saved.hasTime, std::optional<bool>(false));
    // The sheet showed importance off, and off is stored as absent rather than as false.
    EXPECT_FALSE(saved.important.has_value()); // false is saved as absent
    EXPECT_FALSE(saved.notes.has_value());

    // Due date and reminder switched off: both go.
    Todo withReminder = saved;
    withReminder.reminderAt = nowMs() + hours(5);
    app.store->upsert(withReminder);
    screen.view.openEdit(app.store->items()[0]);
    sheet = screen.view.sheet();
    // A reminder set on the to-do turns the sheet's reminder switch on when editing.
    ASSERT_TRUE(sheet->reminderSwitch()->isChecked());
    sheet->dueSwitch()->setChecked(false);
    sheet->reminderSwitch()->setChecked(false);
    sheet->confirmButton()->click();
    QTRY_VERIFY(!screen.view.sheet());
    // Switching the due date and reminder off clears dueAt, hasTime and reminderAt together.
    EXPECT_FALSE(app.store->items()[0].dueAt || app.store->items()[0].hasTime || app.store->items()[0].reminderAt);
}

TEST(TodoScreen, DueDateWithoutTimeIsTheStartOfItsDay)
{
    TodoApp app;
    Screen screen(app);
    screen.view.openAdd();
    TodoAddSheet* sheet = screen.view.sheet();
    sheet->titleField()->setText(QStringLiteral("제출"));
    sheet->dueSwitch()->setChecked(true);
    // 15:30 three days ahead; with the time switch off the saved due is that day's local midnight.
    const QDateTime picked(QDate::currentDate().addDays(3), QTime(15, 30));
    sheet->duePicker()->setDateTime(picked);
    sheet->confirmButton()->click();
    QTRY_VERIFY(!screen.view.sheet());
    const Todo& saved = app.store->items()[0];
    ASSERT_TRUE(saved.dueAt);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(saved.dueAt->time_since_epoch().count()),
              QDateTime(picked.date(), QTime(0, 0)));
    EXPECT_EQ(saved.hasTime, std::optional<bool>(false));
}

// Both pickers start at 09:00 today, whatever the time: a reminder whose time has passed is not
// moved to tomorrow, the sheet says that it will not ring.
TEST(TodoScreen, RemindersStartAtNineTodayAndAPastTimeIsSaid)
{
    TodoApp app;
    const QDate today = QDate::currentDate();
    const struct {
        QTime now;
        bool passed;
    } cases[] = {{QTime(8, 0), false}, {QTime(9, 0), true}, {QTime(15, 0), true}, {QTime(23, 59), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        const Timestamp at(milliseconds(QDateTime(today, c.now).toMSecsSinceEpoch()));
        // The last argument gives the sheet its idea of now, so each case fixes the time of day
        // without waiting for the clock.
        TodoAddSheet sheet(*app.store, std::nullopt, std::nullopt, nullptr, [at] { return at; });
        sheet.reminderSwitch()->setChecked(true);
        EXPECT_EQ(sheet.reminderPicker()->dateTime(), QDateTime(today, QTime(9, 0)));
        // The note that a passed reminder will not ring shows only when the time has passed; the
        // picker itself stays on today 09:00.
        EXPECT_EQ(sheet.reminderPastNote()->isHidden(), !c.passed);
        sheet.reminderSwitch()->setChecked(false);
        // Switching the reminder off hides the note again whatever the time.
        EXPECT_TRUE(sheet.reminderPastNote()->isHidden());
    }
}

// With "시각 포함" the due picker shows and keeps the time: 09:00 for a new to-do, the to-do's own
// time when editing; hiding and showing the time again gives the same time back.
TEST(TodoScreen, ATimedDueDateShowsAndSavesItsTime)
{
    TodoApp app;
    Screen screen(app);
    const QDate today = QDate::currentDate();
    Todo timed = todo("면담");
    // 15:30 two days ahead with its time kept, so the edit case can be told from the 09:00
    // default.
    timed.dueAt = Timestamp(milliseconds(QDateTime(today.addDays(2), QTime(15, 30)).toMSecsSinceEpoch()));
    timed.hasTime = true;
    app.store->upsert(timed);

    const struct {
        const char* what;
        std::optional<Todo> editing;
        QDateTime expected;
    } cases[] = {
        {"a new to-do", std::nullopt, QDateTime(today, QTime(9, 0))},
        {"a timed to-do", app.store->items()[0], QDateTime(today.addDays(2), QTime(15, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TodoAddSheet sheet(*app.store, std::nullopt, c.editing);
        sheet.titleField()->setText(QStringLiteral("면담"));
        sheet.dueSwitch()->setChecked(true);
        sheet.dueTimeSwitch()->setChecked(true);
        QDateTimeEdit* picker = sheet.duePicker();
        EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::HourSection);
        EXPECT_TRUE(picker->displayedSections() & QDateTimeEdit::MinuteSection);
        EXPECT_EQ(picker->dateTime(), c.expected);

        // Hiding the time drops the hour section but must keep the time, which the next two lines
        // check.
        sheet.dueTimeSwitch()->setChecked(false);
        EXPECT_FALSE(picker->displayedSections() & QDateTimeEdit::HourSection);
        sheet.dueTimeSwitch()->setChecked(true);
        EXPECT_EQ(picker->dateTime(), c.expected);
        // The time can still be changed after it was hidden once.
        picker->setTime(QTime(17, 45));
        EXPECT_EQ(picker->time(), QTime(17, 45));
        // Set back so the saved value can be compared with the expected one.
        picker->setTime(c.expected.time());

        sheet.confirmButton()->click();
        const auto saved = std::find_if(app.store->items().begin(), app.store->items().end(), [&](const Todo& t) {
            // The new case looks for the one to-do other than timed; the edit case looks for timed
            // itself, changed in place.
            return !c.editing ? t.id != timed.id : t.id == timed.id;
        });
        ASSERT_NE(saved, app.store->items().end());
        ASSERT_TRUE(saved->dueAt);
        EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(saved->dueAt->time_since_epoch().count()), c.expected);
        EXPECT_EQ(saved->hasTime, std::optional<bool>(true));
    }
}

TEST(TodoScreen, DeleteAsksWithThePlainTitle)
{
    TodoApp app;
    // Markup and an ampersand in the title must appear literally in the question.
    const Todo t = todo("<b>굵게</b> & 삭제");
    app.store->upsert(t);
    Screen screen(app);

    screen.view.askDelete(app.store->items()[0]);
    QMessageBox* box = screen.view.deleteConfirmation();
    ASSERT_TRUE(box);
    // Plain text format keeps the title's tags from being drawn as rich text.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), QStringLiteral("\u2018<b>굵게</b> & 삭제\u2019 할 일을 삭제할까요?"));
    QPushButton* cancel = nullptr;
    QPushButton* remove = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("취소"))
            cancel = qobject_cast<QPushButton*>(button);
        if (button->text() == QStringLiteral("삭제"))
            remove = qobject_cast<QPushButton*>(button);
    }
    // Both buttons are found by their text, so renaming either label would stop this test.
    ASSERT_TRUE(cancel && remove);
    cancel->click();
    QTRY_VERIFY(!screen.view.deleteConfirmation());
    EXPECT_EQ(app.store->items().size(), 1u);

    screen.view.askDelete(app.store->items()[0]);
    box = screen.view.deleteConfirmation();
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("삭제"))
            button->click();
    QTRY_VERIFY(app.store->items().empty());
    // Deleting leaves a tombstone under the to-do's id.
    EXPECT_TRUE(app.store->tombstones().contains(t.id.text()));
    // With the last to-do gone, the empty placeholder shows again.
    EXPECT_EQ(screen.view.currentContent(), screen.view.emptyPlaceholder());
}

TEST(TodoScreen, TheWheelChangesNoDateItPassesOver)
{
    TodoApp app;
    Screen screen(app);
    screen.view.openAdd();
    TodoAddSheet* sheet = screen.view.sheet();
    ASSERT_TRUE(sheet);
    sheet->dueSwitch()->setChecked(true);
    sheet->dueTimeSwitch()->setChecked(true);
    sheet->reminderSwitch()->setChecked(true);
    // A fixed height of 300 makes the form taller than its window, so the scroll area has room to
    // move.
    sheet->setFixedSize(sheet->width(), 300); // a small screen: the form scrolls
    ASSERT_TRUE(testing::focusIn(sheet, sheet->titleField()));
    QScrollBar* bar = sheet->findChild<QScrollArea*>()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QDateTime due = sheet->duePicker()->dateTime();
    const QDateTime reminder = sheet->reminderPicker()->dateTime();
    // The due and reminder pickers are the two shown value fields the wheel passes over.
    ASSERT_EQ(testing::shownValueFields(*sheet).size(), 2u);
    EXPECT_EQ(testing::valuesTheWheelChanged(*sheet), std::vector<std::string>{});
    EXPECT_EQ(sheet->duePicker()->dateTime(), due);
    EXPECT_EQ(sheet->reminderPicker()->dateTime(), reminder);
    // The wheel scrolled the form, and none of the values it passed over changed.
    EXPECT_GT(bar->value(), 0);
    sheet->reject();
}

TEST(TodoScreen, ReturnInTheDeleteQuestionKeepsTheToDo)
{
    TodoApp app;
    app.store->upsert(todo("남길 일"));
    Screen screen(app);
    screen.view.askDelete(app.store->items()[0]);
    QMessageBox* box = screen.view.deleteConfirmation();
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // Return goes to whichever widget has focus in the box; the to-do remains, so the default
    // answer is not delete.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    QTRY_VERIFY(!screen.view.deleteConfirmation());
    EXPECT_EQ(app.store->items().size(), 1u);
}

TEST(TodoScreen, LaunchHookOpensTheAddSheetAtEveryAppearance)
{
    for (const char* value : {"todo-add", "TODO-ADD", "dday-add"}) {
        SCOPED_TRACE(value);
        TodoApp app(std::map<std::string, std::string>{{"PELIMO_OPEN", value}});
        TodoView view(*app.model, *app.store);
        const bool expected = std::string(value) == "todo-add";
        view.show();
        EXPECT_EQ(view.sheet() != nullptr, expected);
        if (view.sheet())
            view.sheet()->reject();
        // The sheet must be gone before hiding, so the second show opens a fresh one.
        QTRY_VERIFY(!view.sheet());
        view.hide();
        // Showing again opens the sheet again, so the hook acts on every appearance, not only the
        // first.
        view.show();
        EXPECT_EQ(view.sheet() != nullptr, expected);
        if (view.sheet())
            view.sheet()->reject();
    }
}

TEST(TodoStoreFiles, ListSurvivesARestartInItsOwnFileMovedOutOfTheSettings)
{
    QTemporaryDir folder;
    InMemoryKeyValueStore settings;
    // An older installation kept the list in the settings.
    TodoEnvelope older;
    older.items = {todo("예전 할 일")};
    // The list starts under this key in the settings, as an older installation kept it.
    settings.setData("pel.todos.v1", older.encode());
    {
        TodoApp app({}, &settings, &folder);
        ASSERT_EQ(app.store->items().size(), 1u);
        // On start the list moves out of the settings into its own file and the key is removed.
        EXPECT_FALSE(settings.contains("pel.todos.v1"));
        // The app is destroyed at the end of this block, before the file is examined.
        app.store->upsert(todo("새 할 일"));
    }
    const auto file = TodoApp::dataFolder(folder) / "pel.todos.v1";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The list file may be read and written by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A second save leaves the version before it beside the file as ".previous".
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".previous"));

    // A settings file that lost every key (damaged) takes nothing with it.
    InMemoryKeyValueStore emptied;
    // Settings that lost every key do not clear the list, which is read back from its file.
    TodoApp again({}, &emptied, &folder);
    ASSERT_EQ(again.store->items().size(), 2u);
    EXPECT_EQ(again.store->items()[1].title, "새 할 일");
}

TEST(TodoStoreFiles, UnreadableListIsKeptAndSaidOnTheScreen)
{
    QTemporaryDir folder;
    std::filesystem::create_directories(TodoApp::dataFolder(folder));
    const auto file = TodoApp::dataFolder(folder) / "pel.todos.v1";
    // An item with only a title fails to read, so the whole file counts as unreadable.
    std::ofstream(file) << R"({"items":[{"title":"깨짐"}],"schemaVersion":1,"tombstones":{}})";
    TodoApp app({}, nullptr, &folder);
    ASSERT_TRUE(app.store->notice());
    Screen screen(app);
    EXPECT_TRUE(screen.view.noticeLabel()->isVisible());
    // The notice names the copy the damaged file was set aside as.
    EXPECT_TRUE(screen.view.noticeLabel()->text().contains(QStringLiteral("pel.todos.v1.unreadable")));
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".unreadable"));

    app.store->upsert(todo("새로"));
    std::ifstream kept(file.string() + ".unreadable");
    const std::string bytes{std::istreambuf_iterator<char>(kept), {}};
    // A later save writes the list file but leaves the set-aside copy with its damaged content.
    EXPECT_NE(bytes.find("깨짐"), std::string::npos);
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

using namespace std::chrono;

// A desktop centre that, like the D-Bus one, shows reminders due by the wall clock when asked.
class WakingCenter final : public QObject, public testing::TodoCenter {
    Q_OBJECT
public:
    // The sequence in which add and checkReminders were called, as "plan" and "check".
    std::vector<std::string> order;
    void add(const NotificationRequest& request) override
    {
        order.push_back("plan");
        TodoCenter::add(request);
    }
public Q_SLOTS:
    // A public slot so it can be reached through the meta-object system; it only records that a
    // check was asked for.
    void checkReminders() { order.push_back("check"); }
};

TEST(TodoStoreWake, AWakeShowsDueRemindersFirstThenPlansAfresh)
{
    QTemporaryDir folder;
    InMemoryKeyValueStore settings;
    AppServices::Setup setup;
    setup.environment = {{"PELIMO_API", "http://127.0.0.1:9"}};
    setup.dataFolder = testing::TodoApp::dataFolder(folder);
    WakingCenter center;
    setup.notificationCenter = &center;
    setup.installClickHandler = [](AppModel::ClickHandler) {};
    setup.defaults = &settings;
    AppModel model(AppServices::build(std::move(setup)));
    TodoStore store(model.services(), &model);

    Todo t;
    t.title = "알림";
    t.reminderAt = time_point_cast<milliseconds>(system_clock::now()) + hours(2);
    store.upsert(t);
    // Cleared after the upsert so only what the resume does is recorded.
    center.pending.clear();
    center.order.clear();
    store.host()->resumed();
    // A resume first asks for due reminders to be shown, then schedules them afresh.
    EXPECT_EQ(center.order, (std::vector<std::string>{"check", "plan"}));
    EXPECT_TRUE(center.pending.contains(TodoCalc::reminderIdentifier(t.id)));
}

// A save that fails keeps the to-do on the screen, says why, and is saved as soon as it can be.
TEST(TodoStoreFiles, ASaveThatFailsIsSaidAndSavedOnceItCan)
{
    QTemporaryDir folder;
    const auto data = TodoApp::dataFolder(folder);
    // A plain file takes the data folder's place, so creating the folder and saving into it fail.
    std::ofstream(data) << "a file where the data folder belongs";
    TodoApp app({}, nullptr, &folder);
    Screen screen(app);

    app.store->upsert(todo("새 할 일"));
    ASSERT_EQ(app.store->items().size(), 1u);
    // The failed save leaves the to-do in memory and raises a notice.
    ASSERT_TRUE(app.store->notice());
    EXPECT_TRUE(screen.view.noticeLabel()->isVisible());
    EXPECT_TRUE(screen.view.noticeLabel()->text().startsWith(QStringLiteral("저장하지 못했습니다 — ")))
        << screen.view.noticeLabel()->text().toStdString();

    // Room is made and the application quits before the next retry: the way out saves.
    std::filesystem::remove(data);
    // Emitting aboutToQuit by name runs the save on the way out, which now succeeds.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit"));
    EXPECT_FALSE(app.store->notice());
    EXPECT_FALSE(screen.view.noticeLabel()->isVisible());

    TodoApp again({}, nullptr, &folder);
    // A new app reading the same folder finds the to-do saved on quit.
    ASSERT_EQ(again.store->items().size(), 1u);
    EXPECT_EQ(again.store->items()[0].title, "새 할 일");
}

// A damaged list that cannot be set aside yet (the disk is full): the notice says the cause and
// that the changes are saved once it can be kept, never that they will not be saved, and so it
// goes once the disk has room.
TEST(TodoStoreFiles, ADamagedListThatCannotBeKeptYetSaysWhyAndIsSavedLater)
{
    // Settings whose writes fail while full is true; held holds what is stored.
    testing::FullDiskSettings settings(true);
    // Truncated JSON under the list key makes the list unreadable.
    settings.held.setData("pel.todos.v1", R"({"items":[)");
    NullCloudKeyValueStore cloud;
    testing::TodoCenter center;
    UNNotifier notifier{center};
    TodoListStore list(PersonalListServices{settings, cloud, notifier, {}, {}});
    list.start(false);
    ASSERT_TRUE(list.unreadable());
    ASSERT_TRUE(PersonalListHost::notice(list, QStringLiteral("할 일")));
    // Before any change the notice must not say the changes will not be saved.
    EXPECT_FALSE(PersonalListHost::notice(list, QStringLiteral("할 일"))->text.contains(QStringLiteral("저장되지 않습니다")))
        << PersonalListHost::notice(list, QStringLiteral("할 일"))->text.toStdString();

    list.upsert(todo("새 할 일"));
    ASSERT_TRUE(list.saveFailure());
    // The failure names full disk as the cause.
    EXPECT_NE(list.saveFailure()->find("디스크 공간이 부족합니다."), std::string::npos) << *list.saveFailure();
    const QString notice = PersonalListHost::notice(list, QStringLiteral("할 일"))->text;
    EXPECT_TRUE(notice.startsWith(QStringLiteral("저장하지 못했습니다 — 디스크 공간이 부족합니다."))) << notice.toStdString();
    EXPECT_FALSE(notice.contains(QStringLiteral("저장되지 않습니다"))) << notice.toStdString();

    // Room is made; retrySave sets the damaged bytes aside and writes the current list.
    settings.full = false;
    list.retrySave();
    EXPECT_FALSE(list.saveFailure());
    // The damaged content is kept unchanged under the ".unreadable" key.
    EXPECT_EQ(settings.data("pel.todos.v1.unreadable"), R"({"items":[)");
    EXPECT_EQ(settings.data("pel.todos.v1"), list.encodedEnvelope());
}

// A damaged list whose previous version reads: the screen offers that version back, with its
// number of items, and restoring keeps what was added meanwhile.
TEST(TodoStoreFiles, TheScreenOffersThePreviousVersionOfADamagedList)
{
    QTemporaryDir folder;
    const auto data = TodoApp::dataFolder(folder);
    std::filesystem::create_directories(data);
    TodoEnvelope previous;
    previous.items = {todo("지난 할 일 1"), todo("지난 할 일 2"), todo("지난 할 일 3")};
    // A readable previous version with three items next to a damaged list file.
    std::ofstream(data / "pel.todos.v1.previous") << previous.encode();
    std::ofstream(data / "pel.todos.v1") << R"({"items":[)";
    TodoApp app({}, nullptr, &folder);
    Screen screen(app);

    ASSERT_TRUE(app.store->notice());
    EXPECT_TRUE(screen.view.noticeLabel()->text().contains(QStringLiteral("항목 3개")))
        << screen.view.noticeLabel()->text().toStdString();
    // The saves to come replace the previous version: the notice names the copy that outlives
    // them, by a name the strip does not break in two.
    EXPECT_TRUE(screen.view.noticeLabel()->text().contains(QStringLiteral("\u201Cpel.todos.v1.previous.kept\u201D")))
        << screen.view.noticeLabel()->text().toStdString();
    std::ifstream keptCopy(data / "pel.todos.v1.previous.kept", std::ios::binary);
    // The kept copy holds the previous version byte for byte, so later saves cannot replace what
    // is offered.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptCopy), {}), previous.encode());
    QPushButton* restore = screen.view.findChild<QPushButton*>(QStringLiteral("restorePrevious"));
    ASSERT_TRUE(restore);
    EXPECT_TRUE(restore->isVisible());
    EXPECT_EQ(restore->text(), QStringLiteral("이전 버전으로 복원"));

    // Each save replaces the list file's previous version; the version offered stays the one counted.
    app.store->upsert(todo("새 할 일"));
    app.store->upsert(todo("또 하나"));
    // Restoring adds the three items to the two added meanwhile, five in all.
    restore->click();
    EXPECT_EQ(app.store->items().size(), 5u);
    EXPECT_TRUE(screen.view.noticeLabel()->text().contains(QStringLiteral("항목 3개를 되살렸습니다")))
        << screen.view.noticeLabel()->text().toStdString();
    // Once restored, the button is hidden.
    EXPECT_FALSE(restore->isVisible());
}

} // namespace
} // namespace pelimo

#include "TodoScreenTest.moc"
