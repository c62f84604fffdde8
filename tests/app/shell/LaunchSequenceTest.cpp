/*
 * Runs LaunchSequence against a set of windows and checks the quiet-start decision, the launch log
 * lines it writes and what becomes of each window. A second test checks that an older autostart
 * entry is replaced by the launcher's. LaunchLogCapture gathers messages of the launch logging
 * category through a Qt message handler. The parametrised cases vary the arguments, whether a file
 * open is marked before the queued decision, and whether a tray exists.
 */
#include "app/shell/DockVisibilityController.h"
#include "app/shell/LaunchSequence.h"
#include "app/shell/LaunchState.h"
#include "core/launch/XdgAutostart.h"

#include <QApplication>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

// Collects what goes to the launch log.
class LaunchLogCapture {
public:
    LaunchLogCapture()
    {
        // Cleared so that lines from an earlier test cannot count in this one.
        lines().clear();
        // The handler must be a plain function pointer, so the lambda captures nothing and reaches
        // the list through the static lines(). The destructor puts the previous handler back.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
            if (context.category && QByteArray(context.category) == "com.pelimo.mac.launch")
                lines().append(message);
        });
    }
    ~LaunchLogCapture() { qInstallMessageHandler(previous_); }
    static QStringList& lines()
    {
        // One list shared by every capture, so only one LaunchLogCapture should be alive at a
        // time.
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler previous_;
};

struct Windows {
    std::unique_ptr<QMainWindow> main = std::make_unique<QMainWindow>();
    std::unique_ptr<QMainWindow> other = std::make_unique<QMainWindow>();
    std::unique_ptr<QWidget> panel = std::make_unique<QWidget>(nullptr, Qt::Tool);
    std::unique_ptr<QMainWindow> hidden = std::make_unique<QMainWindow>(); // made, never shown
    Windows()
    {
        main->setObjectName(QStringLiteral("inbox"));
        other->setWindowTitle(QStringLiteral("설정"));
        other->show();
        // Shown and then minimised, so the tray case checks that even a minimised titled window is
        // hidden.
        other->showMinimized();
        panel->show();
    }
};

struct LaunchCase {
    const char* name;
    QStringList arguments;
    bool fileBeforeDecision;
    bool tray;
    bool quiet;
};

class LaunchDecision : public ::testing::TestWithParam<LaunchCase> {};

TEST_P(LaunchDecision, QuietStartLeavesOnlyTheTrayOrMinimises)
{
    const auto& c = GetParam();
    LaunchLogCapture log;
    Windows windows;
    pelimo::LaunchState state;
    pelimo::DockVisibilityController dock;
    pelimo::LaunchSequence launch({c.arguments, nullptr, &dock, &state, windows.main.get(), c.tray});
    QSignalSpy finished(&launch, &pelimo::LaunchSequence::finished);

    launch.run();
    // Marked after run() but before the wait. Because the decision is queued, this mark still
    // turns quiet off, as the quietButFileOpened case expects.
    if (c.fileBeforeDecision)
        state.markPendingFileOpen(); // a file handed over before the queued decision still counts
    ASSERT_TRUE(finished.wait(1000));
    QCoreApplication::processEvents();

    EXPECT_EQ(finished.at(0).at(0).toBool(), c.quiet);
    ASSERT_FALSE(LaunchLogCapture::lines().isEmpty());
    // The first line records the inputs and the decision. For quietButFileOpened it reads
    // helper=true pendingFile=true migrated=false → quiet=false.
    EXPECT_EQ(LaunchLogCapture::lines().first(),
              QStringLiteral("launch: helper=%1 pendingFile=%2 migrated=false → quiet=%3")
                  .arg(c.arguments.contains(QStringLiteral("--quiet-start")) ? u"true" : u"false",
                       c.fileBeforeDecision ? u"true" : u"false", c.quiet ? u"true" : u"false"));
    EXPECT_TRUE(LaunchLogCapture::lines().at(1).startsWith(QStringLiteral("windows(t0): count=")));

    EXPECT_TRUE(windows.panel->isVisible()); // panels always stay
    EXPECT_FALSE(windows.hidden->isVisible()); // and a hidden window is not brought up
    if (!c.quiet) {
        EXPECT_TRUE(windows.main->isVisible());
        EXPECT_FALSE(windows.main->isMinimized());
        EXPECT_TRUE(windows.other->isVisible());
    } else if (c.tray) {
        // Every titled window goes, minimised or not: only the tray is left.
        EXPECT_FALSE(windows.main->isVisible());
        EXPECT_FALSE(windows.other->isVisible());
        EXPECT_EQ(dock.policy(), pelimo::DockPolicy::ActivationPolicy::accessory);
        // In the tray case the last line logged is the window report taken after the windows were
        // hidden.
        EXPECT_TRUE(LaunchLogCapture::lines().last().startsWith(QStringLiteral("windows(t0-unhidden)")));
    } else {
        // No tray to come back from: the windows stay reachable, minimised.
        EXPECT_TRUE(windows.main->isMinimized());
        EXPECT_TRUE(windows.other->isMinimized());
    }
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Starts, LaunchDecision,
    ::testing::Values(LaunchCase{"normal", {"pelimo"}, false, true, false},
                      LaunchCase{"quietWithTray", {"pelimo", "--quiet-start"}, false, true, true},
                      LaunchCase{"quietWithoutTray", {"pelimo", "--quiet-start"}, false, false, true},
                      LaunchCase{"quietButFileOpened", {"pelimo", "--quiet-start"}, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LaunchSequence, MigratesAnOlderLoginEntryAndSaysSo)
{
    QTemporaryDir dir;
    const std::filesystem::path autostart = dir.filePath(QStringLiteral("autostart")).toStdString();
    std::filesystem::create_directories(autostart);
    // The legacy item lists this file name, so after the run the file is expected to be gone and
    // the launcher's entry enabled.
    std::ofstream(autostart / "pelimo.desktop") << "[Desktop Entry]\nType=Application\nExec=pelimo\n";
    pelimo::XdgAutostartItem launcherItem(autostart, {"com.pelimo.mac.Launcher.desktop"},
                                          std::filesystem::path("/usr/bin/pelimo-launcher"), {"Pelimo", "", ""});
    pelimo::XdgAutostartItem legacy(autostart, {"com.pelimo.mac.desktop", "pelimo.desktop"},
                                    std::filesystem::path("/usr/bin/pelimo"), {"Pelimo", "", ""});
    pelimo::LoginItemController loginItems(launcherItem, legacy);

    LaunchLogCapture log;
    pelimo::LaunchState state;
    // No dock and no main window are needed here; only the login items and the state take part.
    pelimo::LaunchSequence launch({{"pelimo"}, &loginItems, nullptr, &state, nullptr, true});
    QSignalSpy finished(&launch, &pelimo::LaunchSequence::finished);
    launch.run();
    ASSERT_TRUE(finished.wait(1000));

    EXPECT_TRUE(launch.migrated());
    EXPECT_TRUE(LaunchLogCapture::lines().first().contains(QStringLiteral("migrated=true")));
    EXPECT_EQ(launcherItem.status(), pelimo::LoginItemStatus::enabled);
    EXPECT_FALSE(std::filesystem::exists(autostart / "pelimo.desktop"));
}

} // namespace
