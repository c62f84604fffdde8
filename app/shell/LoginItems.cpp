/*
 * Builds the two autostart entries over one folder, the launcher's and the application's own, and
 * the controller that works across both. The default constructor supplies the user's autostart
 * folder and whatever findLauncherProgram finds, passing nullopt when no launcher exists.
 */
#include "app/shell/LoginItems.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pelimo {

namespace {

std::filesystem::path runningProgram()
{
    return QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

LoginItems::LoginItems()
    : LoginItems(userAutostartDirectory(), findLauncherProgram())
{
}

LoginItems::LoginItems(std::filesystem::path autostartDirectory, std::optional<std::filesystem::path> launcherProgram)
    : launcher_(autostartDirectory, {std::string(launcherIdentifier) + ".desktop"}, std::move(launcherProgram),
                {"Pelimo", "로그인할 때 Pelimo를 알림 영역에서 조용히 시작합니다", launcherIdentifier})
    , mainApp_(autostartDirectory, {"com.pelimo.mac.desktop", "pelimo.desktop"}, runningProgram(),
               {"Pelimo", "", "com.pelimo.mac"})
    , controller_(launcher_, mainApp_)
{
}

std::optional<std::filesystem::path> LoginItems::findLauncherProgram()
{
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pelimo-launcher")));
    // An executable file beside the program wins over any on PATH.
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath().toStdString();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pelimo-launcher"));
    if (!onPath.isEmpty())
        return onPath.toStdString();
    return std::nullopt;
}

} // namespace pelimo
