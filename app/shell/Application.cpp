#include "app/shell/Application.h"

#include "app/common/AccessibleNames.h"
#include "app/common/FormGuards.h"
#include "app/common/ScreenFit.h"
#include "app/style/FocusRing.h"

#include "app/shell/AppIcon.h"
#include "app/shell/PelimoVersion.h"
#include "app/shell/DockBadge.h"
#include "app/shell/DockVisibilityController.h"
#include "app/shell/LaunchLog.h"
#include "app/shell/LaunchSequence.h"
#include "app/shell/LaunchState.h"
#include "app/shell/LoginItems.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TrayIcon.h"
#include "core/calendar/DateFormatting.h"
#include "core/launch/LoginLaunchPolicy.h"
#include "platform/notify/LauncherBadge.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QThreadPool>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace pelimo {

namespace {

const QString desktopFileId = QStringLiteral("com.pelimo.mac.desktop");

// The write end of the pipe that carries a termination signal to the event loop.
int quitSignalPipe = -1;

void onQuitSignal(int number)
{
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(quitSignalPipe, &byte, 1);
}

// SIGTERM (the session ending, a service manager), SIGINT and SIGHUP quit as the menu's 종료 does,
// so that what quitting saves is saved. The handler stays for one signal only: a second one ends
// the process at once.
void quitOnTerminationSignals(QObject* owner)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcLaunch) << "termination signals end the process without quitting";
        return;
    }
    quitSignalPipe = ends[1];
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [readEnd = ends[0]] {
        char byte = 0;
        while (::read(readEnd, &byte, 1) == 1) {
        }
        qCInfo(lcLaunch) << "quitting on signal" << int(byte);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    for (const int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
}

} // namespace

