// The launch hooks end to end: the application binary started with "PELIMO_OPEN" against the
// in-process stand-in, its printed lines read and checked.
#include "tests/e2e/hooks/AppProcess.h"

#include "core/api/APIBase.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/backup/BackupCodec.h"
#include "core/backup/BackupController.h"
#include "core/backup/BackupFileIO.h"
#include "tests/support/StandInService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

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

    // Joins a file name onto the `files` temporary folder without touching the disk, so it serves
    // both for files the test writes and for files it expects the app to create.
    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }

    // The argument members are declared before `app` because members are built in declaration
    // order. QCoreApplication keeps a reference to argc and the argv pointers, so they must exist
    // first and outlive it.
    int argc = 1;
    // Twelve bytes hold the nine characters and the terminating null; the array is writable
    // because argv is an array of char*.
    char name[12] = "e2e_hooks";
    char* argv[2] = {name, nullptr};
    QCoreApplication app{argc, argv};
    standin::Service service;
    standin::Channel channel;
    // `user` is the app's own folder tree and `files` holds backup files. Both folders are removed
    // when the fixture is destroyed, which is after every AppProcess in a test body has already
    // killed its process.
    QTemporaryDir user;
    QTemporaryDir files;
};

// A file that is not a backup must make the merge hook print one BACKUP-APPLY line with the error
// text. On a timeout waitForPrefix returns an empty string, which also fails the comparison.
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
    // Backup-write prints nothing the test waits for, so the test instead polls every 50 ms, for
    // at most 20 s, for the target file to appear.
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-write")},
                    {QStringLiteral("PELIMO_BACKUP_FILE"), target}});
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(target) && timer.elapsed() < 20000)
        QThread::msleep(50);
    // On failure the app's standard output is attached to the message so the cause shows in the
    // test log.
    ASSERT_TRUE(QFile::exists(target)) << app.outputLines().join('\n').toStdString();
    // The written file is read back and must hold exactly one subscription, the channel the
    // fixture added.
    const BackupFile written = BackupFileIO::loadBackupFile(target.toStdString());
    ASSERT_TRUE(written.sections.subscriptions.has_value());
    ASSERT_EQ(written.sections.subscriptions->size(), 1u);
    EXPECT_EQ(written.sections.subscriptions->front().name, "3학년 2반");
    EXPECT_EQ(written.source.platform, "macos");
}

Todo todo(std::string title)
{
    Todo made;
    made.title = std::move(title);
    return made;
}

// A backup file of these to-dos only.
void writeTodos(const QString& target, const std::vector<Todo>& todos)
{
    BackupController::LiveLists live;
    live.todos = &todos;
    const auto made = BackupController::makeFile(
        live, {BackupSectionKind::todos}, "",
        std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()), Calendar::system(), "1.0");
    BackupFileIO::saveBackupFile(target.toStdString(), made.file);
}

