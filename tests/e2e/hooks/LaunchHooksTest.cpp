// The launch hooks end to end: the application binary started with "PELIMO_OPEN" against the
// in-process stand-in, its printed lines read and checked.
#include "tests/e2e/hooks/AppProcess.h"

#include "core/backup/BackupCodec.h"
#include "core/backup/BackupFileIO.h"
#include "tests/support/StandInService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::AppProcess;

class LaunchHooks : public ::testing::Test {
protected:
    LaunchHooks()
    {
        service.start();
        service.withState([](standin::State& state) { state.enrollNewDevices = true; });
        channel = service.addChannel({.name = "3학년 2반"});
    }

    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }

    int argc = 1;
    char name[12] = "e2e_hooks";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    standin::Service service;
    standin::Channel channel;
    QTemporaryDir user;
    QTemporaryDir files;
};

TEST_F(LaunchHooks, AnUnreadableBackupSaysWhyInsteadOfEndingSilently)
{
    QFile junk(path(QStringLiteral("junk.pelimo")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a backup");
    junk.close();
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-apply-merge")},
                    {QStringLiteral("PELIMO_BACKUP_FILE"), path(QStringLiteral("junk.pelimo"))}});
    EXPECT_EQ(app.waitForPrefix(QStringLiteral("BACKUP-APPLY")),
              QStringLiteral("BACKUP-APPLY error=\"이 파일은 Pelimo 백업이 아닙니다.\""));
}

TEST_F(LaunchHooks, BackupWriteStoresTheSubscriptionsTheServiceKnows)
{
    const QString target = path(QStringLiteral("written.pelimo"));
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-write")},
                    {QStringLiteral("PELIMO_BACKUP_FILE"), target}});
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(target) && timer.elapsed() < 20000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(target)) << app.outputLines().join('\n').toStdString();
    const BackupFile written = BackupFileIO::loadBackupFile(target.toStdString());
    ASSERT_TRUE(written.sections.subscriptions.has_value());
    ASSERT_EQ(written.sections.subscriptions->size(), 1u);
    EXPECT_EQ(written.sections.subscriptions->front().name, "3학년 2반");
    EXPECT_EQ(written.source.platform, "macos");
}

} // namespace
} // namespace pelimo
