/*
 * Checks the menu bar popup and the tray bell against the fixture's overview and controller. Each
 * test builds a popup on them. Changes to the overview's data rebuild its rows, so the tests flush
 * deferred deletions before reading rows, leaving no replaced row behind. Clicking a row either
 * changes the controller's selection or emits a request signal the test connects to. Two
 * standalone tests render the bell and check its colours and its contrast on light and dark
 * panels.
 */
#include "InboxFixture.h"

#include "app/menubar/MenubarBell.h"
#include "app/menubar/MenubarWindow.h"
#include "app/style/Palette.h"
#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <cmath>

namespace pelimo::test {
namespace {

// Fixture owning the popup. rows() finds the popup's buttons by object name.
class Menubar : public InboxFixture {
protected:
    void SetUp() override
    {
        InboxFixture::SetUp();
        window = std::make_unique<MenubarWindow>(overview.get(), controller.get(), nullptr);
    }
    void TearDown() override
    {
        window.reset();
        InboxFixture::TearDown();
    }

    QList<QAbstractButton*> rows(const char* name) const
    {
        QList<QAbstractButton*> found;
        // Skips buttons whose parent is marked as deleting, left from an earlier build, and
        // buttons that belong to a different top-level window.
        for (auto* button : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (!button->parent()->property("deleting").toBool() && button->window() == window.get())
                found << button;
        return found;
    }

    std::unique_ptr<MenubarWindow> window;
};

TEST_F(Menubar, ShowsTheFiveNewestUnreadAndOpensOneInItsChannel)
{
    auto items = many("school", "m", 7);
    // Marking the first message read leaves six unread, of which the popup lists five.
    items[0].readAt = minutesAgo(0);
    seed(items);
    ASSERT_TRUE(waitFor([&] { return overview->recentInbox().size() == 7; }));
    // Runs pending deleteLater calls so rows replaced by rebuilds are destroyed before counting.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto messageRows = rows("messageRow");
    ASSERT_EQ(messageRows.size(), 5);
    EXPECT_EQ(messageRows.front()->accessibleName(), "알림 1");

    overview->setOperatorUnseenTotal(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* badge = window->findChild<QLabel*>(QStringLiteral("headerBadge"));
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->accessibleName(), "8"); // 6 unread + 2 replies

    // Clicking the top row selects its channel and highlights its message, m1.
    rows("messageRow").front()->click();
    EXPECT_EQ(controller->selection(), SidebarItem::app("school"));
    EXPECT_EQ(controller->highlightId(), "m1");
}

TEST_F(Menubar, EmptyTextWithoutUnreadAndNoSummaryRowsWithoutContent)
{
    // With no data: the empty-unread label shows, and there are no summary rows and no header
    // badge.
    EXPECT_NE(window->findChild<QLabel*>(QStringLiteral("noUnread")), nullptr);
    EXPECT_TRUE(rows("ddayRow").isEmpty());
    EXPECT_TRUE(rows("todoRow").isEmpty());
    EXPECT_TRUE(rows("operatorRow").isEmpty());
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("headerBadge")), nullptr);
}

TEST_F(Menubar, TodoAndOperatorRows)
{
    const Calendar calendar = Calendar::system();
    Todo dueToday;
    dueToday.title = "준비물";
    // Due today with no time of day. The copy below is due a day earlier, so it is overdue.
    dueToday.dueAt = calendar.startOfDay(minutesAgo(0));
    dueToday.hasTime = false;
    Todo overdue = dueToday;
    overdue.dueAt = calendar.startOfDay(minutesAgo(0)) - std::chrono::hours(24);
    overview->setTodos({dueToday, overdue});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(rows("todoRow").size(), 1);
    EXPECT_EQ(rows("todoRow").front()->accessibleName(), "오늘 2 · 임박 1");
    rows("todoRow").front()->click();
    EXPECT_EQ(controller->selection(), SidebarItem::todo());

    QStringList opened;
    QObject::connect(window.get(), &MenubarWindow::operatorResponseRequested,
                     [&](const QString& channel, const QString& message) { opened << channel + "/" + message; });
    overview->setOperatorUnseenTotal(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(rows("operatorRow").size(), 1);
    EXPECT_EQ(rows("operatorRow").front()->accessibleName(), "내 채널 새 응답 1건");
    rows("operatorRow").front()->click(); // no channel reported yet: nothing happens
    EXPECT_TRUE(opened.isEmpty());
    // Once the overview reports a channel with a message, the click emits the channel and message
    // ids.
    overview->setOperatorChannels({{"ch", 1, "msg", minutesAgo(0), {}}});
    rows("operatorRow").front()->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("ch/msg")});
}

