/*
 * Drives the inbox window's content widget as a user would, through its controller, its overview
 * and an update checker. It then checks what the sidebar, feed, notice, update banner and window
 * title show. Each test gets a fresh content widget, built in SetUp from the fixture's controller
 * and overview plus its own update checker, sized 1000 × 700 and shown, then torn down in reverse
 * order before the fixture. Data enters through the fixture's seed and subscription calls.
 * Selection changes come either from the controller directly or from mouse and key events on the
 * sidebar and feed. The tests then poll with waitFor until the models settle.
 */
#include "InboxFixture.h"

#include "app/cards/CardClock.h"
#include "app/cards/CardContext.h"
#include "app/cards/MessageCardWidget.h"
#include "app/inbox/DetailNoticeView.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/inbox/SidebarView.h"
#include "app/inbox/UpdateBanner.h"
#include "app/shell/LaunchState.h"
#include "app/shell/UpdateChecker.h"

#include <QScreen>
#include <QLabel>
#include <QAction>
#include <QLineEdit>
#include <QAccessible>
#include <QMenu>
#include <QPushButton>
#include <QListView>
#include <QToolButton>
#include <QScrollBar>
#include <QUrl>

namespace pelimo::test {
namespace {

// Fixture that owns the window content and the update checker it watches. Its helpers read the
// feed model row by row, or click at the centre of a row's on-screen rectangle so the input takes
// the same path a real click would.
class InboxWindow : public InboxFixture {
protected:
    void SetUp() override
    {
        InboxFixture::SetUp();
        // Built before the content, which receives a raw pointer to it. The banner tests later
        // change what it announces directly with setAvailable.
        updates = std::make_unique<UpdateChecker>(UpdateChecker::Setup{nullptr, nullptr, "https://example.invalid/latest.json", 1, nullptr});
        content = std::make_unique<InboxWindowContent>(
            InboxWindowContent::Services{controller.get(), overview.get(), updates.get(), nullptr, nullptr});
        // A fixed size so that row rectangles and label widths are computed for a laid-out window.
        // Tests that need the smallest size resize again before measuring.
        content->resize(1000, 700);
        content->show();
    }
    void TearDown() override
    {
        // The content is destroyed before the checker, and both before the fixture's controller
        // and overview, so no widget outlives the services it points to.
        content.reset();
        updates.reset();
        InboxFixture::TearDown();
    }

    // Clicks the sidebar's row for a channel.
    void clickChannel(const std::string& channelId)
    {
        QListView* list = content->sidebar()->channelList();
        // rowOf gives a negative row when the channel is not listed, for instance while the
        // sidebar filter hides it. The assertion then ends the helper before it clicks an invalid
        // index.
        const int row = content->sidebar()->channelModel()->rowOf(SidebarItem::app(channelId));
        ASSERT_GE(row, 0);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        // Clicking the viewport at the row's centre goes through the list's own mouse handling
        // rather than setting the selection on the controller.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Counts the feed rows of one kind. The bool comparison added to an int counts as 0 or 1.
    int rowsOfKind(FeedRow::Kind kind) const
    {
        const FeedModel* model = content->feed()->feedModel();
        int count = 0;
        for (int i = 0; i < model->rowCount(); ++i)
            count += model->row(i).kind == kind;
        return count;
    }

    // Index of the first feed row of that kind, or -1 when there is none.
    int rowOfKind(FeedRow::Kind kind) const
    {
        const FeedModel* model = content->feed()->feedModel();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->row(i).kind == kind)
                return i;
        return -1;
    }

    // part maps the row's rectangle to the piece to hit, such as the load-more button inside its
    // row. The row is centred first so the click point falls inside the viewport.
    void clickFeed(int row, const std::function<QRect(const QRect&)>& part)
    {
        FeedCardHost* host = content->feed()->cardHost();
        host->centerOnRow(row);
        const QRect rect = host->rowRect(row);
        QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, part(rect).center());
    }

