// The member's sheets that open from the main window's menus, as the user meets them on a small
// and a high-density screen: the backup export sheet with its saved and error lines, the import
// sheet with a file chosen, asking before a replace and showing its results, and the About window.

#include "tests/app/model/ModelFixture.h"

#include "app/backup/BackupExportSheet.h"
#include "app/backup/BackupImportSheet.h"
#include "app/backup/BackupLists.h"
#include "app/feature/FeatureRegistry.h"
#include "app/model/AboutWindow.h"
#include "app/personal/PersonalListHost.h"
#include "core/backup/BackupController.h"
#include "core/backup/BackupFileIO.h"
#include "core/ddaystore/DDayStore.h"
#include "core/device/DeviceStore.h"
#include "core/todo/TodoListStore.h"
#include "tests/support/Screenshot.h"

#include <QCoroTask>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono;
using testing::expectTextsWhole;
using testing::shootInBothThemes;
using testing::waitFor;

// The system clock cut down to whole milliseconds, the resolution a Timestamp holds; creation
// times and due dates below are all counted from it.
Timestamp nowMs() { return time_point_cast<milliseconds>(system_clock::now()); }

// A channel name longer than any row has room for.
const std::string longChannelName =
    "한빛초등학교 3학년 2반 학부모 알림장 — 2026학년도 1학기 현장 체험 학습과 방과후 프로그램 안내 채널";

// Each test gets fresh temporary data and file folders, a model wired to a stub service that
// already has one channel, to-do and D-day stores seeded with three to-dos and one D-day, and a
// shown main window that parents the sheets.
class Sheets : public ::testing::Test {
protected:
    Sheets()
    {
        // The model is built first: the list services below take its notifier, and BackupLists is
        // built from it.
        model = std::make_unique<AppModel>(testing::setupFor(stand.service, data, center, tokens, defaults));
        const PersonalListServices services{listDefaults, PersonalListHost::cloud(), model->notifier(), {}, {}};
        todos = std::make_unique<TodoListStore>(services);
        todos->start(false);
        ddays = std::make_unique<DDayStore>(services);
        ddays->start(false);
        // Both stores are registered under their element types before BackupLists is constructed
        // from the registry, which is the only route from BackupLists to them here.
        registry.provide<PersonalListStore<Todo>>(todos.get());
        registry.provide<PersonalListStore<DDay>>(ddays.get());
        lists = std::make_unique<BackupLists>(*model, registry);
        // Exactly three to-dos: the import test checks that a cancelled replace still leaves
        // three.
        for (const char* title : {"가정통신문 회신서 제출", "치과 예약 확인 전화", "도서관 책 반납"}) {
            Todo todo;
            todo.title = title;
            todo.createdAt = nowMs();
            todos->upsert(todo);
        }
        DDay dday;
        dday.title = "엄마 생신";
        // Twenty days ahead, for example now plus 480 hours.
        dday.date = nowMs() + hours(24 * 20);
        dday.createdAt = nowMs();
        ddays->upsert(dday);

        // The sheets open over the main window, as the menus open them.
        window.setWindowTitle(QStringLiteral("Pelimo"));
        window.resize(1040, 720);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Work queued on the model's pool by the sheets finishes here, before any member it might use
    // is destroyed.
    ~Sheets() override { model->pool()->waitForDone(); }

    // A file name resolved inside the per-test files folder, so every export and import stays in
    // the temporary directory.
    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }

    QTemporaryDir data;
    QTemporaryDir files;
    testing::ServiceWithChannel stand;
    testing::RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    InMemoryKeyValueStore listDefaults;
    // Declared before the stores, the registry and the lists, so members are destroyed in reverse
    // order and the model outlives everything built from it.
    std::unique_ptr<AppModel> model;
    std::unique_ptr<TodoListStore> todos;
    std::unique_ptr<DDayStore> ddays;
    FeatureRegistry registry;
    std::unique_ptr<BackupLists> lists;
    QMainWindow window;
};

// Shoots the export sheet fresh, then after one good save and one failed save, so both the saved
// line and the error line appear in the second pair of pictures.
TEST_F(Sheets, BackupExportWithItsSavedAndErrorLines)
{
    BackupExportSheet sheet(*lists, model->pool(), &window);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    shootInBothThemes(&sheet, QStringLiteral("sheets-backup-export"));

    // A save, then a failed one: both lines under the sections.
    sheet.setSaveLocation([&](const QString&) { return path(QStringLiteral("백업")); });
    // QCoro::waitFor runs the event loop until the export coroutine completes; the save-location
    // callback ignores its suggestion and returns the fixed path.
    QCoro::waitFor(sheet.exportBackup());
    // On failure the sheet's error text is printed, which explains why the save went wrong.
    ASSERT_TRUE(sheet.savedTo().has_value()) << sheet.errorMessage().value_or(QString()).toStdString();
    // The named folder is never created inside the temporary directory, so this save fails and
    // sets the error message.
    sheet.setSaveLocation([&](const QString&) { return path(QStringLiteral("없는 폴더/백업.pelimo")); });
    QCoro::waitFor(sheet.exportBackup());
    ASSERT_TRUE(sheet.errorMessage().has_value());
    // A short wait lets the new lines lay out before the shots.
    QTest::qWait(100);
    shootInBothThemes(&sheet, QStringLiteral("sheets-backup-export-lines"));
    expectTextsWhole(&sheet, "backup export with its lines");
}

