/*
 * GoogleTest cases for DDayView over the fixture: each test adds D-Days through the store model,
 * shows the view at a fixed size, then acts through its buttons, keys, search field and AppModel's
 * pending D-Day id. They check the shown page, the list's row keys, the subtitle, the add/edit
 * sheet's fields and state, and the store's items and tombstones. Row keys are "card", section
 * headers, and "up-" or "past-" followed by a D-Day id. Closing sheets and dialogs, scrolling and
 * highlight timeouts happen later in the event loop, so those checks poll with waitFor or wait
 * with QTest::qWait.
 */
#include "app/common/AccessibleNames.h"
#include "app/inbox/ToolbarSearchField.h"
#include "app/dday/DDayAddSheet.h"
#include "app/dday/DDayList.h"
#include "app/dday/DDayPickers.h"
#include "app/dday/DDayView.h"
#include "tests/app/dday/DDayFixture.h"
#include "tests/support/FormProbes.h"
#include "tests/support/UnnamedControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using test::seoulTime;
using test::waitFor;

class DDayViewTest : public ::testing::Test, public test::DDayFixture {
protected:
    // A fixed 640×560 size keeps scrolling and visibility checks repeatable; processing events
    // lets the view lay out before the first assertion.
    std::unique_ptr<DDayView> show()
    {
        auto view = std::make_unique<DDayView>(ddays.get(), model.get());
        view->resize(640, 560);
        view->show();
        QCoreApplication::processEvents();
        return view;
    }

    // A D-Day on 1 May 2026 whose reminder comes a day ahead at 08:00.
    void storeWithReminder(std::string title)
    {
        DDay withReminder;
        withReminder.title = std::move(title);
        withReminder.date = seoulTime(2026, 5, 1);
        withReminder.reminderAt = seoulTime(2026, 5, 1, 8);
        // A lead of one day, which the permission test later finds checked as chip 1.
        withReminder.reminderLeadDays = std::vector<int>{1};
        ddays->upsert(withReminder);
    }
};

TEST_F(DDayViewTest, EmptyStateOffersAddAndTheSheetAddsOnlyWithATitle)
{
    auto view = show();
    EXPECT_EQ(view->page(), DDayView::Page::empty);
    EXPECT_EQ(view->subtitleText(), "이 기기에 저장");

    view->addButton()->click();
    DDayAddSheet* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->mode(), DDayAddSheet::Mode::create);
    EXPECT_EQ(sheet->caption(), "새 디데이");
    EXPECT_EQ(sheet->confirmButton()->text(), "추가");
    EXPECT_EQ(sheet->size(), QSize(DDayAddSheet::width, DDayAddSheet::height));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());

    // Spaces alone do not count as a title.
    QTest::keyClicks(sheet->titleField(), "   ");
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    // The leading spaces are trimmed, as the stored title shows below.
    sheet->titleField()->setText("   여권 만료");
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    sheet->confirmButton()->click();

    ASSERT_EQ(ddays->items().size(), 1u);
    EXPECT_EQ(ddays->items()[0].title, "여권 만료");
    // With no date chosen, the new D-Day falls on today, the fixture's 11 March, at midnight in
    // Seoul.
    EXPECT_EQ(ddays->items()[0].date, seoulTime(2026, 3, 11));
    EXPECT_EQ(view->page(), DDayView::Page::list);
    const QString id = QString::fromStdString(ddays->items()[0].id.text());
    EXPECT_EQ(view->rowKeys(), (QStringList{"card", "header-up", "up-" + id}));
    // The date equals today, so the subtitle shows D-DAY rather than a count.
    EXPECT_EQ(view->subtitleText(), "D-DAY · 여권 만료");
    // The sheet goes away after the confirm click, only once events run.
    EXPECT_TRUE(waitFor([&] { return !view->sheet(); }));
}

// The list's search field and "+" and every field of the sheet, its form rows included, are read
// by the label, placeholder or tooltip they show.
TEST_F(DDayViewTest, EveryFieldAndButtonIsNamedForScreenReaders)
{
    // Names are assigned app-wide before the view exists, so its controls and the sheet's are
    // covered.
    AccessibleNames::nameUnnamedControls(*qApp);
    auto view = show();
    EXPECT_EQ(testing::unnamedControls(*view), QStringList{});
    view->addButton()->click();
    ASSERT_TRUE(view->sheet());
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::unnamedControls(*view->sheet()), QStringList{});
}