    std::unique_ptr<UpdateChecker> updates;
    std::unique_ptr<InboxWindowContent> content;
};

// With nothing selected the notice view shows the invitation. A notice set while a channel is
// selected waits, and appears once the selection is cleared.
TEST_F(InboxWindow, NothingSelectedShowsTheInvitationAndThenTheNotice)
{
    EXPECT_EQ(content->currentDetail(), content->notice());
    EXPECT_EQ(content->notice()->titleText(), "항목을 선택하십시오");
    EXPECT_EQ(content->notice()->placeholder().symbol, "sidebar.left");

    controller->setSelection(SidebarItem::app("school"));
    controller->setDetailNotice(DetailNoticeKind::unsubscribeFailed());
    EXPECT_EQ(content->currentDetail(), content->feed()); // no notice while something is selected
    controller->setSelection(std::nullopt);
    EXPECT_EQ(content->currentDetail(), content->notice());
    EXPECT_EQ(content->notice()->titleText(), "구독을 취소하지 못했습니다.");

    // Screens not built yet show the placeholder for no selection.
    controller->setSelection(SidebarItem::dday());
    // qobject_cast yields null if the detail is not a notice view, which the assertion reports
    // instead of dereferencing.
    auto* screen = qobject_cast<DetailNoticeView*>(content->currentDetail());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->titleText(), "항목을 선택하십시오");
}

// The window's title is the title of what is on show: it changes with the detail screen and
// follows the screen on show, never one left behind by a screen no longer shown.
TEST_F(InboxWindow, TheWindowTitleFollowsTheScreenOnShow)
{
    // Each screen is a bare widget carrying only a window title, so the test sees how the content
    // passes titles on with no screen logic in the way. Ownership passes to the content through
    // setScreen.
    const auto titled = [](const QString& title) {
        auto* screen = new QWidget;
        screen->setWindowTitle(title);
        return screen;
    };
    QWidget* console = titled(QStringLiteral("내 채널"));
    content->setScreen(SidebarItem::Kind::dday, titled(QStringLiteral("디데이")));
    content->setScreen(SidebarItem::Kind::todo, titled(QStringLiteral("할 일")));
    content->setScreen(SidebarItem::Kind::myChannel, console);
    const auto title = [&] { return content->window()->windowTitle(); };

    // With nothing selected the window shows the application's default title.
    EXPECT_EQ(title(), QStringLiteral("Pelimo"));
    controller->setSelection(SidebarItem::dday());
    EXPECT_EQ(title(), QStringLiteral("디데이"));
    controller->setSelection(SidebarItem::todo());
    EXPECT_EQ(title(), QStringLiteral("할 일"));
    controller->setSelection(SidebarItem::myChannel("c1"));
    EXPECT_EQ(title(), QStringLiteral("내 채널"));
    // Changing the title of the screen on show updates the window title at once, without
    // reselecting it.
    console->setWindowTitle(QStringLiteral("3학년 2반")); // the channel loaded
    EXPECT_EQ(title(), QStringLiteral("3학년 2반"));
    controller->setSelection(SidebarItem::todo());
    console->setWindowTitle(QStringLiteral("축구회")); // off screen: not the window's business
    EXPECT_EQ(title(), QStringLiteral("할 일"));
    controller->setSelection(SidebarItem::app("school"));
    // The feed may have no title of its own, in which case the default shows. Either way the to-do
    // screen's title must be gone.
    EXPECT_EQ(title(), content->feed()->windowTitle().isEmpty() ? QStringLiteral("Pelimo") : content->feed()->windowTitle());
    EXPECT_NE(title(), QStringLiteral("할 일"));
    controller->setSelection(std::nullopt);
    EXPECT_EQ(title(), QStringLiteral("Pelimo"));
}

