#pragma once

#include <QCoroTask>
#include <QObject>

#include <map>
#include <optional>
#include <string>

class QAction;

namespace pelimo {

class AppModel;
class FeatureRegistry;
class Navigator;

// The test-automation launch hooks: "PELIMO_OPEN" names one action to run once the main window is
// on screen and the start-up has finished (open a window, subscribe with a code, pair a device,
// open or write or apply a backup), and the hook prints its outcome as plain lines on standard
// output (PELE2E lines on standard error), which an end-to-end test reads.
//
// Hooks that change something (subscribe, backup-write, backup-apply-*) run once per process;
// those that only open a window run at every appearance of the main window. A hook that fails
// says so in an "error=" line rather than ending silently.
class LaunchHooks : public QObject {
    Q_OBJECT
public:
    LaunchHooks(AppModel& model, const FeatureRegistry& registry, Navigator& navigator, QObject* parent = nullptr);

    // The About window's command, which the "about" hook triggers.
    void setAboutAction(QAction* about) { about_ = about; }

    // Runs the hook "PELIMO_OPEN" names, if any.
    void run();

private:
    std::optional<std::string> variable(const char* name) const;
    QCoro::Task<> backupWrite(std::string path);
    QCoro::Task<> backupApply(std::string path, bool replace);
    QCoro::Task<> subscribe(std::string code);
    void printSubscriptionLines();
    QCoro::Task<> pairSubmit(std::string code);
    QCoro::Task<> openDeviceManagement(bool issue);

    AppModel& model_;
    const FeatureRegistry& registry_;
    Navigator& navigator_;
    QAction* about_ = nullptr;
    bool changed_ = false; // a hook that changes something has run
    std::string issuedCode_;
};

// One line on standard output, written at once (the test reads it while the app runs).
void printHookLine(const std::string& line);
// One line on standard error, plain, without a logging prefix.
void logHookLine(const std::string& line);

} // namespace pelimo
