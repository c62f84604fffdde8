#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QApplication;

namespace pelimo {

class DockBadge;
class DockVisibilityController;
class LaunchSequence;
class LoginItems;
class MainWindow;
class SingleInstance;
class TrayIcon;

// Sets the process-wide look every window shares: organisation names for settings, the Korean UI
// font. Call once, right after the QApplication is created.
void configureApplication(QApplication& app);

// The application around its windows: one instance per user, the tray, the badge, the dock rule,
// the login item and the launch sequence.
class ApplicationShell : public QObject {
    Q_OBJECT
public:
    enum class StartResult {
        running,    // this process is the application now: run the event loop
        handedOver, // another instance took the request: exit with 0
        failed,     // another instance runs but did not answer: exit with 1
    };

    // arguments: the program's command line, program name first.
    explicit ApplicationShell(QStringList arguments, QObject* parent = nullptr);
    ~ApplicationShell() override;

    // Called once by start() when this process becomes the application, after the main window,
    // tray and badge exist and before the window is first shown: the application model and the
    // window's content are set up there.
    using Attach = std::function<void(ApplicationShell&)>;
    void setAttach(Attach attach) { attach_ = std::move(attach); }

    StartResult start();

    MainWindow* mainWindow() const { return mainWindow_.get(); }
    TrayIcon* tray() const { return tray_; } // none where the desktop has no tray
    DockBadge* badge() const { return badge_; }
    DockVisibilityController* dock() const { return dock_; }
    LoginItems& loginItems() const { return *loginItems_; }

    // Shows the main window, restored and in front.
    void showMainWindow();

Q_SIGNALS:
    // A backup file to open (from the command line or a later start); the window shows its import.
    void fileOpenRequested(const QString& path);
    // The launch decision has been made (quiet or not); the bootstrap hangs here.
    void launchFinished(bool quiet);

private:
    void openFile(const QString& path);

    QStringList arguments_;
    Attach attach_;
    std::unique_ptr<MainWindow> mainWindow_;
    std::unique_ptr<LoginItems> loginItems_;
    SingleInstance* instance_ = nullptr;
    TrayIcon* tray_ = nullptr;
    DockBadge* badge_ = nullptr;
    DockVisibilityController* dock_ = nullptr;
    LaunchSequence* launch_ = nullptr;
};

// The process entry: creates the application and its shell (with `attach`, see setAttach) and
// runs the event loop.
int runApplication(int argc, char* argv[], ApplicationShell::Attach attach = {});

} // namespace pelimo
