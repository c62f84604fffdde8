/*
 * Runs the steps after start-up: run() starts the dock rule, migrates the login item and reads the
 * quiet argument, then queues decide(). decide() combines that argument with any pending file
 * open, logs the outcome and window diagnostics, then closes or minimises the titled windows for a
 * quiet start, or shows a held-back main window, and finally emits finished().
 */
#include "app/shell/LaunchSequence.h"

#include "app/shell/DockVisibilityController.h"
#include "app/shell/LaunchLog.h"
#include "app/shell/LaunchState.h"
#include "app/shell/Windows.h"
#include "core/launch/LoginItem.h"
#include "core/launch/LoginLaunchPolicy.h"

#include <QWidget>

namespace pelimo {

LaunchSequence::LaunchSequence(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , mainWindow_(setup_.mainWindow)
{
}

void LaunchSequence::run()
{
    if (setup_.dock)
        setup_.dock->start();
    // Without a controller nothing migrates and migrated_ stays false.
    migrated_ = setup_.loginItems && setup_.loginItems->migrate();
    std::vector<std::string> arguments;
    for (const QString& a : setup_.arguments)
        arguments.push_back(a.toStdString());
    quietArgument_ = LoginLaunchPolicy::isQuietStart(arguments);
    QMetaObject::invokeMethod(this, &LaunchSequence::decide, Qt::QueuedConnection);
}

void LaunchSequence::decide()
{
    const bool pendingFile = setup_.state && setup_.state->pendingFileOpen();
    const bool quiet = LoginLaunchPolicy::shouldStartQuietly(quietArgument_, pendingFile);
    qCInfo(lcLaunch).noquote() << QString::fromStdString(
        LoginLaunchPolicy::launchLogLine(quietArgument_, pendingFile, migrated_, quiet));
    const auto policy = [this] {
        // Without a dock controller the diagnostics report regular.
        return setup_.dock ? setup_.dock->policy() : DockPolicy::ActivationPolicy::regular;
    };
    Windows::logDiagnostics(QStringLiteral("t0"), policy());

    if (quiet) {
        if (setup_.trayAvailable) {
            Windows::closeTitledWindows();
        } else {
            // A main window never shown is shown minimised, so it too ends up minimised rather
            // than absent.
            if (mainWindow_ && !mainWindow_->isVisible())
                mainWindow_->showMinimized();
            Windows::minimizeTitledWindows();
        }
        Windows::logDiagnostics(QStringLiteral("t0-unhidden"), policy());
    } else if (mainWindow_ && !mainWindow_->isVisible()) {
        // The window was held back for what looked like a quiet start; a file opened since needs it.
        mainWindow_->show();
    }
    Q_EMIT finished(quiet);
}

} // namespace pelimo