TEST_F(Sheets, BackupImportReviewReplaceConfirmationAndResults)
{
    model->device()->token();
    QCoro::waitFor(model->refreshSubscriptions());
    // Two more channels on the stub service: one whose name cannot fit a row, and one that
    // requires an identifier with a prompt.
    const auto open = stand.service.addChannel({.name = longChannelName, .subscribeCode = "OPENCODE1"});
    const auto required = stand.service.addChannel({.name = "아이디 필수 채널",
                                                   .subscribeCode = "NEEDSID1",
                                                   .externalIdMode = "required",
                                                   .externalIdPrompt = "학번을 입력하세요"});
    // Five entries: the stand's channel, the two new ones, an id the service does not know, and
    // the long-named channel again as a duplicate; each entry gets its own result row below.
    std::vector<BackupSubscription> listed = {
        {stand.channel.id, stand.channel.name, std::nullopt, stand.channel.subscribeCode, std::nullopt},
        {open.id, open.name, std::nullopt, "OPENCODE1", std::nullopt},
        {required.id, required.name, std::nullopt, "NEEDSID1", std::nullopt},
        {"gone", "문을 닫은 채널", std::nullopt, "GONE0001", std::nullopt},
        {open.id, open.name, std::nullopt, "OPENCODE1", std::nullopt},
    };
    std::vector<Todo> fileTodos;
    for (const char* title : {"현장 체험 학습 준비물 챙기기", "우유 사기"}) {
        Todo todo;
        todo.title = title;
        todo.createdAt = nowMs();
        fileTodos.push_back(todo);
    }
    std::vector<DDay> fileDDays;
    DDay trip;
    trip.title = "제주도 여행";
    trip.date = nowMs() + hours(24 * 3);
    trip.createdAt = nowMs();
    fileDDays.push_back(trip);
    BackupController::LiveLists live;
    live.ddays = &fileDDays;
    live.todos = &fileTodos;
    // The file is made from the two lists with the D-day and to-do sections, then the
    // subscriptions are set on it directly before it is written into the files folder.
    BackupFile made = BackupController::makeFile(live, {BackupSectionKind::ddays, BackupSectionKind::todos}, "", nowMs(),
                                                 Calendar::system(), "1.0")
                          .file;
    made.sections.subscriptions = listed;
    BackupFileIO::saveBackupFile(path(QStringLiteral("가족.pelimo")).toStdString(), made);

    BackupImportSheet sheet(*lists, model->pool(), path(QStringLiteral("가족.pelimo")), &window);
    // The open-location callback returns an empty string, so any request for another file yields
    // no path.
    sheet.setOpenLocation([] { return QString(); });
    sheet.show();
    // Polls until the sheet has read the file given at construction.
    ASSERT_TRUE(waitFor([&] { return sheet.file().has_value(); }));
    QTest::qWait(100);
    shootInBothThemes(&sheet, QStringLiteral("sheets-backup-import-review"));
    expectTextsWhole(&sheet, "backup import, file chosen");

    // A replace removes what is here: the sheet asks first; "취소" keeps everything.
    sheet.setMode(BackupApply::Mode::replace);
    bool asked = false;
    const auto watch = testing::whenMessageBoxShown([&](QMessageBox* box) {
        asked = true;
        testing::expectConfirmationUsable(box, QStringLiteral("sheets-backup-replace-confirmation"));
    });
    sheet.startImport();
    EXPECT_TRUE(asked);
    // A cancelled confirmation leaves the sheet reviewing and the store with the fixture's three
    // to-dos.
    EXPECT_EQ(sheet.stage(), BackupImportSheet::Stage::review);
    EXPECT_EQ(todos->items().size(), 3u);

    // A merge: one line per section, one row per channel, the identifier entry of one open.
    sheet.setMode(BackupApply::Mode::merge);
    sheet.startImport();
    ASSERT_TRUE(waitFor([&] { return sheet.stage() == BackupImportSheet::Stage::done; }));
    // Five rows for five listed entries, the duplicate included.
    ASSERT_EQ(sheet.subRows().size(), 5u);
    // Opens the identifier entry on each row that needs one; at least one must then be in edit.
    for (std::size_t row = 0; row < sheet.subRows().size(); ++row)
        if (sheet.subRows()[row].outcome == SubscriptionImportOutcome::idRequired)
            sheet.toggleIDEntry(row);
    ASSERT_TRUE(sheet.editingRow().has_value());
    QTest::qWait(100);
    shootInBothThemes(&sheet, QStringLiteral("sheets-backup-import-results"));
    expectTextsWhole(&sheet, "backup import results");
}

TEST_F(Sheets, AboutWindow)
{
    // The About window opens over the main window, like the other sheets.
    AboutWindow about(&window);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    shootInBothThemes(&about, QStringLiteral("sheets-about"));
    expectTextsWhole(&about, "about");
}

} // namespace
} // namespace pelimo
