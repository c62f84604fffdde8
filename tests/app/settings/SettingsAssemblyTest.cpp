// The settings window in the assembled application: its menu command, the navigator's routes and
// the model's request for device management.

#include "tests/app/model/ModelFixture.h"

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

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::ServiceWithChannel;
using testing::setupFor;
using testing::waitFor;

SettingsWindow* shownSettings()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<SettingsWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

TEST(SettingsAssembly, TheMenuCommandAndTheDeviceRequestOpenTheOneWindow)
{
    QTemporaryDir runtime;
    QTemporaryDir config;
    QTemporaryDir data;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ServiceWithChannel stand;
    RecordingCenter center;
    auto tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    int argc = 1;
    char name[7] = "pelimo";
    char* argv[2] = {name, nullptr};
    QApplication app(argc, argv);

    ApplicationShell shell({QStringLiteral("pelimo")});
    shell.setAttach(AppAssembly::attachWith(setupFor(stand.service, data, center, tokens, defaults)));
    ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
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
    window->close();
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
