#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/support/PelimoApplication.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test makes the application afresh, as a start of the process does.
class MainWindow : public ::testing::Test {
protected:
    pelimo::testing::PelimoApplication app;
};

TEST_F(MainWindow, StartsShowsKoreanTextAndQuits)
{
    pelimo::configureApplication(app);

    pelimo::MainWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pelimo"));
    EXPECT_TRUE(window.isVisible());

    auto* label = qobject_cast<QLabel*>(window.centralWidget());
    ASSERT_NE(label, nullptr);
    const QFontInfo info(label->font());
    EXPECT_TRUE(info.family().contains(QStringLiteral("Noto Sans CJK"))) << info.family().toStdString();
    EXPECT_TRUE(QFontMetrics(label->font()).inFont(QChar(0xD55C))); // 한

    QTimer::singleShot(0, &app, [&] { window.close(); QApplication::quit(); });
    EXPECT_EQ(app.exec(), 0);
}

TEST_F(MainWindow, CtrlWClosesTheWindowAndCtrlQQuits)
{
    pelimo::MainWindow window;
    QAction* close = window.findChild<QAction*>(QStringLiteral("closeWindow"));
    QAction* quit = window.findChild<QAction*>(QStringLiteral("quit"));
    ASSERT_NE(close, nullptr);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(window.actions().contains(close));
    window.show();
    close->trigger();
    EXPECT_FALSE(window.isVisible());
}

// The window fits the screen whatever its content asks for, and comes back where it was left: the
// place is kept when it is hidden and restored at the next start only where it still fits.
TEST_F(MainWindow, FitsTheScreenAndComesBackWhereItWasLeft)
{
    pelimo::configureApplication(app);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    pelimo::InMemoryKeyValueStore store;
    {
        pelimo::MainWindow window;
        auto* content = new QWidget;
        content->setMinimumSize(area.size() + QSize(300, 300));
        window.setContent(content);
        window.rememberGeometry(&store);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(area.contains(window.frameGeometry()));
        EXPECT_LE(window.minimumWidth(), area.width());
        EXPECT_LE(window.minimumHeight(), area.height());
    }
    {
        pelimo::MainWindow window;
        window.rememberGeometry(&store);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(area.topLeft() + QPoint(30, 20), QSize(500, 400)));
        QTest::qWait(20);
        window.close();
    }
    ASSERT_TRUE(store.string(pelimo::MainWindow::geometryKey));
    {
        pelimo::MainWindow window;
        window.rememberGeometry(&store);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.geometry(), QRect(area.topLeft() + QPoint(30, 20), QSize(500, 400)));
    }
    // A place on a screen that is gone (or larger than any): the window opens as new, on screen.
    for (const char* saved : {"5000,4000,500,400", "0,0,4000,3000", "nonsense"}) {
        store.setString(pelimo::MainWindow::geometryKey, saved);
        pelimo::MainWindow window;
        window.rememberGeometry(&store);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(area.contains(window.frameGeometry()));
        EXPECT_NE(window.geometry().topLeft(), QPoint(5000, 4000)) << saved;
    }
}

} // namespace