// A message row brings the window back the way "전체 열기" and a notification do: through the
// request the application answers by putting this popup away and showing the window where it was.
TEST_F(Menubar, AMessageRowBringsTheWindowBackAsOpenAllDoes)
{
    seed(many("school", "m", 2));
    ASSERT_TRUE(waitFor([&] { return overview->recentInbox().size() == 2; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int opened = 0;
    std::optional<SidebarItem> selectionWhenOpened;
    // Records the selection at the moment the request is emitted, to check the order of the two
    // steps.
    QObject::connect(window.get(), &MenubarWindow::openInboxRequested, [&] {
        ++opened;
        selectionWhenOpened = controller->selection();
    });
    rows("messageRow").front()->click();
    EXPECT_EQ(opened, 1);
    EXPECT_NE(selectionWhenOpened, SidebarItem::app("school")) << "the window comes back before the channel opens";
    EXPECT_EQ(controller->selection(), SidebarItem::app("school"));
}

TEST_F(Menubar, EscapePutsItAway)
{
    // As the application shows it: a frameless tool window above the others.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The key goes to the focused child if there is one, so Escape must work wherever focus sits.
    QWidget* focus = window->focusWidget() ? window->focusWidget() : window.get();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

TEST_F(Menubar, OpenAllLeavesTheSelectionAlone)
{
    controller->setSelection(SidebarItem::dday());
    int opened = 0;
    QObject::connect(window.get(), &MenubarWindow::openInboxRequested, [&] { ++opened; });
    // The open-all button only emits the request. The D-Day selection set above must remain.
    window->findChild<QPushButton*>(QStringLiteral("openAll"))->click();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(controller->selection(), SidebarItem::dday());
}

TEST_F(Menubar, TheTrayBellFollowsUnreadAndTodaysDDay)
{
    const auto now = minutesAgo(0);
    // With nothing unread and no D-Day the label is plain.
    EXPECT_TRUE(MenubarBell::labelFor(*overview, now).isPlain());
    seed({message("school", "a", minutesAgo(1), "공지", "")});
    ASSERT_TRUE(waitFor([&] { return overview->unreadTotal() == 1; }));
    // Unread sets the first flag. A D-Day dated now sets the second.
    EXPECT_EQ(MenubarBell::labelFor(*overview, now), (MenubarBellLabel{true, false}));
    DDay today;
    today.title = "생일";
    today.date = now;
    overview->setDDays({today});
    EXPECT_EQ(MenubarBell::labelFor(*overview, now), (MenubarBellLabel{true, true}));
    // The tray icon has every tray size, each drawn for itself.
    const QIcon icon = MenubarBell::icon(MenubarBell::labelFor(*overview, now), Qt::black);
    // Each requested size gives a pixmap of exactly that size.
    for (int size : {16, 22, 24})
        EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
}

TEST(MenubarBellImage, KeepsItsColours)
{
    const QImage image = MenubarBell::renderImage(MenubarBellLabel{true, true});
    // The bell image is rendered at 30 × 30.
    ASSERT_EQ(image.size(), QSize(30, 30));
    bool accent = false, peach = false;
    const QColor peachColour = MenubarBell::colour(MenubarBellLabel::Colour::peach);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only fully opaque pixels count, so edge pixels blended with transparency neither
            // match nor miss a colour.
            if (c.alpha() < 255)
                continue;
            accent = accent || c.rgb() == Palette::accent().rgb();
            peach = peach || c.rgb() == peachColour.rgb();
        }
    EXPECT_TRUE(accent);
    EXPECT_TRUE(peach);
}

// The tray bell reads on a light and a dark panel, whatever the colour the tray host gives for the
// plain bell (often the application's text colour, not the panel's): in each state some of its
// pixels stand out from the panel by a contrast of 3:1 at least.
TEST(MenubarBellIcon, ReadsOnLightAndDarkPanels)
{
    // Relative luminance from sRGB channels, each linearised below 0.03928 by dividing by 12.92
    // and above it by the 2.4 power curve.
    const auto luminance = [](const QColor& c) {
        const auto channel = [](qreal v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const qreal la = luminance(a), lb = luminance(b);
        // Ratio of the lighter to the darker luminance, each offset by 0.05. Black on white gives
        // (1 + 0.05) / (0 + 0.05) = 21, and 3.0 is the bar used below.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const struct {
        const char* what;
        MenubarBellLabel label;
    } states[] = {{"plain", {false, false}}, {"unread", {true, false}}, {"attention", {false, true}}, {"both", {true, true}}};
    // At scale 1 and on a scaled screen (twice the pixels, drawn for that size).
    for (const qreal scale : {1.0, 2.0})
        for (const auto& state : states)
            for (const QColor& given : {QColor(Qt::black), QColor(Qt::white)})
                for (const QColor& panel : {QColor(0xf2, 0xf2, 0xf2), QColor(0x30, 0x30, 0x33)}) {
                    const QIcon icon = MenubarBell::icon(state.label, given);
                    // At scale 2, asking for 22 × 22 must give 44 × 44 device pixels, drawn at
                    // that size.
                    const QPixmap bell = icon.pixmap(QSize(22, 22), scale);
                    ASSERT_EQ(bell.size(), QSize(22, 22) * scale);
                    // The bell is drawn over an opaque panel colour, so the contrast is measured
                    // on what the panel would show.
                    QImage onPanel(bell.size(), QImage::Format_RGB32);
                    onPanel.fill(panel);
                    {
                        QPainter painter(&onPanel);
                        painter.drawImage(0, 0, bell.toImage());
                    }
                    int standingOut = 0;
                    bool accent = false;
                    for (int y = 0; y < onPanel.height(); ++y)
                        for (int x = 0; x < onPanel.width(); ++x) {
                            const QColor pixel = onPanel.pixelColor(x, y);
                            standingOut += contrast(pixel, panel) >= 3.0;
                            accent = accent || pixel.rgb() == Palette::accent().rgb();
                        }
                    // At least 20 contrasting pixels at scale 1 and 80 at scale 2, the bar growing
                    // with the pixel area.
                    EXPECT_GE(standingOut, 20 * scale * scale)
                        << state.what << " bell given " << given.name().toStdString() << " on "
                        << panel.name().toStdString() << " at scale " << scale;
                    // Unread shows in the accent colour, also where the bell is not enlarged from a
                    // smaller picture (an enlarged one would blend the accent away at its edges).
                    EXPECT_EQ(accent, state.label.unread) << state.what << " at scale " << scale;
                }
}

} // namespace
} // namespace pelimo::test