TEST_F(InboxWindow, SelectingAChannelInTheSidebarShowsItsFeedGroupedByDay)
{
    // The two school messages are one minute and three days old, so the feed puts them under two
    // day headers. The science message belongs to another channel and must stay out of the school
    // feed.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    seed({message("school", "today", now - std::chrono::minutes(1), "오늘 공지", "본문"),
          message("school", "old", now - std::chrono::hours(24 * 3), "지난 공지", "본문"),
          message("science", "other", now, "다른 채널", "")});
    // Waiting for the unread count makes sure both school messages are stored before the channel
    // is opened.
    ASSERT_TRUE(waitFor([&] { return overview->unreadCount("school") == 2; }));

    clickChannel("school");
    EXPECT_EQ(controller->selection(), SidebarItem::app("school"));
    EXPECT_EQ(content->currentDetail(), content->feed());
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 2; }));
    EXPECT_EQ(rowsOfKind(FeedRow::Kind::dayHeader), 2);
    // Row 0 is the header of the newest group, labelled for today.
    EXPECT_EQ(content->feed()->feedModel()->row(0).label, "오늘");
    // Two messages are far below the page size of 100, so no load-more row appears.
    EXPECT_EQ(rowsOfKind(FeedRow::Kind::loadMore), 0);
    // Opening the channel marks it read.
    EXPECT_TRUE(waitFor([&] { return overview->unreadCount("school") == 0; }));
}

TEST_F(InboxWindow, TheNoticeDescriptionShowsAllItsLines)
{
    // At the smallest window the notice's description has to wrap, so the test checks that its
    // label grew to the height its text needs.
    content->resize(InboxWindowContent::minimumWidth, InboxWindowContent::minimumHeight);
    controller->setSelection(std::nullopt);
    QTest::qWait(50);
    ASSERT_EQ(content->currentDetail(), content->notice());
    QLabel* description = content->notice()->descriptionLabel();
    ASSERT_FALSE(description->text().isEmpty());
    // The description stays at most 420 pixels wide even though the window is wider.
    EXPECT_LE(description->width(), 420);
    // As tall as the wrapped text needs: more than one line at this width.
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    // A height above one line's spacing plus a 2-pixel margin shows the text really took more than
    // one line.
    EXPECT_GT(description->height(), description->fontMetrics().lineSpacing() + 2);
}

// A channel with a long name and description: the header cuts them with "…" before the search
// field, the sidebar keeps its width; a removal notice naming it wraps its title, every letter on
// screen.
TEST_F(InboxWindow, LongNamesNeitherSqueezeTheSidebarNorLoseLetters)
{
    content->resize(InboxWindowContent::minimumWidth, InboxWindowContent::minimumHeight);
    const std::string longName = "한빛초등학교 3학년 2반 학부모 모임과 방과후 교실과 현장 체험 학습을 함께 안내하는 채널";
    overview->setSubscriptions({subscription("long", longName, longName + " — 매주 금요일 저녁 7시 옥상 천문대에서 만납니다"),
                                subscription("school", "한빛초등학교", "가정통신문과 알림")});
    controller->setSelection(SidebarItem::app("school"));
    QTest::qWait(50);
    // Sidebar width with a short channel name selected, kept as the reference for the long one.
    const int sidebar = content->sidebar()->width();
    controller->setSelection(SidebarItem::app("long"));
    QTest::qWait(50);
    EXPECT_EQ(content->sidebar()->width(), sidebar);
    QWidget* feed = content->feed();
    QLineEdit* search = content->feed()->searchField();
    // The search field's right edge, mapped into the feed's coordinates, must still lie within the
    // feed.
    EXPECT_LE(search->mapTo(feed, QPoint(search->width(), 0)).x(), feed->width());
    for (const char* name : {"feedTitle", "feedSubtitle"}) {
        auto* label = feed->findChild<QLabel*>(QString::fromLatin1(name));
        ASSERT_TRUE(label) << name;
        // Each header label must end at or before the search field's left edge. The label's stored
        // text still begins with the whole name, so nothing is lost from the text itself.
        EXPECT_LE(label->mapTo(feed, QPoint(label->width(), 0)).x(), search->mapTo(feed, QPoint(0, 0)).x()) << name;
        EXPECT_TRUE(label->text().startsWith(QString::fromStdString(longName))) << name;
    }

    controller->setSelection(std::nullopt);
    // A removal notice that names the long channel. Its title must keep every letter and fit
    // inside the notice by wrapping to as many lines as it needs.
    controller->setDetailNotice(DetailNoticeKind::removedFromChannel({longName}));
    QTest::qWait(50);
    ASSERT_EQ(content->currentDetail(), content->notice());
    EXPECT_EQ(content->sidebar()->width(), sidebar);
    auto* title = content->notice()->findChild<QLabel*>(QStringLiteral("noticeTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->text().contains(QString::fromStdString(longName)));
    EXPECT_GE(title->x(), 0);
    EXPECT_LE(title->x() + title->width(), content->notice()->width());
    EXPECT_GE(title->height(), title->heightForWidth(title->width()));
}

TEST_F(InboxWindow, PastMidnightTodayBecomesYesterday)
{
    seed({message("school", "a", minutesAgo(1), "공지", "본문")});
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 1; }));
    EXPECT_EQ(content->feed()->feedModel()->row(0).label, "오늘");
    // Shifting the card clock a day ahead and calling dayChanged makes the feed pass midnight
    // without waiting for it.
    CardClock::shiftForTesting(std::chrono::hours(24));
    content->feed()->dayChanged();
    // The labels were recomputed inside dayChanged, so resetting the shift here leaves them as
    // they are. It keeps the rest of the run on real time.
    CardClock::shiftForTesting(std::chrono::milliseconds(0));
    EXPECT_EQ(content->feed()->feedModel()->row(0).label, "어제");
}

