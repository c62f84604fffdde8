// Renders the D-Day screen in the main window's content and the editor sheet in its three modes
// into PNG files, with sample D-Days, for a reviewer to look at.

#include "app/dday/DDayAddSheet.h"
#include "app/dday/DDayView.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/personal/ListNoticeBar.h"
#include "app/style/Theme.h"
#include "core/inbox/InboxAccess.h"
#include "core/store/LocalStore.h"
#include "tests/app/dday/DDayFixture.h"
#include "tests/support/FullDiskSettings.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QMainWindow>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using std::chrono::hours;

// Mixes in test::DDayFixture, which supplies the ddays store, model, now, defaults, cloud and
// notifier used below; each test sets `now` before adding samples because day() and sample() both
// read it.
class DDayScreenshot : public ::testing::Test, public test::DDayFixture {
protected:
    // A day `days` from today, at the start of the day.
    Timestamp day(int days) const { return test::seoul().startOfDay(now) + hours(24 * days); }

    // A D-Day made now on `date`, drawn with `symbol` (none: the default one).
    DDay sample(std::string title, Timestamp date, std::optional<std::string> symbol = std::nullopt) const
    {
        // Only title, date, symbol and creation time are set; every other field keeps its default,
        // so a sample is a plain one-off D-Day unless the caller changes it.
        DDay dday;
        dday.title = std::move(title);
        dday.date = date;
        dday.symbol = std::move(symbol);
        dday.createdAt = now;
        return dday;
    }

    void addSamples()
    {
        // The samples cover today, the near future with reminders, one taken from a message's
        // source app, a yearly lunar date, weekly and month-end repeats, and two past dates. The
        // test later picks items()[3] and items()[7] by position, so adding or removing samples
        // here can change which D-Days those steps reach.
        ddays->upsert(sample("엄마 생신", day(0), "birthday.cake.fill"));

        DDay trip = sample("제주도 여행", day(3), "airplane");
        // The reminder is 09:00 Seoul wall time on the trip's own date; the dereference takes for
        // granted that wallTime yields a value for that date.
        trip.reminderAt = *test::seoul().wallTime(test::seoul().date(day(3)), 9, 0);
        trip.reminderLeadDays = std::vector<int>{0, 1, 7};
        ddays->upsert(trip);

        DDay exam = sample("수학 단원평가", day(12), "graduationcap.fill");
        exam.sourceAppName = "한빛초등학교";
        exam.sourceAppId = "school";
        ddays->upsert(exam);

        // Dated 2000 days back, about five and a half years, with the lunar year, month and day
        // given separately from that date.
        DDay seollal = sample("설날", day(-2000), "gift.fill");
        seollal.calendarKind = DDayCalendarKind::lunar;
        seollal.repeatRule = DDayRepeatRule::yearly;
        seollal.lunarYear = 2020;
        seollal.lunarMonth = 1;
        seollal.lunarDay = 1;
        seollal.isLeapMonth = false;
        ddays->upsert(seollal);

        DDay weekly = sample("피아노 레슨", day(5), "star.fill");
        weekly.repeatRule = DDayRepeatRule::weekly;
        ddays->upsert(weekly);

        DDay card = sample("카드 결제일", day(0), "creditcard.fill");
        card.repeatRule = DDayRepeatRule::monthly;
        // Repeats on the last day of each month rather than on the date's day number.
        card.monthlyLastDay = true;
        ddays->upsert(card);

        // No symbol, so the row is drawn with the default one.
        ddays->upsert(sample("여권 만료", day(-40)));
        ddays->upsert(sample("이사", day(-1000), "house.fill"));
    }
};