TEST_F(DDayViewTest, SearchFiltersTitlesWhileTheSubtitleNamesTheSoonestOfAll)
{
    const DDay soon = add("시험", seoulTime(2026, 3, 14));
    const DDay later = add("Birthday", seoulTime(2026, 4, 1));
    const DDay past = add("입학", seoulTime(2026, 3, 2));
    auto view = show();
    // Now is 11 March: the exam on 14 March is 3 days away and the soonest; 2 March is past and
    // goes under its own header.
    EXPECT_EQ(view->subtitleText(), "D-3 · 시험");
    const QString up = QStringLiteral("up-");
    EXPECT_EQ(view->rowKeys(),
              (QStringList{"card", "header-up", up + QString::fromStdString(soon.id.text()),
                           up + QString::fromStdString(later.id.text()), "header-past",
                           "past-" + QString::fromStdString(past.id.text())}));

    // Lowercase, with a leading space and a trailing tab, the text still matches only "Birthday";
    // the subtitle keeps naming the soonest of all D-Days, not of the filtered ones.
    QTest::keyClicks(view->search()->lineEdit(), " birth\t");
    EXPECT_EQ(view->rowKeys(),
              (QStringList{"card", "header-up", up + QString::fromStdString(later.id.text())}));
    EXPECT_EQ(view->subtitleText(), "D-3 · 시험");
    EXPECT_TRUE(view->search()->clearButton()->isVisible());

    // Matching nothing switches to the no-results page; clearing brings the list back and hides
    // the clear button.
    view->search()->setText("없는 제목");
    EXPECT_EQ(view->page(), DDayView::Page::noResults);
    view->search()->clearButton()->click();
    EXPECT_TRUE(view->search()->text().isEmpty());
    EXPECT_EQ(view->page(), DDayView::Page::list);
    EXPECT_FALSE(view->search()->clearButton()->isVisible());
}

TEST_F(DDayViewTest, DeleteAsksWithTheTitleAsPlainTextAndCancelKeepsIt)
{
    // A title holding markup checks that the dialog shows it literally.
    const DDay marked = add("<b>굵게</b>", seoulTime(2026, 4, 1));
    auto view = show();

    view->confirmDelete(marked);
    QMessageBox* box = view->deleteDialog();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), "디데이 삭제");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), "\u2018<b>굵게</b>\u2019 디데이를 삭제할까요?");
    // The dialog's buttons are found by object name.
    box->findChild<QPushButton*>("cancelDelete")->click();
    EXPECT_EQ(ddays->items().size(), 1u);
    ASSERT_TRUE(waitFor([&] { return !view->deleteDialog(); }));

    view->confirmDelete(marked);
    view->deleteDialog()->findChild<QPushButton*>("confirmDelete")->click();
    EXPECT_TRUE(ddays->items().empty());
    // Deleting removes the item and records a tombstone under its id.
    EXPECT_EQ(ddays->tombstones().count(marked.id.text()), 1u);
    EXPECT_EQ(view->page(), DDayView::Page::empty);
}

TEST_F(DDayViewTest, ReminderClickScrollsToTheDDayAndOutlinesItForTwoSeconds)
{
    std::vector<DDay> list;
    // Sixty D-Days a day apart from 1 April, so item 50 starts well below a 560-pixel-high view
    // and has to be scrolled to.
    for (int i = 0; i < 60; ++i)
        list.push_back(add("디데이 " + std::to_string(i), seoulTime(2026, 4, 1) + std::chrono::hours(24 * i)));
    auto view = show();
    const DDay& far = list[50];
    const DDay& other = list[40];

    model->setPendingDDayItemId(far.id.text());
    EXPECT_EQ(view->highlightedId(), far.id.text());
    // Handling the pending id clears it from the model.
    EXPECT_FALSE(model->pendingDDayItemId());
    const int row = view->listModel()->rowOfKey("up-" + QString::fromStdString(far.id.text()));
    ASSERT_TRUE(waitFor([&] {
        const QRect shown = view->list()->visualRect(view->listModel()->index(row));
        return view->list()->viewport()->rect().contains(shown.center());
    }));

    // A second focus within the 2 seconds keeps its own outline for its own 2 seconds.
    QTest::qWait(1200);
    model->setPendingDDayItemId(other.id.text());
    EXPECT_EQ(view->highlightedId(), other.id.text());
    QTest::qWait(1000);
    EXPECT_EQ(view->highlightedId(), other.id.text());
    EXPECT_TRUE(waitFor([&] { return !view->highlightedId(); }, 3000));
}