// The lists survive a restart: applied by one run of the app, written by the next, replaced by a third.
TEST_F(LaunchHooks, BackupApplyAndWriteRoundTripAcrossRestarts)
{
    // `kept` is reused for the third run, so the replace step hands the app one to-do it already
    // holds.
    const Todo kept = todo("가정통신문 회신");
    writeTodos(path(QStringLiteral("two.pelimo")), {kept, todo("준비물 챙기기")});
    {
        // Each run sits in its own block so its destructor kills the process before the next run
        // starts on the same user folder. Two runs at once would share settings and lists.
        AppProcess app(user.path(), service.baseUrl(),
                       {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-apply-merge")},
                        {QStringLiteral("PELIMO_BACKUP_FILE"), path(QStringLiteral("two.pelimo"))}});
        // After the merge the app reports 0 D-days and both to-dos. The BACKUP-APPLY line is then
        // checked without waiting, so it must already have been printed by the time BACKUP-STATE
        // appears.
        ASSERT_EQ(app.waitForPrefix(QStringLiteral("BACKUP-STATE")), QStringLiteral("BACKUP-STATE ddays=0 todos=2"))
            << app.outputLines().join('\n').toStdString();
        EXPECT_TRUE(app.outputLines().contains(QStringLiteral("BACKUP-APPLY todos added=2 updated=0 skipped=0")));
    }
    const QString written = path(QStringLiteral("written.pelimo"));
    {
        // The second run starts from whatever the first stored on disk. It is killed when the
        // block ends, either once the file exists or after 20 s.
        AppProcess app(user.path(), service.baseUrl(),
                       {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-write")},
                        {QStringLiteral("PELIMO_BACKUP_FILE"), written}});
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(written) && timer.elapsed() < 20000)
            QThread::msleep(50);
    }
    ASSERT_TRUE(QFile::exists(written));
    // Two to-dos in the written file show that the merged list survived the restart.
    const BackupFile file = BackupFileIO::loadBackupFile(written.toStdString());
    ASSERT_TRUE(file.sections.todos.has_value());
    EXPECT_EQ(file.sections.todos->size(), 2u);

    writeTodos(path(QStringLiteral("one.pelimo")), {kept});
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-apply-replace")},
                    {QStringLiteral("PELIMO_BACKUP_FILE"), path(QStringLiteral("one.pelimo"))}});
    EXPECT_EQ(app.waitForPrefix(QStringLiteral("BACKUP-STATE")), QStringLiteral("BACKUP-STATE ddays=0 todos=1"));
}

// After a run that keeps settings, the inbox, a list and the device token, every file in the
// application's settings, data and cache folders is 0600 and every folder 0700, also the ones an
// earlier version left readable by others.
TEST_F(LaunchHooks, EveryFileTheApplicationKeepsIsItsUsersAlone)
{
    const QDir home(user.path());
    ASSERT_TRUE(home.mkpath(QStringLiteral("config/Pelimo")));
    ASSERT_TRUE(home.mkpath(QStringLiteral("data/Pelimo")));
    {
        QFile settings(home.filePath(QStringLiteral("config/Pelimo/Pelimo.conf")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        // The settings file gets one key so the app finds existing settings to rewrite; the inbox
        // file is created with zero bytes.
        settings.write("[General]\nmyExternalID=minji@example.com\n");
        QFile inbox(home.filePath(QStringLiteral("data/Pelimo/pelimo-inbox.sqlite"))); // an empty database
        ASSERT_TRUE(inbox.open(QIODevice::WriteOnly));
    }
    // `wide` is mode 0644 for files; `wideFolder` adds execute for owner, group and others, giving
    // 0755. These modes stand in for files left readable by others.
    const auto wide = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto wideFolder = wide | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(home.filePath(QStringLiteral("config/Pelimo/Pelimo.conf")), wide);
    QFile::setPermissions(home.filePath(QStringLiteral("data/Pelimo/pelimo-inbox.sqlite")), wide);
    QFile::setPermissions(home.filePath(QStringLiteral("config/Pelimo")), wideFolder);
    QFile::setPermissions(home.filePath(QStringLiteral("data/Pelimo")), wideFolder);

    writeTodos(path(QStringLiteral("two.pelimo")), {todo("가정통신문 회신"), todo("준비물 챙기기")});
    {
        AppProcess app(user.path(), service.baseUrl(),
                       {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("backup-apply-merge")},
                        {QStringLiteral("PELIMO_BACKUP_FILE"), path(QStringLiteral("two.pelimo"))}});
        // The test waits for BACKUP-STATE before anything else, so the to-do list has been stored
        // first.
        ASSERT_EQ(app.waitForPrefix(QStringLiteral("BACKUP-STATE")), QStringLiteral("BACKUP-STATE ddays=0 todos=2"))
            << app.outputLines().join('\n').toStdString();
        // The device registers and the first sync writes the inbox meanwhile.
        QElapsedTimer timer;
        timer.start();
        // The wait gives up after 10 s without failing, and the fixed 500 ms pause that follows
        // leaves time for the first sync to write. The process is then killed when the block ends.
        while (!QFile::exists(home.filePath(QStringLiteral("data/Pelimo/device_token.token"))) && timer.elapsed() < 10000)
            QThread::msleep(50);
        QThread::msleep(500);
    } // ended as a crash would end it: journals stay behind

    // `wrong` collects each entry whose mode is off, as text such as "config/Pelimo/Pelimo.conf
    // 644". `seen` lists every entry walked so that a failure shows what existed.
    std::vector<std::string> wrong;
    QStringList seen;
    // Only the settings, data and cache roots are walked; the home and runtime folders are not
    // checked.
    for (const char* root : {"config", "data", "cache"}) {
        const std::filesystem::path top = std::filesystem::path(user.path().toStdString()) / root;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
            struct stat info {};
            // lstat reports the entry itself rather than a link target. A symbolic link is
            // therefore neither S_ISREG nor S_ISDIR and is skipped by the check below.
            ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
            const mode_t mode = info.st_mode & 07777;
            const std::string name = std::filesystem::relative(entry.path(), user.path().toStdString()).string();
            seen << QString::fromStdString(name);
            // Regular files must be exactly 0600 and folders 0700. The mode is printed one octal
            // digit at a time, so 0644 gives "6", "4", "4".
            if ((S_ISREG(info.st_mode) && mode != 0600) || (S_ISDIR(info.st_mode) && mode != 0700))
                wrong.push_back(name + " " + std::to_string(mode >> 6) + std::to_string((mode >> 3) & 7) +
                                std::to_string(mode & 7));
        }
    }
    // The result is compared with an empty vector so that gtest prints every wrong entry at once.
    EXPECT_EQ(wrong, std::vector<std::string>{}) << seen.join(' ').toStdString();
    // These three names must be among the entries walked, so the check above cannot pass just by
    // finding no files.
    for (const char* kept : {"config/Pelimo/Pelimo.conf", "data/Pelimo/pelimo-inbox.sqlite", "data/Pelimo/pel.todos.v1"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(kept))) << kept << " in " << seen.join(' ').toStdString();
}