TEST_F(InboxWindow, EscapeClearsTheSearchAndCtrlFFindsIt)
{
    seed({message("school", "a", minutesAgo(2), "현장 체험 학습", "준비물"), message("school", "b", minutesAgo(1), "급식", "메뉴 안내")});
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 2; }));
    QLineEdit* search = content->feed()->searchField();
    // The window must be active for the Ctrl+F shortcut to reach it.
    content->activateWindow();
    QTest::keyClick(content.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return search->hasFocus(); }));
    typeText(search, QStringLiteral("급식"));
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 1; }));
    // Escape in the field clears both the text and the controller's query, and the feed returns to
    // both cards.
    QTest::keyClick(search, Qt::Key_Escape);
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(controller->query(), "");
    EXPECT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 2; }));
}

// The search fields' clear button comes with their first text (its icon is not read while the
// first frame is built), and clears the field.
TEST_F(InboxWindow, TheSearchFieldsClearButtonComesWithTheirFirstText)
{
    for (QLineEdit* search : {content->feed()->searchField(), content->sidebar()->searchField()}) {
        SCOPED_TRACE(search->objectName().toStdString());
        // The clear button is off while the field is empty and turns on with the first text.
        EXPECT_FALSE(search->isClearButtonEnabled());
        search->setFocus();
        typeText(search, QStringLiteral("급식"));
        ASSERT_TRUE(search->isClearButtonEnabled());
        // Qt's line edit keeps its clear action under this object name. The button showing it is
        // found through its default action.
        auto* clear = search->findChild<QAction*>(QStringLiteral("_q_qlineeditclearaction"));
        ASSERT_NE(clear, nullptr);
        QToolButton* button = nullptr;
        for (auto* candidate : search->findChildren<QToolButton*>())
            if (candidate->defaultAction() == clear)
                button = candidate;
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_TRUE(search->text().isEmpty());
        // Clearing the text leaves the clear button enabled, ready for the next text.
        EXPECT_TRUE(search->isClearButtonEnabled());
    }
}