TEST_F(DDayViewTest, ReminderForAHiddenOrUnknownDDayStaysPendingUntilTheListShowsIt)
{
    const DDay hidden = add("숨은 디데이", seoulTime(2026, 4, 1));
    add("다른 것", seoulTime(2026, 4, 2));
    auto view = show();

    // An id matching no D-Day is not highlighted and stays pending.
    model->setPendingDDayItemId("not-a-uuid");
    EXPECT_FALSE(view->highlightedId());
    EXPECT_EQ(model->pendingDDayItemId(), "not-a-uuid");

    // Filtered out by the search, the D-Day cannot be shown, so its id stays pending too.
    view->search()->setText("다른");
    model->setPendingDDayItemId(hidden.id.text());
    EXPECT_FALSE(view->highlightedId());
    EXPECT_EQ(model->pendingDDayItemId(), hidden.id.text());

    view->search()->setText("없음"); // the no-results view
    view->search()->clear();         // the list again: the pending D-Day is found
    EXPECT_EQ(view->highlightedId(), hidden.id.text());
    EXPECT_FALSE(model->pendingDDayItemId());
}

TEST_F(DDayViewTest, DraftReplacesTheNewSheetAndSavesItsSource)
{
    auto view = show();
    view->presentNew();
    // QPointer becomes null if the plain sheet is deleted; the check only needs it to differ from
    // the draft sheet.
    QPointer<DDayAddSheet> plain = view->sheet();
    ASSERT_TRUE(plain);

    view->presentDraft(MessageDraft{"draft-1", "현장학습", "ch-1", "한빛초등학교", std::nullopt});
    DDayAddSheet* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_NE(sheet, plain.data());
    EXPECT_EQ(sheet->mode(), DDayAddSheet::Mode::draft);
    EXPECT_EQ(sheet->caption(), "디데이로 저장");
    EXPECT_EQ(sheet->confirmButton()->text(), "추가");
    ASSERT_TRUE(sheet->sourceNote());
    EXPECT_EQ(sheet->sourceNote()->text(), "한빛초등학교 메시지에서 저장됨");
    EXPECT_EQ(sheet->titleField()->text(), "현장학습");
    sheet->confirmButton()->click();

    ASSERT_EQ(ddays->items().size(), 1u);
    EXPECT_EQ(ddays->items()[0].sourceAppId, "ch-1");
    EXPECT_EQ(ddays->items()[0].sourceAppName, "한빛초등학교");
    // The saved D-Day gets a new id; only the source channel's id and name come from the draft.
    EXPECT_NE(ddays->items()[0].id.text(), "draft-1");
}

TEST_F(DDayViewTest, EditorOfAnUnconvertibleLunarDateCannotSaveAndSaysWhy)
{
    DDay leap;
    leap.title = "윤달";
    // The lunar fields, not the stored solar date, decide whether the editor can save.
    leap.date = seoulTime(2023, 4, 20);
    leap.calendarKind = DDayCalendarKind::lunar;
    leap.lunarYear = 2023;
    leap.lunarMonth = 3; // 2023 has no leap third month
    leap.lunarDay = 1;
    leap.isLeapMonth = true;
    ddays->upsert(leap);
    auto view = show();

    view->presentEdit(ddays->items()[0]);
    DDayAddSheet* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->caption(), "디데이 편집");
    EXPECT_EQ(sheet->confirmButton()->text(), "저장");
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_FALSE(sheet->blockMessage()->text().isEmpty());
    // The switch is hidden for a month without a leap month, but the flag stays until a change.
    EXPECT_FALSE(sheet->lunarPicker()->leapSwitch()->isVisibleTo(sheet));

    // Moving to the second month (2023 has a leap second month) keeps the flag; the third
    // month again drops it, and the date converts.
    sheet->lunarPicker()->monthBox()->setCurrentIndex(1);
    EXPECT_TRUE(sheet->lunarPicker()->leapSwitch()->isVisibleTo(sheet));
    EXPECT_TRUE(sheet->state().isLeap);
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    sheet->lunarPicker()->monthBox()->setCurrentIndex(2);
    EXPECT_FALSE(sheet->state().isLeap);
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    EXPECT_TRUE(sheet->blockMessage()->text().isEmpty());
}