// Another device of the same person, driven over HTTP: it shows a code this app submits.
struct IssuingDevice {
    // The token lambda captures `this` and reads `token` on every call, so requests made after
    // registerDevice carry the token it returned. `token` is declared before `api` and starts out
    // empty.
    explicit IssuingDevice(const standin::Service& service)
        : api(*APIBase::resolve({{"PELIMO_API", service.baseUrl()}}, false).url, std::make_shared<CurlTransport>(),
              [this] { return token; })
    {
        // The device registers as an ios device. The name passed here is the one
        // PairingAsTheJoiningDevice later expects in the app's device list.
        token = api.registerDevice("ios", std::string("민지의 iPhone")).deviceToken;
    }
    std::optional<std::string> token;
    APIClient api;
};

// The subscribe hook prints its result, what it bound, and the subscriptions the app then knows.
TEST_F(LaunchHooks, SubscribeWithACode)
{
    // This test switches enrolment off again, overriding the fixture's setting.
    service.withState([](standin::State& state) { state.enrollNewDevices = false; });
    service.addChannel({.name = "동네 축구회", .subscribeCode = "FOOTBALL7"});
    // The second channel requires an external identifier and supplies the prompt text that appears
    // in the expected SUBSCRIBE line below.
    service.addChannel({.name = "학부모회", .subscribeCode = "PARENTS12", .externalIdMode = "required",
                        .externalIdPrompt = "학번"});
    IssuingDevice other(service);
    // The issuing device subscribes first, so that in the last case redeeming its pairing code
    // yields that same subscription in the app.
    other.api.subscribe("FOOTBALL7", std::nullopt, false);
    const std::string pairingCode = other.api.createPairingCode().code;

    // Each case lists extra environment variables for the app. Every expected line is waited for
    // as a prefix, so the 404 case matches however the rest of the error text reads.
    struct Case {
        const char* label;
        std::map<QString, QString> environment;
        QStringList expected; // in order, among the printed lines
    };
    const std::vector<Case> cases = {
        {"a channel without identifier",
         {{QStringLiteral("PELIMO_CODE"), QStringLiteral("FOOTBALL7")}},
         {QStringLiteral("SUBSCRIBE result=done"), QStringLiteral("SUB app=동네 축구회 externalBound=false")}},
        {"a channel that requires one, given",
         {{QStringLiteral("PELIMO_CODE"), QStringLiteral("PARENTS12")},
          {QStringLiteral("PELIMO_EXTERNAL_ID"), QStringLiteral("2026-0311")}},
         {QStringLiteral("SUBSCRIBE result=needsExternalID(code: \"PARENTS12\", prompt: Optional(\"학번\"), "
                         "required: true, subscriptionID: nil)"),
          QStringLiteral("SUBSCRIBE bound=2026-0311"), QStringLiteral("SUB app=학부모회 externalBound=true")}},
        {"an unknown code",
         {{QStringLiteral("PELIMO_CODE"), QStringLiteral("NOSUCHCODE")}},
         {QStringLiteral("SUBSCRIBE error=APIError(status: 404")}},
        {"another device's pairing code",
         {{QStringLiteral("PELIMO_CODE"), QString::fromStdString(pairingCode).toLower()}},
         {QStringLiteral("SUBSCRIBE result=done"), QStringLiteral("SUB app=동네 축구회 externalBound=false")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh home so subscriptions from an earlier case cannot satisfy a later
        // one. `home` is declared before `app`, so the process is killed before its folder is
        // removed.
        QTemporaryDir home;
        std::map<QString, QString> environment = c.environment;
        // PELIMO_OPEN is set after copying, so it overrides any value a case might carry.
        environment[QStringLiteral("PELIMO_OPEN")] = QStringLiteral("subscribe");
        AppProcess app(home.path(), service.baseUrl(), environment);
        for (const QString& line : c.expected) {
            EXPECT_FALSE(app.waitForPrefix(line).isEmpty())
                << line.toStdString() << "\n" << app.outputLines().join('\n').toStdString();
        }
    }
}

TEST_F(LaunchHooks, PairingAsTheJoiningDeviceEndsApprovedAndListsBothDevices)
{
    // The issuer registers over HTTP and opens a device pairing whose code the app will submit.
    IssuingDevice issuer(service);
    const std::string code = issuer.api.createDevicePairing().code;
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("device-pair-submit")},
                    {QStringLiteral("PELIMO_PAIR_CODE"), QString::fromStdString(code)}});
    // Pairing progress is printed on standard error, hence `true` for standardError on every wait
    // in this test.
    ASSERT_FALSE(app.waitForPrefix(QStringLiteral("PELE2E PAIR-JOINER phase=waiting"), 20000, true).isEmpty())
        << app.errorLines().join('\n').toStdString();
    // Approval is sent only after the app reports that it is waiting, so the app observes the
    // change from waiting to approved.
    issuer.api.approveDevicePairing(code);
    EXPECT_FALSE(app.waitForPrefix(QStringLiteral("PELE2E PAIR-JOINER phase=approved"), 20000, true).isEmpty());
    // The app's own device name is not known to the test, so its line is matched by prefix and
    // suffix only.
    EXPECT_FALSE(app.waitForLine([](const QString& line) {
                        return line.startsWith(QStringLiteral("PELE2E PAIR-DEVICE macos name=")) &&
                               line.endsWith(QStringLiteral("self=true"));
                    }, 20000, true).isEmpty());
    EXPECT_FALSE(app.waitForPrefix(QStringLiteral("PELE2E PAIR-DEVICE ios name=민지의 iPhone self=false"), 20000, true)
                     .isEmpty());
}

TEST_F(LaunchHooks, AWrongPairingCodeFailsWithItsText)
{
    // ZZZZZZ is never issued by the service, so the joiner must end in phase=failed. Whatever text
    // follows the parenthesis is not matched, and the wait is 25 s.
    AppProcess app(user.path(), service.baseUrl(),
                   {{QStringLiteral("PELIMO_OPEN"), QStringLiteral("device-pair-submit")},
                    {QStringLiteral("PELIMO_PAIR_CODE"), QStringLiteral("ZZZZZZ")}});
    const QString line = app.waitForPrefix(QStringLiteral("PELE2E PAIR-JOINER phase=failed("), 25000, true);
    EXPECT_FALSE(line.isEmpty()) << app.errorLines().join('\n').toStdString();
}

} // namespace
} // namespace pelimo