TEST_F(InboxWindow, TypingASearchNarrowsTheFeed)
{
    seed({message("school", "a", minutesAgo(2), "현장 체험 학습", "준비물"), message("school", "b", minutesAgo(1), "급식", "메뉴 안내")});
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 2; }));
    // The typed text becomes the controller's query, which narrows the two cards to the one that
    // matches.
    typeText(content->feed()->searchField(), QStringLiteral("급식"));
    EXPECT_EQ(controller->query(), "급식");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 1; }));
    // A query that matches nothing replaces the cards with a single empty-text row.
    typeText(content->feed()->searchField(), QStringLiteral("없는말"));
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::emptyText) == 1; }));
    EXPECT_EQ(rowsOfKind(FeedRow::Kind::card), 0);
}

TEST_F(InboxWindow, LoadMoreGrowsTheWindowAndDisappearsWhenAllIsShown)
{
    // 130 messages: the first page shows 100 cards followed by a load-more row.
    seed(many("school", "m", 130));
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 100; }));
    const int more = rowOfKind(FeedRow::Kind::loadMore);
    ASSERT_GE(more, 0);
    // The click must hit the row's button, not elsewhere in the row. It widens the feed window to
    // 200, enough for all 130, so the load-more row goes away.
    clickFeed(more, [](const QRect& r) { return FeedCardHost::loadMoreButtonRect(r); });
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 130; }));
    EXPECT_EQ(controller->feedWindow(), 200);
    EXPECT_EQ(rowsOfKind(FeedRow::Kind::loadMore), 0);
}

TEST_F(InboxWindow, TheCardMenusDeleteRemovesTheCardsNewestMessage)
{
    seed({message("school", "a", minutesAgo(2), "남는 공지", ""), message("school", "b", minutesAgo(1), "지울 공지", "")});
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 2; }));
    const FeedModel* model = content->feed()->feedModel();
    // Finds the card whose newest message is b, the one to delete, while a must remain.
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->row(i).card && model->row(i).card->latest().messageId == "b")
            row = i;
    ASSERT_GE(row, 0);
    MessageCardWidget* card = nullptr;
    // The host may not have a widget for the row yet, so the test waits until cardFor returns one
    // for the row's key.
    ASSERT_TRUE(waitFor([&] { return (card = content->feed()->cardHost()->cardFor(model->row(row).key)) != nullptr; }));
    std::unique_ptr<QMenu> menu(card->makeMenu(nullptr));
    // Delete is expected as the menu's last action. The text check catches a reordered menu.
    QAction* remove = menu->actions().last();
    ASSERT_EQ(remove->text(), QStringLiteral("삭제"));
    remove->trigger();
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 1; }));
    EXPECT_EQ(feedIds(), std::vector<std::string>{"a"});
}

TEST_F(InboxWindow, ANotificationClickOpensTheChannelAndScrollsToTheMessage)
{
    // 60 science messages place x55 far enough from the top that showing it needs scrolling, which
    // the scroll bar check below confirms.
    auto items = many("science", "x", 60);
    seed(items);
    seed({message("school", "s1", minutesAgo(1), "학교", "")});
    clickChannel("school");
    ASSERT_TRUE(waitFor([&] { return rowsOfKind(FeedRow::Kind::card) == 1; }));

    // Opening a message from elsewhere switches the selection to its channel and leaves a pending
    // scroll for the feed to act on.
    controller->openMessage("science", "x55");
    EXPECT_EQ(controller->selection(), SidebarItem::app("science"));
    FeedCardHost* host = content->feed()->cardHost();
    // The feed scrolls the card into the middle and clears the scroll mark; the outline fades in.
    ASSERT_TRUE(waitFor([&] { return !controller->pendingScroll(); }));
    ASSERT_TRUE(waitFor([&] {
        const int row = content->feed()->feedModel()->rowOfMessage("x55");
        return row >= 0 && host->viewport()->rect().contains(host->rowRect(row).center());
    }));
    EXPECT_GT(host->verticalScrollBar()->value(), 0);
    EXPECT_EQ(controller->highlightId(), "x55");
    // A card's key is the message id prefixed with "card:".
    MessageCardWidget* card = host->cardFor("card:x55");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isHighlighted());
    // The highlight animates, so the test waits until its strength reaches full.
    ASSERT_TRUE(waitFor([&] { return card->highlightStrength() == 1.0; }));
    // The sidebar shows the new selection.
    const auto selected = content->sidebar()->channelList()->currentIndex();
    EXPECT_EQ(selected.row(), content->sidebar()->channelModel()->rowOf(SidebarItem::app("science")));
}

