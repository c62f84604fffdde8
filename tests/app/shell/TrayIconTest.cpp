/*
 * Tests the tray icon's popup handling and its badge. togglePopup alternates showing and hiding
 * the popup given by setPopup. popupPosition computes the popup's corner from the icon rectangle,
 * the cursor, the popup size and the screen. The badge count changes only the tooltip, never the
 * bell image.
 */
#include "app/shell/TrayIcon.h"

#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(TrayIcon, AClickOnTheBellShowsThePopupAndTheNextHidesIt)
{
    TrayIcon tray;
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    popup.resize(320, 400);
    tray.setPopup(&popup);

    tray.togglePopup();
    EXPECT_TRUE(popup.isVisible());
    tray.togglePopup();
    EXPECT_FALSE(popup.isVisible());
    tray.togglePopup();
    EXPECT_TRUE(popup.isVisible());
}

TEST(TrayIcon, TheClickThatClosedThePopupElsewhereDoesNotReopenIt)
{
    TrayIcon tray;
    QWidget popup(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    tray.setPopup(&popup);
    tray.togglePopup();
    popup.hide(); // the press on the bell took the focus away first
    // Once the popup has been hidden outside togglePopup, the next toggle counts as the click that
    // closed it and leaves the popup hidden.
    tray.togglePopup();
    EXPECT_FALSE(popup.isVisible());
}

TEST(TrayIcon, ThePopupSitsByTheBellInsideTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(320, 400);
    struct Case {
        const char* what;
        QRect tray;
        QPoint cursor;
        QPoint expected;
    };
    // First case worked through: the icon's centre x is (1000 + 1023) / 2 = 1011, and subtracting
    // half the 320 width gives 851. Its y is the icon's bottom edge at 24 plus a 4 pixel gap, 28.
    // In the corner, a centred x of 1747 would end at 2067, so it is pulled back to 1920 − 320 =
    // 1600. At the pointer, x = 10 − 160 is clamped to 0.
    const Case cases[] = {
        {"panel at the top: centred below the icon", QRect(1000, 0, 24, 24), {}, QPoint(851, 28)},
        {"panel at the bottom: above the icon", QRect(1000, 1056, 24, 24), {}, QPoint(851, 1056 - 4 - 400)},
        {"icon in the corner: kept on the screen", QRect(1896, 0, 24, 24), {}, QPoint(1600, 28)},
        {"no icon geometry: at the pointer", QRect(), QPoint(10, 1070), QPoint(0, 1070 - 4 - 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrayIcon::popupPosition(c.tray, c.cursor, size, screen), c.expected) << c.what;

    // A popup taller than the screen starts at its top.
    EXPECT_EQ(TrayIcon::popupPosition(QRect(), QPoint(500, 500), QSize(320, 2000), screen).y(), 0);
}

TEST(TrayIcon, TheBellIsTheApplicationsAndTheNumberOnlyInTheTooltip)
{
    TrayIcon tray;
    const qint64 before = tray.bell().cacheKey();
    tray.setBadgeCount(120);
    EXPECT_EQ(tray.bell().cacheKey(), before); // no number drawn into the bell
    EXPECT_EQ(tray.toolTip(), QStringLiteral("Pelimo · 읽지 않은 알림 120개"));
    QPixmap dot(16, 16);
    dot.fill(Qt::red);
    tray.setBell(QIcon(dot));
    EXPECT_FALSE(tray.bell().isNull());
}

} // namespace
} // namespace pelimo