TEST_F(DDayScreenshot, WritesTheScreenAndTheEditorInItsThreeModes)
{
    // Truncated to milliseconds so it fits the fixture's Timestamp; it must be set before
    // addSamples, or every day() would count from an unset time.
    now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    addSamples();

    // Store callbacks are queued onto the application object, so they run only while the event
    // loop turns, as it does inside the qWait calls below.
    auto local = LocalStore::openInMemory([](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    });
    auto access = std::make_shared<LocalInboxAccess>(local);
    InboxFeedController controller(access);
    InboxOverview overview(access);
    AvatarImages avatars;
    // The first subscription's id "school" matches the exam sample's sourceAppId and the draft's
    // app id below.
    std::vector<SubscriptionSummary> subscriptions(2);
    subscriptions[0] = {"school", "sub1", "한빛초등학교", std::nullopt, std::string("3학년 2반 가정통신문"), "", false, {}, {}, {}};
    subscriptions[1] = {"science", "sub2", "과학 동아리", std::nullopt, std::nullopt, "", false, {}, {}, {}};
    overview.setSubscriptions(subscriptions);
    overview.setDDays(ddays->items());
    overview.start();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelimo"));
    auto* content = new InboxWindowContent({&controller, &overview, nullptr, &avatars, nullptr});
    auto* view = new DDayView(ddays.get(), model.get());
    content->setScreen(SidebarItem::Kind::dday, view);
    window.setCentralWidget(content);
    window.resize(1040, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Selecting the D-Day sidebar item makes the content show the view registered for that kind;
    // the wait lets the switch happen before the assertion.
    controller.setSelection(SidebarItem::dday());
    QTest::qWait(200);
    ASSERT_EQ(content->currentDetail(), view);

    const QString dir = testing::screenshotFolder();
    QDir().mkpath(dir);
    // At scale 2 (QT_SCALE_FACTOR=2) the pictures carry "@2x" in their names.
    const QString scale = window.devicePixelRatioF() > 1.5 ? QStringLiteral("@2x") : QString();
    // Names passed in start with "/", so "/dday-screen" becomes the folder, then "/dday-screen",
    // then "@2x" at scale 2, then ".png".
    const auto file = [&](const QString& name) { return dir + name + scale + QStringLiteral(".png"); };
    testing::expectWindowsOnScreen("dday screen");
    const QImage screen = window.grab().toImage();
    ASSERT_TRUE(screen.save(file(QStringLiteral("/dday-screen"))));
    EXPECT_TRUE(testing::showsSomething(screen));

    // A reminder click scrolls to its D-Day and outlines it.
    model->setPendingDDayItemId(ddays->items()[7].id.text());
    QTest::qWait(450);
    ASSERT_TRUE(window.grab().toImage().save(file(QStringLiteral("/dday-screen-focus"))));
    // Back to the top so the dark shot shows the list as it first opened.
    view->list()->scrollToTop();

    // Light is applied again right after, so every later picture without "-dark" in its name is
    // taken in the light palette.
    Theme::apply(ThemeMode::dark);
    QTest::qWait(100);
    ASSERT_TRUE(window.grab().toImage().save(file(QStringLiteral("/dday-screen-dark"))));
    Theme::apply(ThemeMode::light);
    QTest::qWait(100);

    // The editor: a new D-Day, a D-Day from a message, and an edited lunar D-Day with reminders.
    const auto shoot = [&](const QString& name) {
        DDayAddSheet* sheet = view->sheet();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        QTest::qWait(150);
        const QImage shot = sheet->grab().toImage();
        // Its fixed size, cut to a smaller screen.
        EXPECT_EQ(shot.size() / shot.devicePixelRatio(),
                  QSize(DDayAddSheet::width, DDayAddSheet::height).boundedTo(sheet->screen()->availableGeometry().size()));
        EXPECT_TRUE(testing::showsSomething(shot));
        ASSERT_TRUE(shot.save(file(name)));
        testing::expectSheetUsable(sheet, name.toStdString());
        Theme::apply(ThemeMode::dark);
        QTest::qWait(50);
        ASSERT_TRUE(sheet->grab().toImage().save(file(name + QStringLiteral("-dark"))));
        Theme::apply(ThemeMode::light);
        // The lower half of the form: reminder, preview and the source note.
        QScrollArea* form = sheet->findChild<QScrollArea*>();
        ASSERT_TRUE(form);
        form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
        QTest::qWait(50);
        ASSERT_TRUE(sheet->grab().toImage().save(file(name + QStringLiteral("-lower"))));
        // Waiting until the view drops its sheet makes sure the next present call opens a fresh
        // sheet rather than the closing one.
        sheet->reject();
        ASSERT_TRUE(test::waitFor([&] { return !view->sheet(); }));
    };
    view->presentNew();
    shoot(QStringLiteral("/dday-editor-new"));

    view->presentDraft(MessageDraft{"draft", "학부모 상담 주간", "school", "한빛초등학교", std::nullopt});
    // Turned on so the draft's pictures include the reminder fields.
    view->sheet()->reminderToggle()->click();
    shoot(QStringLiteral("/dday-editor-draft"));

    // The changed copy is stored first, then presentEdit reads the stored item again, so the sheet
    // opens with the new reminder at 08:30 and lead days 0 and 3.
    DDay lunar = ddays->items()[3];
    lunar.reminderAt = *test::seoul().wallTime(test::seoul().date(now), 8, 30);
    lunar.reminderLeadDays = std::vector<int>{0, 3};
    ddays->upsert(lunar);
    view->presentEdit(ddays->items()[3]);
    shoot(QStringLiteral("/dday-editor-edit"));

    // A row's menu opened at the foot of the screen, at its right edge: whole on the screen. Its
    // "삭제" asks first, and "취소" keeps the D-Day.
    QWidget* viewport = view->list()->viewport();
    view->list()->scrollToBottom();
    QTest::qWait(100);
    const QRect area = window.screen()->availableGeometry();
    QPoint at;
    const auto openMenu = [&]() -> QMenu* {
        // Walks up the viewport's right edge in 6-pixel steps from the bottom, for a height of 500
        // trying y = 496, 490 and so on, until a row is under the point and a menu is shown, then
        // requests the menu by emitting the signal directly.
        for (int y = viewport->height() - 4; y > 0 && !testing::shownMenu(); y -= 6) {
            at = QPoint(viewport->width() - 4, y);
            if (!view->list()->indexAt(at).isValid())
                continue;
            Q_EMIT view->list()->customContextMenuRequested(at);
            QCoreApplication::processEvents();
        }
        QTest::qWait(50);
        return testing::shownMenu();
    };
    testing::inBothThemes([&](const QString& suffix) {
        QMenu* menu = openMenu();
        ASSERT_TRUE(menu);
        // It had no room below the pointer.
        ASSERT_GT(viewport->mapToGlobal(at).y() + menu->height(), area.bottom());
        testing::shoot(menu, QStringLiteral("dday-row-menu") + suffix);
        menu->close();
        QTest::qWait(50);
    });
    QMenu* menu = openMenu();
    ASSERT_TRUE(menu);
    QAction* remove = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("삭제"))
            remove = action;
    ASSERT_TRUE(remove);
    const std::size_t before = ddays->items().size();
    // Clicks the centre of the "삭제" entry; the confirmation is then found as the view's child
    // named "ddayDelete".
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(remove).center());
    auto* confirmation = view->findChild<QMessageBox*>(QStringLiteral("ddayDelete"));
    ASSERT_TRUE(confirmation);
    testing::expectConfirmationUsable(confirmation, QStringLiteral("dday-delete-confirmation"));
    // The escape button is the cancelling answer, so the count must stay as it was.
    confirmation->escapeButton()->click();
    QTest::qWait(50);
    EXPECT_EQ(ddays->items().size(), before);

    // The empty screen.
    for (const DDay& dday : std::vector<DDay>(ddays->items()))
        ddays->remove(dday);
    QTest::qWait(100);
    ASSERT_TRUE(window.grab().toImage().save(file(QStringLiteral("/dday-screen-empty"))));
}