TEST_F(InboxWindow, SidebarShowsUnreadBadgesAndFiltersChannels)
{
    seed(many("school", "m", 120));
    ASSERT_TRUE(waitFor([&] { return overview->unreadCount("school") == 120; }));
    const SidebarRowsModel* model = content->sidebar()->channelModel();
    // rows() is indexed by the row rowOf returns, converted to size_t.
    const auto& school = model->rows()[std::size_t(model->rowOf(SidebarItem::app("school")))];
    EXPECT_EQ(school.count, 120);
    EXPECT_EQ(school.subtitle, "가정통신문과 알림");

    // The sidebar search passes its text to the overview's app query, which filters the channel
    // rows.
    typeText(content->sidebar()->searchField(), QStringLiteral("과학"));
    EXPECT_EQ(overview->appQuery(), "과학");
    // school does not match the query, so it drops out of the channel list while science stays.
    EXPECT_EQ(model->rowOf(SidebarItem::app("school")), -1);
    EXPECT_GE(model->rowOf(SidebarItem::app("science")), 0);
    // The summary rows are never filtered.
    EXPECT_EQ(content->sidebar()->smartList()->model()->rowCount(), 2);
}

// A screen reader reads a sidebar row as it shows: a channel by its name, its description and the
// unread count on its badge (in full where the badge says "99+"); the to-do row by its title and
// what is left.
TEST_F(InboxWindow, ASidebarRowIsReadAsItShows)
{
    seed(many("school", "m", 120));
    ASSERT_TRUE(waitFor([&] { return overview->unreadCount("school") == 120; }));
    SidebarView* sidebar = content->sidebar();
    QAccessibleInterface* channels = QAccessible::queryAccessibleInterface(sidebar->channelList());
    ASSERT_NE(channels, nullptr);
    const auto text = [](QAccessibleInterface* list, int row) { return list->child(row)->text(QAccessible::Name); };
    const int school = sidebar->channelModel()->rowOf(SidebarItem::app("school"));
    const int science = sidebar->channelModel()->rowOf(SidebarItem::app("science"));
    // The badge shows 99+ for 120, but the spoken name gives the exact count.
    EXPECT_EQ(text(channels, school), QStringLiteral("한빛초등학교, 가정통신문과 알림, 읽지 않은 알림 120개"));
    // science has no unread messages here, so its name says nothing about unread.
    EXPECT_FALSE(text(channels, science).contains(QStringLiteral("읽지 않은"))) << text(channels, science).toStdString();
    // A section header row is read by its header text alone.
    EXPECT_EQ(text(channels, sidebar->channelModel()->headerRowOf(SidebarRow::Section::subscribed)), QStringLiteral("구독 채널"));
    QAccessibleInterface* smart = QAccessible::queryAccessibleInterface(sidebar->smartList());
    EXPECT_EQ(text(smart, 1), QStringLiteral("할 일, 모두 완료"));
}

TEST_F(InboxWindow, OnlyTheUserSelectsFromTheSidebar)
{
    // A focused list gets a current row from Qt when its rows are rebuilt; that chooses nothing.
    for (QListView* list : {content->sidebar()->smartList(), content->sidebar()->channelList()}) {
        // Refreshing and replacing the subscriptions rebuilds the rows while the list has focus.
        // processEvents lets any current-index change Qt makes arrive before the check.
        list->setFocus();
        content->sidebar()->refresh();
        overview->setSubscriptions({subscription("school", "한빛초등학교"), subscription("science", "과학 동아리")});
        QCoreApplication::processEvents();
        EXPECT_EQ(controller->selection(), std::nullopt);
    }

    // Moving with the arrow keys does choose the row.
    QListView* smart = content->sidebar()->smartList();
    smart->setFocus();
    // Setting the current index from code does not select anything either.
    smart->setCurrentIndex(smart->model()->index(0, 0));
    EXPECT_EQ(controller->selection(), std::nullopt);
    // Down from row 0 lands on row 1, the to-do row, and this user move does select it.
    QTest::keyClick(smart, Qt::Key_Down);
    EXPECT_EQ(controller->selection(), SidebarItem::todo());
}

