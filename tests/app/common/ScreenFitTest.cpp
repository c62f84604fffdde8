/*
 * Checks the ScreenFit helpers. It tests where a popup of a given size goes against its anchor on
 * one 1024×700 screen, and which saved window rectangle may come back across two screens. It also
 * checks that windows are cut to the available screen area and follow their content's height once
 * keepWindowsOnScreen has been called on the application. The first two tests are pure rectangle
 * calculations; the third shows real windows and polls their geometry until it settles.
 */
#include "app/common/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

const QRect screen(0, 0, 1024, 700);

TEST(ScreenFit, PopupsGoBelowTheirAnchorOrAboveWhereThereIsNoRoom)
{
    const QSize size(300, 400);
    // Worked for the 300×400 popup. An anchor at y 50, height 20, leaves 630 below, so the popup
    // goes at 70. One at y 600 leaves 80 below and 600 above, so it goes to 600−400 = 200. An x of
    // 900 + 300 passes 1024, so x becomes 724. At y 330 there are 350 below and 330 above, neither
    // enough for 400, so the larger side, below, is taken and moved up to 700−400 = 300.
    const struct {
        const char* what;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"room below: under the anchor", QRect(100, 50, 30, 20), QPoint(100, 70)},
        {"no room below, more above: over it", QRect(100, 600, 30, 20), QPoint(100, 200)},
        {"at the right edge: moved in", QRect(900, 50, 30, 20), QPoint(724, 70)},
        {"at the left edge of a screen to the right", QRect(1030, 50, 30, 20), QPoint(724, 70)},
        {"room on neither side: the larger, moved onto the screen", QRect(100, 330, 30, 20), QPoint(100, 300)},
    };
    for (const auto& c : cases) {
        const QPoint at = ScreenFit::popupPosition(c.anchor, size, screen);
        EXPECT_EQ(at, c.expected) << c.what;
        // Every case must also end wholly on the screen, not just at the expected corner.
        EXPECT_TRUE(screen.contains(QRect(at, size))) << c.what;
    }
    // Taller than the screen: its top on the screen's top.
    EXPECT_EQ(ScreenFit::popupPosition(QRect(100, 50, 30, 20), QSize(300, 900), screen).y(), 0);
    // The room is the larger side. For the low anchor that is 600 above against 80 below; for the
    // high one, 630 below against 50 above.
    EXPECT_EQ(ScreenFit::popupRoom(QRect(100, 600, 30, 20), screen), 600);
    EXPECT_EQ(ScreenFit::popupRoom(QRect(100, 50, 30, 20), screen), 630);
}

TEST(ScreenFit, ARememberedPlaceComesBackOnlyWhereItStillFits)
{
    const QList<QRect> screens{QRect(0, 0, 1280, 900), QRect(1280, 0, 1024, 700)};
    // The second screen spans x 1280 to 2304 and is 700 high. A 600-high rectangle at y 200 ends
    // at 800, so it moves up to 700−600 = 100. A 1100×800 rectangle cannot fit in 1024×700 at all.
    // Anything at x 2600 lies past both screens, and an empty rectangle has nothing to restore.
    const struct {
        const char* what;
        QRect saved;
        std::optional<QRect> expected;
    } cases[] = {
        {"on the first screen", QRect(40, 30, 900, 640), QRect(40, 30, 900, 640)},
        {"on the second screen", QRect(1300, 20, 800, 600), QRect(1300, 20, 800, 600)},
        {"reaching past the second screen's bottom: moved up", QRect(1300, 200, 800, 600), QRect(1300, 100, 800, 600)},
        {"larger than the screen it is on", QRect(1300, 0, 1100, 800), std::nullopt},
        {"on a screen that is gone", QRect(2600, 0, 800, 600), std::nullopt},
        {"nothing saved", QRect(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenFit::restorable(c.saved, screens), c.expected) << c.what;
}

// A sheet whose rows outgrow the screen: cut to the screen's height, and back to its rows' height
// when they go; a window larger than the screen, and with a larger minimum, is cut to it.
TEST(ScreenFit, WindowsAreCutToTheirScreenAndFollowTheirContent)
{
    ScreenFit::keepWindowsOnScreen(qApp);
    ScreenFit::keepWindowsOnScreen(qApp); // once is enough: a second call changes nothing
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    QDialog sheet;
    auto* column = new QVBoxLayout(&sheet);
    ScreenFit::followContent(&sheet);
    std::vector<QPushButton*> rows;
    // Fixed 100-pixel rows make the height predictable: two rows keep the sheet under 300, and
    // twenty more ask for over 2000.
    const auto addRows = [&](int count) {
        for (int i = 0; i < count; ++i) {
            auto* row = new QPushButton(QStringLiteral("row"), &sheet);
            row->setFixedHeight(100);
            column->addWidget(row);
            row->show();
            rows.push_back(row);
        }
    };
    addRows(2);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    // The short wait lets the first layout settle before its height is taken as the two-row
    // baseline.
    QTest::qWait(20);
    const int small = sheet.height();
    EXPECT_LT(small, 300);
    addRows(20);
    // A poll rather than a check, since the resize follows the layout change through the event
    // loop.
    QTRY_COMPARE(sheet.height(), area.height());
    EXPECT_TRUE(area.contains(sheet.frameGeometry()));
    // Deleting the rows removes them from the layout, so the sheet is expected to shrink back to
    // its two-row height.
    while (rows.size() > 2) {
        delete rows.back();
        rows.pop_back();
    }
    QTRY_COMPARE(sheet.height(), small);

    QWidget window;
    // The minimum alone exceeds the area by 200 each way; the checks below expect even the minimum
    // cut to the screen.
    window.setMinimumSize(area.size() + QSize(200, 200));
    window.resize(area.size() + QSize(400, 400));
    window.move(area.topLeft() + QPoint(100, 100));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_LE(window.minimumWidth(), area.width());
    EXPECT_LE(window.minimumHeight(), area.height());
    QTRY_VERIFY(area.contains(window.frameGeometry()));
}

} // namespace
} // namespace pelimo
