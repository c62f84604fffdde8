// The backup sheets on a model against the stand-in service, with a to-do list of their own:
// what the export writes, how the import merges, replaces, asks and undoes, and how it subscribes
// the channels of a file again.
#include "tests/app/model/ModelFixture.h"

#include "app/backup/BackupExportSheet.h"
#include "app/backup/BackupImportSheet.h"
#include "app/backup/BackupLists.h"
#include "app/feature/FeatureRegistry.h"
#include "app/inbox/InboxOverview.h"
#include "app/personal/PersonalListHost.h"
#include "core/backup/BackupCodec.h"
#include "core/backup/BackupFileIO.h"
#include "core/device/DeviceStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "core/todo/TodoListStore.h"
#include "tests/support/FormProbes.h"
#include "tests/support/FullDiskSettings.h"
#include "tests/support/PelimoApplication.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::ServiceWithChannel;
using testing::setupFor;
using testing::waitFor;

// Writes a picture of the sheet for a reviewer, when the build asks for pictures.
void screenshot(QWidget& sheet, const char* name)
{
    // An unset or empty variable makes this helper do nothing, so ordinary test runs write no
    // pictures.
    const QByteArray folder = qgetenv("PELIMO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    // The sheet is sized to its hint and pending events are run first, so the grab shows the
    // settled layout rather than a half-laid-out one.
    sheet.adjustSize();
    QCoreApplication::processEvents();
    // QPixmap::save picks the picture format from the file name's suffix, so callers pass names
    // ending in ".png".
    sheet.grab().save(QDir(QString::fromUtf8(folder)).filePath(QString::fromUtf8(name)));
}

Todo todo(std::string title)
{
    Todo made;
    made.title = std::move(title);
    return made;
}

class BackupSheets : public ::testing::Test {
protected:
    BackupSheets()
    {
        // setupFor wires the model to the stand's service, the temporary data folder, the
        // recording center, the token store and the model's own defaults.
        model = std::make_unique<AppModel>(setupFor(stand.service, data, center, tokens, defaults));
        todos = std::make_unique<TodoListStore>(
            PersonalListServices{listDefaults, PersonalListHost::cloud(), model->notifier(), {}, {}});
        todos->start(false);
        registry.provide<PersonalListStore<Todo>>(todos.get());
        lists = std::make_unique<BackupLists>(*model, registry);
    }

    // Joins the name onto the temporary backup folder as given; no suffix is added here.
    QString path(const QString& name) const { return QDir(files.path()).filePath(name); }

    // Writes a backup of `items` (to-dos only) and returns its path.
    QString backupOf(const std::vector<Todo>& items, const QString& name)
    {
        // LiveLists only points at `items`, which outlives the makeFile call because it is the
        // caller's reference.
        BackupController::LiveLists live;
        live.todos = &items;
        // Only the to-do section is requested; the current time is cut to whole milliseconds for
        // the time_point type makeFile takes.
        const auto made = BackupController::makeFile(live, {BackupSectionKind::todos}, "", std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
                                                     Calendar::system(), "1.0");
        BackupFileIO::saveBackupFile(path(name).toStdString(), made.file);
        return path(name);
    }

    // The sheet reads `file` when given; its open-location callback always returns an empty path,
    // so no file dialog is shown.
    std::unique_ptr<BackupImportSheet> importSheet(std::optional<QString> file)
    {
        auto sheet = std::make_unique<BackupImportSheet>(*lists, model->pool(), file);
        sheet->setOpenLocation([] { return QString(); });
        return sheet;
    }

    // Declared first so the application object exists before any widget or model below is built,
    // and is destroyed after all of them.
    testing::PelimoApplication app;
    QTemporaryDir data;
    // Backup files written and read by the tests; like `data`, removed with the temporary folder
    // when the fixture ends.
    QTemporaryDir files;
    ServiceWithChannel stand;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    // A separate store for the to-do list, so list saves never mix with the model's own defaults.
    InMemoryKeyValueStore listDefaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<TodoListStore> todos;
    FeatureRegistry registry;
    // Built last in the constructor, after the model and the registry entry it is given.
    std::unique_ptr<BackupLists> lists;
};

TEST_F(BackupSheets, ExportWritesTheChosenSectionsOwnerOnlyAndSaysWhere)
{
    // One to-do, so the written to-do section is expected to hold exactly one entry.
    todos->upsert(todo("숙제 내기"));
    BackupExportSheet sheet(*lists, model->pool());
    // All sections start selected; turning off these two leaves only to-dos to export.
    sheet.setSelected(BackupSectionKind::ddays, false);
    sheet.setSelected(BackupSectionKind::subscriptions, false);
    // The callback gets the suggested file name and returns a path without the suffix, which the
    // sheet appends.
    sheet.setSaveLocation([&](const QString& suggested) {
        EXPECT_TRUE(suggested.startsWith(QStringLiteral("Pelimo-백업-")));
        return path(QStringLiteral("mine")); // the suffix is added
    });
    // QCoro::waitFor runs the event loop until the export task finishes.
    QCoro::waitFor(sheet.exportBackup());

    ASSERT_TRUE(sheet.savedTo().has_value());
    EXPECT_EQ(*sheet.savedTo(), path(QStringLiteral("mine.pelimo")));
    EXPECT_FALSE(sheet.errorMessage().has_value());
    struct stat info {};
    ASSERT_EQ(::stat(path(QStringLiteral("mine.pelimo")).toUtf8().constData(), &info), 0);
    // Masking with 0777 keeps only the permission bits, so 0600 means read and write for the owner
    // and nothing for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const BackupFile written = BackupFileIO::loadBackupFile(path(QStringLiteral("mine.pelimo")).toStdString());
    ASSERT_TRUE(written.sections.todos.has_value());
    EXPECT_EQ(written.sections.todos->size(), 1u);
    // Unchosen sections are absent from the file, not present and empty.
    EXPECT_FALSE(written.sections.ddays.has_value());
    EXPECT_FALSE(written.sections.subscriptions.has_value());
    sheet.show();
    screenshot(sheet, "backup-export.png");

    // A failed save says why and keeps the earlier saved line, which no longer says "saved" as
    // if the failed save had worked.
    sheet.setSaveLocation([&](const QString&) { return path(QStringLiteral("missing/folder/x.pelimo")); });
    // The parent folders do not exist, so this save fails.
    QCoro::waitFor(sheet.exportBackup());
    ASSERT_TRUE(sheet.errorMessage().has_value());
    EXPECT_TRUE(sheet.errorMessage()->startsWith(QStringLiteral("저장하지 못했습니다. ")));
    EXPECT_TRUE(sheet.savedTo().has_value());
    // The saved line is found by its object name, so renaming that label breaks this lookup.
    auto* savedLine = sheet.findChild<QLabel*>(QStringLiteral("exportSaved"));
    ASSERT_TRUE(savedLine);
    EXPECT_FALSE(savedLine->text().contains(QStringLiteral("저장했습니다"))) << savedLine->text().toStdString();
    EXPECT_TRUE(savedLine->text().contains(QStringLiteral("mine.pelimo"))) << savedLine->text().toStdString();

    // Nothing chosen: nothing to continue with.
    sheet.setSelected(BackupSectionKind::todos, false);
    // ddays and subscriptions were turned off earlier, so with to-dos off now no section is
    // selected.
    EXPECT_FALSE(sheet.continueButton()->isEnabled());
}

TEST_F(BackupSheets, ExportOfSubscriptionsAsksTheServiceFirst)
{
    // The model never reached the service, so its own list is empty; the export asks for the
    // current one instead of writing an empty list as if it were the truth.
    model->device()->token();
    // The model's own subscription list is empty before the export.
    ASSERT_TRUE(model->overview()->subscriptions().empty());
    BackupExportSheet sheet(*lists, model->pool());
    sheet.setSaveLocation([&](const QString&) { return path(QStringLiteral("subs.pelimo")); });
    // No section was deselected, so subscriptions are part of this export.
    QCoro::waitFor(sheet.exportBackup());
    ASSERT_TRUE(sheet.savedTo().has_value()) << sheet.errorMessage().value_or(QString()).toStdString();
    const BackupFile written = BackupFileIO::loadBackupFile(path(QStringLiteral("subs.pelimo")).toStdString());
    ASSERT_TRUE(written.sections.subscriptions.has_value());
    ASSERT_EQ(written.sections.subscriptions->size(), 1u);
    // The one entry is the stand's channel, which only the service knew about.
    EXPECT_EQ(written.sections.subscriptions->front().applicationId, stand.channel.id);
}

TEST_F(BackupSheets, AMergeAddsAndCanBeUndone)
{
    todos->upsert(todo("이미 있음"));
    auto sheet = importSheet(backupOf({todo("파일의 할 일 1"), todo("파일의 할 일 2")}, QStringLiteral("a.pelimo")));
    sheet->show();
    // The file is read asynchronously; file() holds a value only once it has been read.
    ASSERT_TRUE(waitFor([&] { return sheet->file().has_value(); }));
    // The selection starts as the sections the file contains, here only to-dos.
    EXPECT_EQ(sheet->selected(), std::set<BackupSectionKind>{BackupSectionKind::todos});
    screenshot(*sheet, "backup-import-review.png");

    // A merge needs no confirmation, so the import has finished when startImport returns.
    sheet->startImport();
    EXPECT_EQ(sheet->stage(), BackupImportSheet::Stage::done);
    ASSERT_EQ(sheet->results().size(), 1u);
    // Two items come from the file and nothing else is counted.
    EXPECT_EQ(sheet->results()[0].counts, (BackupApply::Counts{2, 0, 0, 0}));
    // One existing item plus two merged ones gives three.
    EXPECT_EQ(todos->items().size(), 3u);
    screenshot(*sheet, "backup-import-done.png");

    // Added items change the lists too, so the import can be undone even without deletions.
    ASSERT_TRUE(sheet->canUndo());
    // Undo brings the list back to its single original item.
    sheet->undo();
    EXPECT_EQ(todos->items().size(), 1u);
    EXPECT_TRUE(sheet->undone());
    EXPECT_FALSE(sheet->canUndo());
}

// An import into a list that cannot be saved shows its items, and its result says they are not
// saved yet instead of reading as done.
TEST_F(BackupSheets, AnImportIntoAListThatCannotBeSavedSaysSo)
{
    // The list gets its own failing settings store and its own registry, so the fixture's list is
    // not touched.
    testing::FullDiskSettings disk;
    TodoListStore list(PersonalListServices{disk, PersonalListHost::cloud(), model->notifier(), {}, {}});
    list.start(false);
    FeatureRegistry fullRegistry;
    fullRegistry.provide<PersonalListStore<Todo>>(&list);
    BackupLists fullLists(*model, fullRegistry);
    // The disk is marked full only after the list has started, so every later save fails.
    disk.full = true;

    BackupImportSheet sheet(fullLists, model->pool(), backupOf({todo("파일의 할 일")}, QStringLiteral("full.pelimo")));
    sheet.setOpenLocation([] { return QString(); });
    sheet.show();
    ASSERT_TRUE(waitFor([&] { return sheet.file().has_value(); }));
    sheet.startImport();
    ASSERT_EQ(sheet.stage(), BackupImportSheet::Stage::done);
    // The imported item is in the list in memory even though saving it failed.
    ASSERT_EQ(list.items().size(), 1u);
    // The notice is found by its object name.
    auto* unsaved = sheet.findChild<QLabel*>(QStringLiteral("unsavedList"));
    ASSERT_TRUE(unsaved);
    EXPECT_TRUE(unsaved->isVisible());
    EXPECT_TRUE(unsaved->text().startsWith(QStringLiteral("저장하지 못했습니다 — 디스크 공간이 부족합니다.")))
        << unsaved->text().toStdString();
    screenshot(sheet, "backup-import-unsaved.png");

    // Undone while the disk is still full: the list is back as it was, and still says it is unsaved.
    sheet.undo();
    // Undo empties the list again, but the failed save is still reported while the disk stays
    // full.
    EXPECT_TRUE(list.items().empty());
    EXPECT_TRUE(list.saveFailure());
    disk.full = false;
    // With space back, a retried save succeeds and clears the failure.
    list.retrySave();
    EXPECT_FALSE(list.saveFailure());
}

TEST_F(BackupSheets, AReplaceThatRemovesItemsAsksFirst)
{
    todos->upsert(todo("지워질 할 일"));
    todos->upsert(todo("또 지워질 할 일"));
    // The file holds one different item, so a replace would delete both local to-dos.
    auto sheet = importSheet(backupOf({todo("남을 할 일")}, QStringLiteral("b.pelimo")));
    std::vector<std::int64_t> asked;
    bool answer = false;
    // Records each count the sheet asks about and answers with `answer`, which is first false.
    sheet->setConfirm([&](std::int64_t affected) {
        asked.push_back(affected);
        return answer;
    });
    sheet->show();
    ASSERT_TRUE(waitFor([&] { return sheet->file().has_value(); }));
    sheet->setMode(BackupApply::Mode::replace);

    sheet->startImport();
    // Asked once, with both local items as the count to delete.
    EXPECT_EQ(asked, std::vector<std::int64_t>{2});
    // Declining leaves the sheet on review and the list unchanged.
    EXPECT_EQ(sheet->stage(), BackupImportSheet::Stage::review);
    EXPECT_EQ(todos->items().size(), 2u);

    answer = true;
    // Answering yes: the replace runs, leaving only the file's item.
    sheet->startImport();
    EXPECT_EQ(sheet->stage(), BackupImportSheet::Stage::done);
    ASSERT_EQ(todos->items().size(), 1u);
    EXPECT_EQ(todos->items()[0].title, "남을 할 일");
    // Undo restores both deleted items.
    sheet->undo();
    EXPECT_EQ(todos->items().size(), 2u);
}

// The confirmation counts what the replace deletes here: items the file also holds are updated in
// place and are not counted, and a replace that deletes nothing does not ask.
TEST_F(BackupSheets, TheReplaceConfirmationCountsOnlyTheDeletedItems)
{
    // For example, 3 local items of which the file holds 2, plus 1 new: 3 - 2 = 1 deletion is
    // asked about, and 2 + 1 = 3 items remain.
    struct Case {
        const char* what;
        int local;        // to-dos on this device
        int keptInFile;   // of them, how many the file holds too (updated by the replace)
        int newInFile;    // to-dos only the file holds
        std::vector<std::int64_t> asked;
    };
    const Case cases[] = {
        {"two updated, one deleted", 3, 2, 1, {1}},
        {"all updated, none deleted", 2, 2, 0, {}},
        {"none kept", 2, 0, 1, {2}},
    };
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Iterates over a copy, because remove changes the list being walked.
        for (const Todo& existing : std::vector<Todo>(todos->items()))
            todos->remove(existing);
        for (int i = 0; i < c.local; ++i)
            todos->upsert(todo("여기 있는 할 일 " + std::to_string(i)));
        // The kept entries are copies of local items, so they carry the same identity fields; only
        // their titles change, which makes the replace update them.
        std::vector<Todo> inFile(todos->items().begin(), todos->items().begin() + c.keptInFile);
        for (Todo& kept : inFile)
            kept.title += " (파일)";
        for (int i = 0; i < c.newInFile; ++i)
            inFile.push_back(todo("파일에만 있는 할 일 " + std::to_string(i)));

        // The pre-incremented counter gives each case its own file, replace-1 to replace-3.
        auto sheet = importSheet(backupOf(inFile, QStringLiteral("replace-%1.pelimo").arg(++fileNumber)));
        std::vector<std::int64_t> asked;
        sheet->setConfirm([&](std::int64_t deleted) {
            asked.push_back(deleted);
            return true;
        });
        sheet->show();
        ASSERT_TRUE(waitFor([&] { return sheet->file().has_value(); }));
        sheet->setMode(BackupApply::Mode::replace);
        sheet->startImport();
        // An empty expected list means the sheet did not ask at all.
        EXPECT_EQ(asked, c.asked);
        ASSERT_EQ(sheet->stage(), BackupImportSheet::Stage::done);
        ASSERT_EQ(sheet->results().size(), 1u);
        // Every local item the file does not hold is deleted.
        EXPECT_EQ(sheet->results()[0].counts.deleted, c.local - c.keptInFile);
        EXPECT_EQ(todos->items().size(), std::size_t(c.keptInFile + c.newInFile));
    }
}

