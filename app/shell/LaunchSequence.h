#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace pelimo {

class DockVisibilityController;
class LaunchState;
class LoginItemController;

// What happens once the application has started: the dock rule begins, an older start-at-login
// entry moves to the launcher, and a quiet start (the launcher's "--quiet-start", no file being
// opened) leaves only the tray; where there is no tray it keeps the windows minimised instead, so
// the application can still be reached.
//
// The decision itself runs in a queued step after run() returns, so a file handed over before that
// step still counts as being opened. finished() follows it: the application's bootstrap hangs
// there, so sync and the pollers also run when a quiet start shows no window.
class LaunchSequence : public QObject {
    Q_OBJECT
public:
    struct Setup {
        QStringList arguments;
        LoginItemController* loginItems = nullptr; // none: nothing to migrate
        DockVisibilityController* dock = nullptr;
        LaunchState* state = nullptr;
        QWidget* mainWindow = nullptr;
        bool trayAvailable = true;
    };

    explicit LaunchSequence(Setup setup, QObject* parent = nullptr);

    void run();

    bool quietArgument() const { return quietArgument_; }
    bool migrated() const { return migrated_; }

Q_SIGNALS:
    void finished(bool quiet);

private:
    void decide();

    Setup setup_;
    QPointer<QWidget> mainWindow_;
    bool quietArgument_ = false;
    bool migrated_ = false;
};

} // namespace pelimo