TEST_F(InboxWindow, TheUpdateBannerFollowsTheAnnouncedRelease)
{
    EXPECT_FALSE(content->banner()->isVisible());
    // The notes have two lines, and the banner shows only the first.
    updates->setAvailable(AppRelease{"2.1", 7, std::nullopt, "https://example.invalid/d", std::string("빠른 검색\n둘째 줄")});
    EXPECT_TRUE(content->banner()->isVisible());
    EXPECT_EQ(content->banner()->headlineText(), "새 버전 2.1이 있습니다");
    EXPECT_EQ(content->banner()->notesText(), "빠른 검색");
    // Closing the banner also clears the release announced in the checker.
    QTest::mouseClick(content->banner()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(updates->available().has_value());
    EXPECT_FALSE(content->banner()->isVisible());
}

TEST_F(InboxWindow, TheUpdateBannerOffersADownloadOnlyForAPageItCanOpen)
{
    // A percent sign without two hex digits, a space, and an empty host each make a URL the banner
    // must not offer. Only the well-formed one gets a download button.
    const std::pair<const char*, bool> cases[] = {
        {"https://pelimo.app/download", true},
        {"https://pelimo.app/%zz", false},
        {"https://pelimo.app/down load", false},
        {"https:///download", false},
    };
    for (const auto& [url, offered] : cases) {
        updates->setAvailable(AppRelease{"2.1", 7, std::nullopt, url, std::nullopt});
        EXPECT_TRUE(content->banner()->isVisible()) << url;
        // isVisibleTo the banner checks the button's own visibility, apart from whether the
        // banner's window is on screen.
        EXPECT_EQ(content->banner()->downloadButton()->isVisibleTo(content->banner()), offered) << url;
        // Clearing the release between cases makes each setAvailable a fresh announcement.
        updates->setAvailable(std::nullopt);
    }
}

TEST_F(InboxWindow, OnlyBackupFilesAreOpened)
{
    QStringList opened;
    QObject::connect(content.get(), &InboxWindowContent::backupImportRequested, [&](const QString& path) { opened << path; });
    // A remote URL and a local file without the backup extension are both refused. The uppercase
    // name below shows the extension check ignores case.
    EXPECT_FALSE(content->handleOpenUrl(QUrl(QStringLiteral("https://example.com/a.pelimo"))));
    EXPECT_FALSE(content->handleOpenUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))));
    EXPECT_TRUE(content->handleOpenUrl(QUrl::fromLocalFile(QStringLiteral("/tmp/백업.PELIMO"))));
    EXPECT_EQ(opened, QStringList{QStringLiteral("/tmp/백업.PELIMO")});
    // Accepting a backup also records a pending file open in the process-wide launch state.
    EXPECT_TRUE(LaunchState::process().pendingFileOpen());
}

// 820 × 560 at the smallest, or the screen's room where the screen is smaller (here the offscreen
// screen, 800 pixels wide): the window must fit the screen it opens on.
TEST_F(InboxWindow, CannotBeMadeSmallerThan820By560WhereTheScreenHasRoom)
{
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // boundedTo takes the smaller of each dimension, so on a screen 800 pixels wide the minimum
    // width becomes 800 instead of 820.
    EXPECT_EQ(content->minimumSizeHint(), QSize(820, 560).boundedTo(room));
    EXPECT_LE(content->minimumSizeHint().width(), room.width());
    // The sidebar keeps a width between 240 and 320 pixels.
    EXPECT_GE(content->sidebar()->width(), 240);
    EXPECT_LE(content->sidebar()->width(), 320);
}

} // namespace
} // namespace pelimo::test