void configureApplication(QApplication& app)
{
    QApplication::setOrganizationName(QStringLiteral("Pelimo"));
    QApplication::setApplicationName(QStringLiteral("Pelimo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Pelimo"));
    QApplication::setDesktopFileName(QStringLiteral("com.pelimo.mac")); // desktopFileId without ".desktop"
    QApplication::setWindowIcon(AppIcon::icon());
    // About, backups and the update check read the version of this build from here.
    QApplication::setApplicationVersion(QString::fromUtf8(BuildInfo::version.data(), qsizetype(BuildInfo::version.size())));
    QFont font(QStringLiteral("Noto Sans CJK KR"));
    // Emoji in colour: the colour font comes right after the text font, before any fallback that
    // draws them as outlines.
    font.setFamilies({QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Noto Color Emoji")});
    font.setStyleHint(QFont::SansSerif);
    app.setFont(font);
    // The wheel and Return rules of every form.
    FormGuards::install(app);
    // Flat buttons show the keyboard focus as the controls the app draws itself do, once the
    // keyboard moves it.
    FocusRing::install(app);
    // Fields and icon-only buttons are read by the label, placeholder or tooltip they show.
    AccessibleNames::nameUnnamedControls(app);
    // The system's font list is read the first time any text is laid out, a pause of its own on
    // the GUI thread while the first window is built; it is read on the pool meanwhile instead
    // (the font database is shared between threads and locks itself).
    QThreadPool::globalInstance()->start([] { (void)QFontDatabase::families(); });
    // The interface is Korean, so dates, times and ages are written in Korean (in the user's
    // region) and Qt's own dialogs and buttons (file panels, Cancel, Save) are Korean too.
    useInterfaceLocale();
    QLocale::setDefault(QLocale(QString::fromStdString(currentLocaleId())));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Korean, QLocale::SouthKorea), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    // Screens are small too (a laptop at scale 2 is 640 points tall): no window, sheet or popup
    // reaches past the one it opens on.
    ScreenFit::keepWindowsOnScreen(&app);
}

ApplicationShell::ApplicationShell(QStringList arguments, QObject* parent)
    : QObject(parent)
    , arguments_(std::move(arguments))
{
}

ApplicationShell::~ApplicationShell() = default;

ApplicationShell::StartResult ApplicationShell::start()
{
    std::vector<std::string> args;
    for (const QString& a : arguments_)
        args.push_back(a.toStdString());
    const bool quietArgument = LoginLaunchPolicy::isQuietStart(args);
    std::optional<QString> file;
    if (const auto named = LoginLaunchPolicy::fileToOpen(args))
        file = QFileInfo(QString::fromStdString(*named)).absoluteFilePath();

    instance_ = new SingleInstance(SingleInstance::defaultSocketPath(), this);
    if (instance_->claim() == SingleInstance::Claim::taken) {
        // Another start of ours runs: a quiet start leaves it alone, any other brings it forward.
        if (quietArgument && !file)
            return StartResult::handedOver;
        if (instance_->handOver({true, file}))
            return StartResult::handedOver;
        qCWarning(lcLaunch) << "the running Pelimo did not answer";
        return StartResult::failed;
    }
    connect(instance_, &SingleInstance::requestReceived, this, [this](bool activate, const QString& path) {
        if (!path.isEmpty())
            openFile(path);
        if (activate || !path.isEmpty())
            showMainWindow();
    });

    mainWindow_ = std::make_unique<MainWindow>();
    badge_ = new DockBadge(this);
    // Docks and panels find the count by the application's desktop file id.
    badge_->addDisplay([launcher = std::make_shared<LauncherBadge>(desktopFileId)](qint64 count) {
        launcher->setCount(count);
    });
    const bool trayAvailable = TrayIcon::available();
    if (trayAvailable) {
        tray_ = new TrayIcon(this);
        connect(tray_, &TrayIcon::openRequested, this, &ApplicationShell::showMainWindow);
        connect(tray_, &TrayIcon::quitRequested, qApp, &QApplication::quit);
        tray_->show();
    }
    // With a tray, closing the window leaves the application running there.
    QApplication::setQuitOnLastWindowClosed(!trayAvailable);

    if (attach_)
        attach_(*this);

    dock_ = new DockVisibilityController(this);
    loginItems_ = std::make_unique<LoginItems>();
    launch_ = new LaunchSequence({arguments_, &loginItems_->controller(), dock_, &LaunchState::process(),
                                  mainWindow_.get(), trayAvailable},
                                 this);
    connect(launch_, &LaunchSequence::finished, this, &ApplicationShell::launchFinished);

    if (file)
        openFile(*file);
    // A start that will be quiet never shows the window, not even for a moment.
    if (!LoginLaunchPolicy::shouldStartQuietly(quietArgument, LaunchState::process().pendingFileOpen()))
        mainWindow_->show();
    launch_->run();
    return StartResult::running;
}

void ApplicationShell::showMainWindow()
{
    if (!mainWindow_)
        return;
    if (mainWindow_->isMinimized())
        mainWindow_->showNormal();
    else
        mainWindow_->show();
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void ApplicationShell::openFile(const QString& path)
{
    if (!LoginLaunchPolicy::fileToOpen({"pelimo", path.toStdString()}))
        return; // only backup files open the application
    LaunchState::process().markPendingFileOpen();
    // Queued, so that whoever shows the import is connected by the time it arrives.
    QMetaObject::invokeMethod(this, [this, path] { Q_EMIT fileOpenRequested(path); }, Qt::QueuedConnection);
}

int runApplication(int argc, char* argv[], ApplicationShell::Attach attach)
{
    QApplication app(argc, argv);
    configureApplication(app);
    ApplicationShell shell(QApplication::arguments());
    shell.setAttach(std::move(attach));
    switch (shell.start()) {
    case ApplicationShell::StartResult::running:
        break;
    case ApplicationShell::StartResult::handedOver:
        return 0;
    case ApplicationShell::StartResult::failed:
        return 1;
    }
    quitOnTerminationSignals(&shell);
    return app.exec();
}

} // namespace pelimo