TEST_F(BackupSheets, ReturnInTheReplaceQuestionKeepsEverything)
{
    todos->upsert(todo("지켜질 할 일"));
    auto sheet = importSheet(backupOf({todo("파일의 할 일")}, QStringLiteral("c.pelimo")));
    sheet->show();
    ASSERT_TRUE(waitFor([&] { return sheet->file().has_value(); }));
    sheet->setMode(BackupApply::Mode::replace);
    // No confirm callback is set, so the sheet asks through a modal dialog; Return in that dialog
    // declines.
    testing::pressInNextModal(Qt::Key_Return);
    sheet->startImport();
    // Declined, the sheet stays on review and the local item is kept.
    EXPECT_EQ(sheet->stage(), BackupImportSheet::Stage::review);
    ASSERT_EQ(todos->items().size(), 1u);
    EXPECT_EQ(todos->items()[0].title, "지켜질 할 일");
}

TEST_F(BackupSheets, AnUnreadableFileSaysWhy)
{
    QFile junk(path(QStringLiteral("junk.pelimo")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Valid JSON that is not a backup file.
    junk.write("{\"hello\": 1}");
    junk.close();
    auto sheet = importSheet(path(QStringLiteral("junk.pelimo")));
    sheet->show();
    ASSERT_TRUE(waitFor([&] { return sheet->errorMessage().has_value(); }));
    EXPECT_EQ(*sheet->errorMessage(), QStringLiteral("이 파일은 Pelimo 백업이 아닙니다."));
    // A file that fails to read leaves no file loaded.
    EXPECT_FALSE(sheet->file().has_value());

    // A path that does not exist gives the reading error instead.
    auto missing = importSheet(path(QStringLiteral("nothing-here.pelimo")));
    missing->show();
    ASSERT_TRUE(waitFor([&] { return missing->errorMessage().has_value(); }));
    EXPECT_TRUE(missing->errorMessage()->startsWith(QStringLiteral("파일을 읽지 못했습니다. ")));
}

TEST_F(BackupSheets, ChannelsOfTheFileAreSubscribedAndRowsSettleTheRest)
{
    model->device()->token();
    // After the refresh the model knows the stand's one channel as already subscribed.
    QCoro::waitFor(model->refreshSubscriptions());
    ASSERT_EQ(model->overview()->subscriptions().size(), 1u);
    // Two more channels: one subscribes by code alone, the other requires an external identifier.
    const auto open = stand.service.addChannel({.name = "자유 채널", .subscribeCode = "OPENCODE1"});
    const auto required = stand.service.addChannel({.name = "아이디 필수 채널",
                                                   .subscribeCode = "NEEDSID1",
                                                   .externalIdMode = "required",
                                                   .externalIdPrompt = "학번을 입력하세요"});

    // One entry per channel, the first of which is already subscribed.
    std::vector<BackupSubscription> listed = {
        {stand.channel.id, stand.channel.name, std::nullopt, stand.channel.subscribeCode, std::nullopt},
        {open.id, open.name, std::nullopt, "OPENCODE1", std::nullopt},
        {required.id, required.name, std::nullopt, "NEEDSID1", std::nullopt},
    };
    // The file has only a subscriptions section; the to-do and dday sections are empty.
    const auto made = BackupFile::create(std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()),
                                         {"macos", "1.0"}, BackupFile::Sections::create(std::nullopt, std::nullopt, listed));
    BackupFileIO::saveBackupFile(path(QStringLiteral("subs.pelimo")).toStdString(), made);

    auto sheet = importSheet(path(QStringLiteral("subs.pelimo")));
    sheet->show();
    ASSERT_TRUE(waitFor([&] { return sheet->file().has_value(); }));
    sheet->startImport();
    // Subscribing runs asynchronously, so the test waits for the done stage.
    ASSERT_TRUE(waitFor([&] { return sheet->stage() == BackupImportSheet::Stage::done; }));
    // Subscriptions produce per-channel rows, not entries in results().
    EXPECT_TRUE(sheet->results().empty());

    // Finds a channel's row by id; a miss records a failure and returns 0, which stays in range
    // because three rows are asserted first.
    const auto rowOf = [&](const std::string& id) {
        for (std::size_t i = 0; i < sheet->subRows().size(); ++i)
            if (sheet->subRows()[i].id == id)
                return i;
        ADD_FAILURE() << "no row for " << id;
        return std::size_t(0);
    };
    ASSERT_EQ(sheet->subRows().size(), 3u);
    EXPECT_EQ(sheet->subRows()[rowOf(stand.channel.id)].outcome, SubscriptionImportOutcome::alreadySubscribed);
    EXPECT_EQ(sheet->subRows()[rowOf(open.id)].outcome, SubscriptionImportOutcome::subscribed);
    const std::size_t needsId = rowOf(required.id);
    EXPECT_EQ(sheet->subRows()[needsId].outcome, SubscriptionImportOutcome::idRequired);

    // The user types an identifier for the channel that needs one: it subscribes, and what they
    // typed becomes the saved default.
    sheet->toggleIDEntry(needsId);
    EXPECT_EQ(sheet->editingRow(), needsId);
    screenshot(*sheet, "backup-import-channels.png");
    // Leading spaces and the trailing newline are trimmed before sending, as the saved default
    // shows.
    sheet->submitID(needsId, QStringLiteral("  20261234\n"));
    EXPECT_TRUE(sheet->rowBusy(needsId));
    // A second submission while the first runs sends nothing.
    sheet->submitID(needsId, QStringLiteral("20261234"));
    // The row stays busy until the subscription request finishes.
    ASSERT_TRUE(waitFor([&] { return !sheet->rowBusy(needsId); }));
    EXPECT_EQ(sheet->subRows()[needsId].outcome, SubscriptionImportOutcome::subscribed);
    EXPECT_EQ(lists->savedExternalId(), "20261234");
    EXPECT_FALSE(sheet->editingRow().has_value());
    // Three POSTs in all, so the repeated submission added no request.
    EXPECT_EQ(stand.service.requestsTo("POST", "/v1/subscriptions").size(), 3u);
}

} // namespace
} // namespace pelimo
