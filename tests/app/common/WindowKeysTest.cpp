/*
 * Checks that WindowKeys::install gives each top-level window its own close and quit actions with
 * their labels. Ctrl+Q from the settings window should trigger that window's quit action once.
 * Ctrl+W should hide only the active window. Each step waits for activation, because the shortcuts
 * are expected to act on the active window.
 */
#include "app/common/WindowKeys.h"

#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Ctrl+W closes the window the user is in and no other; Ctrl+Q quits from any of them.
TEST(WindowKeys, CtrlWClosesTheActiveWindowOnlyAndCtrlQQuitsFromAnyWindow)
{
    QWidget main;
    QWidget settings(nullptr, Qt::Window);
    const WindowKeys mainKeys = WindowKeys::install(&main);
    const WindowKeys settingsKeys = WindowKeys::install(&settings);
    EXPECT_EQ(mainKeys.close->text(), QStringLiteral("창 닫기"));
    EXPECT_EQ(mainKeys.quit->text(), QStringLiteral("끝내기"));
    main.show();
    settings.show();
    settings.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));

    // The spy counts triggered signals, so the Ctrl+Q shortcut is checked through its action.
    QSignalSpy quitFromSettings(settingsKeys.quit, &QAction::triggered);
    QTest::keyClick(&settings, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quitFromSettings.count(), 1);

    QTest::keyClick(&settings, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(settings.isVisible());
    EXPECT_TRUE(main.isVisible());

    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(main.isVisible());
}

} // namespace
} // namespace pelimo
