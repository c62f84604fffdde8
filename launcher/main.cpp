// pelimo-launcher: run by the desktop's autostart at login. Starts Pelimo quietly (tray only) unless
// it already runs for this user, and always exits with status 0 within 20 seconds.

#include "launcher/DesktopStarter.h"
#include "launcher/Launcher.h"

#include <QCoreApplication>

#include <thread>

#include <unistd.h>

int main(int argc, char* argv[])
{
    // Whatever blocks below, the login must not be held up by us.
    std::thread([] {
        std::this_thread::sleep_for(pelimo::launcher::waitLimit);
        ::_exit(0);
    }).detach();

    QCoreApplication app(argc, argv);
    const QString socketPath = pelimo::launcher::applicationSocketPath();
    pelimo::launcher::SocketRunningCheck running(socketPath);
    pelimo::launcher::DetachedStarter starter(pelimo::launcher::findApplication(QCoreApplication::applicationDirPath()),
                                              socketPath);
    pelimo::launcher::run(running, starter);

    // The starter's watcher thread may still be waiting for the application: do not run static
    // destructors under it.
    ::_exit(0);
}
