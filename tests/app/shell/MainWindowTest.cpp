#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, StartsShowsKoreanTextAndQuits)
{
    int argc = 1;
    char name[] = "pelimo";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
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

} // namespace

TEST(MainWindow, CtrlWClosesTheWindowAndCtrlQQuits)
{
    int argc = 1;
    char name[] = "pelimo";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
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
