// The settings window of the assembled application, against the stand-in service: the start at
// login waiting for the user to switch it on again, and unsubscribing the channel on screen. Each
// state is written to a PNG file next to the test program.

#include "tests/app/model/AssembledApp.h"
#include "tests/support/Screenshot.h"

#include "app/assembly/AppAssembly.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QCoroTask>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::screenshot;
using testing::waitFor;

constexpr const char* launcherEntry = "com.pelimo.mac.Launcher.desktop";

void writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class SettingsInTheApp : public testing::AssembledApp {
protected:
    SettingsInTheApp()
    {
        // Only the programs this test puts there: the launcher, and a desktop's startup settings
        // when a test installs one.
        qputenv("PATH", bin.path().toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        writeFile(program("pelimo-launcher"), "#!/bin/sh\nexit 0\n", true);
        QDir().mkpath(autostartFolder());
    }

    QString program(const char* name) const { return QDir(bin.path()).filePath(QString::fromLatin1(name)); }
    QString autostartFolder() const { return QDir(config.path()).filePath(QStringLiteral("autostart")); }
    QString entryPath() const { return QDir(autostartFolder()).filePath(QString::fromLatin1(launcherEntry)); }

    // The launcher's entry as the desktop's startup settings leave it when the user switched it off.
    void entrySwitchedOff(const QByteArray& switchOff)
    {
        writeFile(entryPath(), "[Desktop Entry]\nType=Application\nName=Pelimo\nExec=" + program("pelimo-launcher").toUtf8() +
                                   "\n" + switchOff + "\n");
    }

    void start()
    {
        ASSERT_EQ(AssembledApp::start(shell), ApplicationShell::StartResult::running);
        model = AppAssembly::modelOf(shell);
        ASSERT_TRUE(waitFor([&] { return !model->bootstrapping() && !model->overview()->subscriptions().empty(); }));
    }

    SettingsWindow* openSettings()
    {
        AppAssembly::navigatorOf(shell)->request(Navigator::Route::settings);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<SettingsWindow*>(widget); window && window->isVisible())
                return window;
        return nullptr;
    }

    static bool approvalShown(SettingsWindow* window)
    {
        return window->findChild<QWidget*>(QStringLiteral("loginItemApproval"))->isVisible();
    }

    // The user comes back to the application from elsewhere.
    static void activated() { Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive); }

    QTemporaryDir bin;
    ApplicationShell shell{{QStringLiteral("pelimo")}};
    AppModel* model = nullptr;
};

// The launcher's entry exists but the desktop's startup settings switched it off: the toggle shows
// on, with the amber row that asks for the approval. "로그인 항목 열기" opens the desktop's startup
// settings where they are installed, else switches the entry on itself; the row goes once the
// entry runs again, the first way when the user comes back to the application.
TEST_F(SettingsInTheApp, TheLoginItemWaitingForApproval)
{
    entrySwitchedOff("X-GNOME-Autostart-enabled=false");
    start();
    SettingsWindow* window = openSettings();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* toggle = window->findChild<QCheckBox*>(QStringLiteral("autostartToggle"));
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(approvalShown(window));
    auto* open = window->findChild<QPushButton*>(QStringLiteral("openLoginItems"));
    EXPECT_EQ(open->text(), QStringLiteral("로그인 항목 열기"));
    bool amberLine = false;
    for (QLabel* label : window->findChild<QWidget*>(QStringLiteral("loginItemApproval"))->findChildren<QLabel*>())
        amberLine = amberLine || label->text() == QStringLiteral("시스템 설정에서 승인이 필요합니다");
    EXPECT_TRUE(amberLine);
    screenshot(*window, "settings-login-approval.png");

    // Xfce's startup settings are installed: they open, and the entry is left to the user there.
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    const QString opened = QDir(bin.path()).filePath(QStringLiteral("opened"));
    writeFile(program("xfce4-session-settings"), "#!/bin/sh\nexec /usr/bin/touch '" + opened.toUtf8() + "'\n", true);
    open->click();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(opened); }));
    EXPECT_TRUE(approvalShown(window));
    EXPECT_TRUE(readFile(entryPath()).contains("X-GNOME-Autostart-enabled=false"));
    // The user switches it on there and comes back.
    entrySwitchedOff("X-GNOME-Autostart-enabled=true");
    activated();
    EXPECT_FALSE(approvalShown(window));
    EXPECT_TRUE(toggle->isChecked());
    screenshot(*window, "settings-login-approved.png");

    // No startup settings on this desktop: the button switches the entry on itself.
    window->close();
    QFile::remove(program("xfce4-session-settings"));
    QFile::remove(opened);
    entrySwitchedOff("Hidden=true");
    window = openSettings();
    ASSERT_TRUE(approvalShown(window));
    window->findChild<QPushButton*>(QStringLiteral("openLoginItems"))->click();
    EXPECT_FALSE(approvalShown(window));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(QFile::exists(opened));
    const QByteArray entry = readFile(entryPath());
    EXPECT_FALSE(entry.contains("Hidden=true"));
    EXPECT_TRUE(entry.contains("X-GNOME-Autostart-enabled=true"));
    EXPECT_TRUE(entry.contains(program("pelimo-launcher").toUtf8()));
}

// 해지 of the channel on screen, from the settings window: the main window says that the
// subscription was cancelled, never that the operator removed this device.
TEST_F(SettingsInTheApp, UnsubscribingTheChannelOnScreen)
{
    start();
    ASSERT_TRUE(waitFor([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    SettingsWindow* window = openSettings();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitFor([&] { return window->findChildren<QWidget*>(QStringLiteral("subscriptionRow")).size() == 1; }));
    window->findChild<QPushButton*>(QStringLiteral("unsubscribeButton"))->click();
    auto* confirmation = window->findChild<QMessageBox*>(QStringLiteral("unsubscribeConfirmation"));
    ASSERT_TRUE(confirmation);
    screenshot(*window, "settings-unsubscribe-confirmation.png");
    confirmation->findChild<QPushButton*>(QStringLiteral("confirmUnsubscribe"))->click();

    ASSERT_TRUE(waitFor([&] { return window->findChild<QLabel*>(QStringLiteral("noSubscriptions")) != nullptr; }));
    screenshot(*window, "settings-unsubscribed.png");
    ASSERT_TRUE(waitFor([&] { return model->feed()->detailNotice().has_value(); }));
    EXPECT_EQ(model->feed()->detailNotice(), DetailNoticeKind::unsubscribed());
    EXPECT_FALSE(model->feed()->selection());
    MainWindow* main = shell.mainWindow();
    // The detail area's notice on screen (the screens keep placeholders of their own).
    const auto shownNotice = [main](const char* part) -> QString {
        for (QLabel* label : main->findChildren<QLabel*>(QString::fromLatin1(part)))
            if (label->isVisible())
                return label->text();
        return {};
    };
    ASSERT_TRUE(waitFor([&] { return !shownNotice("noticeTitle").isEmpty(); }));
    EXPECT_EQ(shownNotice("noticeTitle"), QStringLiteral("구독이 취소되었습니다."));
    EXPECT_EQ(shownNotice("noticeDescription"), QStringLiteral("왼쪽에서 다른 항목을 선택하십시오."));
    screenshot(*main, "main-window-unsubscribed.png");

    // The next refresh does not turn it into a removal by the operator.
    QCoro::waitFor(model->refreshSubscriptions());
    EXPECT_EQ(shownNotice("noticeTitle"), QStringLiteral("구독이 취소되었습니다."));
}

} // namespace
} // namespace pelimo
