// The settings window in the assembled application: its menu command, the navigator's routes and
// the model's request for device management, and its close key.

#include "tests/app/model/AssembledApp.h"

#include "app/assembly/AppAssembly.h"
#include "app/feature/Navigator.h"
#include "app/pairing/DeviceManageView.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

SettingsWindow* shownSettings()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SettingsWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

class SettingsAssembly : public testing::AssembledApp {};

TEST_F(SettingsAssembly, TheMenuCommandAndTheDeviceRequestOpenTheOneWindow)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    Navigator* navigator = AppAssembly::navigatorOf(shell);
    // The tray's gear is offered where settings answer it.
    EXPECT_TRUE(navigator->handles(Navigator::Route::settings));
    EXPECT_TRUE(navigator->handles(Navigator::Route::deviceManage));

    QAction* open = nullptr;
    for (QAction* menu : shell.mainWindow()->menuBar()->actions())
        if (menu->menu())
            for (QAction* action : menu->menu()->actions())
                if (action->text() == QStringLiteral("설정…"))
                    open = action;
    ASSERT_TRUE(open);
    EXPECT_EQ(open->shortcut(), QKeySequence(QStringLiteral("Ctrl+,")));
    open->trigger();
    SettingsWindow* window = shownSettings();
    ASSERT_TRUE(window);
    // Ctrl+W closes the settings window, not the main window behind it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(shell.mainWindow()->isVisible());
    navigator->request(Navigator::Route::settings);
    EXPECT_EQ(shownSettings(), window);

    // The model's request shows device management in that window; closing it clears the request.
    window->close();
    model->setDeviceManageOpen(true);
    ASSERT_EQ(shownSettings(), window);
    ASSERT_TRUE(window->deviceManage());
    EXPECT_TRUE(window->deviceManage()->isVisible());
    window->deviceManage()->reject();
    EXPECT_FALSE(model->deviceManageOpen());
}

} // namespace
} // namespace pelimo