// A damaged list whose previous version reads, on a disk that takes no writes: the strip over the
// list says the save failed and why, and offers the previous version, all of it in sight.
TEST_F(DDayScreenshot, TheNoticeStripWhenTheListCannotBeSaved)
{
    now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    addSamples();
    testing::FullDiskSettings disk(true);
    // The previous version holds the good default list, while the current key gets JSON cut off
    // after its opening, so it cannot be read and the previous version is the one on offer.
    disk.held.setValue("pel.ddays.v2.previous", *defaults.value("pel.ddays.v2"));
    disk.held.setData("pel.ddays.v2", R"({"items":[)");
    auto damaged = std::make_shared<DDayStore>(
        PersonalListServices{disk, cloud, notifier, [this] { return now; }, [] { return test::seoul(); }});
    damaged->start(false);
    DDayStoreModel screenModel(damaged, [this] { return now; }, test::seoul(), &notifier);
    // Adding a D-Day makes the model save, which the disk refuses, and the strip reports that
    // failure.
    screenModel.upsert(sample("새 디데이", day(9)));

    QMainWindow window;
    auto* view = new DDayView(&screenModel, model.get());
    window.setCentralWidget(view);
    testing::shootUnsavedListNotice(&window, view->noticeLabel(), QStringLiteral("dday-notice"));
}

} // namespace
} // namespace pelimo
