/*
 * Checks that DockVisibilityController makes the application regular only while a visible titled
 * window is shown, ignoring tool panels and frameless windows. The switch is expected only after
 * queued events have run.
 */
#include "app/shell/DockVisibilityController.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using pelimo::DockPolicy::ActivationPolicy;

void settle()
{
    // Several rounds are run, because the policy change is queued and handling it may post more
    // events.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(DockVisibility, FollowsVisibleTitledWindows)
{
    pelimo::DockVisibilityController dock;
    QSignalSpy changes(&dock, &pelimo::DockVisibilityController::policyChanged);
    dock.start();
    EXPECT_EQ(dock.policy(), ActivationPolicy::accessory);

    // A panel and a frameless window do not make the application regular.
    auto panel = std::make_unique<QWidget>(nullptr, Qt::Tool);
    auto frameless = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
    panel->show();
    frameless->show();
    settle();
    EXPECT_EQ(dock.policy(), ActivationPolicy::accessory);

    auto window = std::make_unique<QMainWindow>();
    window->show();
    EXPECT_EQ(dock.policy(), ActivationPolicy::accessory); // not inside the event: queued
    settle();
    EXPECT_EQ(dock.policy(), ActivationPolicy::regular);

    window->close();
    settle();
    EXPECT_EQ(dock.policy(), ActivationPolicy::accessory);
    // Only two changes are expected, to regular and back; start() and the panels add none.
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