TEST_F(DDayViewTest, ReminderPermissionIsAskedWhenTheToggleTurnsOnAndWhenEditingAReminder)
{
    storeWithReminder("알림 있음");
    auto view = show();

    const int before = center.authorizationRequests;
    view->presentEdit(ddays->items()[0]);
    // Opening the editor of a D-Day that has a reminder asks once.
    EXPECT_EQ(center.authorizationRequests, before + 1);
    DDayAddSheet* sheet = view->sheet();
    EXPECT_TRUE(sheet->reminderToggle()->isChecked());
    EXPECT_TRUE(sheet->leadChips()->chip(1)->isChecked());
    sheet->reminderToggle()->click();
    sheet->reminderToggle()->click();
    // Off then on adds only one more request, so turning the toggle off asks nothing.
    EXPECT_EQ(center.authorizationRequests, before + 2);

    // Deselecting the last lead selects 당일; saving keeps the id and the new leads.
    sheet->leadChips()->chip(1)->click();
    EXPECT_EQ(sheet->leadChips()->leads(), std::set<int>{0});
    sheet->confirmButton()->click();
    ASSERT_EQ(ddays->items().size(), 1u);
    EXPECT_EQ(ddays->items()[0].reminderLeadDays, std::vector<int>{0});
    // The reminder time stays at 08:00 on 1 May; only the leads changed.
    EXPECT_EQ(ddays->items()[0].reminderAt, seoulTime(2026, 5, 1, 8));
}

TEST_F(DDayViewTest, SwitchingToLunarWithAWeeklyRuleMakesItYearly)
{
    auto view = show();
    view->presentNew();
    DDayAddSheet* sheet = view->sheet();
    // Options are counted from zero, so 1 is the second choice in each group.
    sheet->repeatChoice()->option(1)->click(); // 매주
    EXPECT_EQ(sheet->state().repeatRule, DDayRepeatRule::weekly);
    sheet->calendarChoice()->option(1)->click(); // 음력
    EXPECT_EQ(sheet->state().repeatRule, DDayRepeatRule::yearly);
    // Lunar leaves two repeat options, and yearly is selected at index 1.
    EXPECT_EQ(sheet->repeatChoice()->count(), 2);
    EXPECT_EQ(sheet->repeatChoice()->current(), 1);
    EXPECT_FALSE(sheet->lunarFooter()->text().isEmpty());
    sheet->reject();
}

TEST_F(DDayViewTest, TheWheelScrollsTheSheetAndChangesNoDateOrChoice)
{
    storeWithReminder("여권 만료");
    auto view = show();
    view->presentEdit(ddays->items()[0]);
    DDayAddSheet* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    // The title field holds focus, so the wheel over the other fields must not edit them.
    ASSERT_TRUE(testing::focusIn(sheet, sheet->titleField()));
    auto* scroll = sheet->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    const auto scrolled = [scroll] { return scroll->verticalScrollBar()->value(); };

    // Solar: the date and the reminder's time; lunar: year, month and day.
    EXPECT_EQ(testing::valuesTheWheelChanged(*sheet), std::vector<std::string>{});
    EXPECT_GT(scrolled(), 0) << "the wheel over a field scrolls the sheet";
    sheet->calendarChoice()->option(1)->click(); // 음력
    const DDayEditorState before = sheet->state();
    // At least four value fields must be shown, so the lunar pass covers year, month and day.
    ASSERT_GE(testing::shownValueFields(*sheet).size(), 4u);
    EXPECT_EQ(testing::valuesTheWheelChanged(*sheet), std::vector<std::string>{});
    EXPECT_EQ(sheet->state().lunarYear, before.lunarYear);
    EXPECT_EQ(sheet->state().reminderAt, before.reminderAt);
    sheet->reject();
}

TEST_F(DDayViewTest, ReturnInTheDeleteQuestionKeepsTheDDay)
{
    const DDay kept = add("시험", seoulTime(2026, 4, 1));
    auto view = show();
    view->confirmDelete(kept);
    QMessageBox* box = view->deleteDialog();
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    // Return goes to the focused button if there is one, otherwise to the box, and the D-Day is
    // still stored afterwards.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !view->deleteDialog(); }));
    EXPECT_EQ(ddays->items().size(), 1u);
}

} // namespace
} // namespace pelimo
