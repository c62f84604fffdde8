// The shell started as the process would start it: its own runtime and config folders, no tray
// (the offscreen platform has none).

#include "app/shell/Application.h"
#include "app/shell/LaunchState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "tests/support/PelimoApplication.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(ApplicationShell, QuietStartThenALaterStartBringsTheWindowWithItsFile)
{
    QTemporaryDir runtime;
    QTemporaryDir config;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    pelimo::testing::PelimoApplication app;
    pelimo::configureApplication(app);

    pelimo::ApplicationShell shell({QStringLiteral("pelimo"), QStringLiteral("--quiet-start")});
    QSignalSpy launched(&shell, &pelimo::ApplicationShell::launchFinished);
    QSignalSpy files(&shell, &pelimo::ApplicationShell::fileOpenRequested);
    ASSERT_EQ(shell.start(), pelimo::ApplicationShell::StartResult::running);
    ASSERT_TRUE(launched.wait(2000));
    EXPECT_TRUE(launched.at(0).at(0).toBool());
    EXPECT_EQ(shell.tray(), nullptr);
    // No tray to come back from: minimised, not hidden.
    EXPECT_TRUE(shell.mainWindow()->isMinimized());

    // A later start hands over a backup file: the window comes forward and the file is opened.
    auto handedOver = std::async(std::launch::async, [] {
        pelimo::SingleInstance later(pelimo::SingleInstance::defaultSocketPath());
        return later.handOver({true, QStringLiteral("/home/u/백업.pelimo")});
    });
    ASSERT_TRUE(files.wait(3000));
    EXPECT_TRUE(handedOver.get());
    EXPECT_EQ(files.at(0).at(0).toString(), QStringLiteral("/home/u/백업.pelimo"));
    EXPECT_TRUE(pelimo::LaunchState::process().pendingFileOpen());
    EXPECT_TRUE(shell.mainWindow()->isVisible());
    EXPECT_FALSE(shell.mainWindow()->isMinimized());

    // And a later quiet start (the launcher's) leaves the running one alone.
    pelimo::ApplicationShell second({QStringLiteral("pelimo"), QStringLiteral("--quiet-start")});
    EXPECT_EQ(second.start(), pelimo::ApplicationShell::StartResult::handedOver);
}

} // namespace
