// The application as the process starts it (the offscreen platform has no tray, so a quiet start
// keeps the window minimised).

#include "tests/app/model/AssembledApp.h"

#include "app/cards/CardContext.h"
#include "app/console/ChannelConsolePane.h"
#include "app/consolescreens/ConsolePane.h"
#include "app/dday/DDayAddSheet.h"
#include "app/dday/DDayView.h"
#include "app/inbox/DetailNoticeView.h"
#include "app/model/AboutWindow.h"
#include "app/shell/FirstFrameMark.h"
#include "app/todo/TodoView.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/inbox/SidebarView.h"
#include "app/feature/Navigator.h"
#include "app/assembly/AppAssembly.h"
#include "app/backup/BackupExportSheet.h"
#include "app/backup/BackupImportSheet.h"
#include "core/backup/BackupController.h"
#include "core/backup/BackupFileIO.h"
#include "app/shell/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "app/sync/InboxPoller.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QTest>
#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <map>
#include <set>

namespace pelimo {
namespace {

// Whether anything receives `signal` of `sender`.
bool isConnected(const QObject* sender, const QMetaMethod& signal)
{
    struct Peek : QObject {
        static bool connected(const QObject* object, const QMetaMethod& method)
        {
            return static_cast<const Peek*>(object)->isSignalConnected(method);
        }
    };
    return Peek::connected(sender, signal);
}

using testing::waitFor;

class AppAssemblyTest : public testing::AssembledApp {};

TEST_F(AppAssemblyTest, AQuietStartSyncsAndAnnouncesFromTheTrayAlone)
{
    ApplicationShell shell({QStringLiteral("pelimo"), QStringLiteral("--quiet-start")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);

    // No window comes up, yet the device registers, syncs and the poller runs.
    ASSERT_TRUE(waitFor([&] { return model->poller()->primed(); }));
    EXPECT_TRUE(tokens->token().has_value());
    EXPECT_TRUE(shell.mainWindow()->isMinimized() || !shell.mainWindow()->isVisible());
    // Nothing was looked at, so nothing was marked read.
    EXPECT_TRUE(waitFor([&] { return model->overview()->unreadTotal() == 1; }));
    EXPECT_NE(model->feed()->selection(), SidebarItem::app(stand.channel.id));

    const auto posted = stand.post("조용히 시작한 뒤");
    QCoro::waitFor(model->poller()->pollNow());
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].identifier, posted.id);

    // Clicking it brings the window forward on that message.
    center.click(center.added[0].content.userInfo);
    EXPECT_TRUE(shell.mainWindow()->isVisible());
    EXPECT_FALSE(shell.mainWindow()->isMinimized());
    EXPECT_TRUE(waitFor([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    EXPECT_EQ(model->feed()->highlightId(), posted.id);
}

TEST_F(AppAssemblyTest, AnInboxKeptInMemoryIsAnnouncedInTheWindowUntilClosed)
{
    std::ofstream(std::filesystem::path(data.path().toStdString()) / "Pelimo") << "a file where the folder goes";
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);

    EXPECT_EQ(shell.mainWindow()->notice(), AppModel::inMemoryStoreNotice());
    // The window's appearance bootstraps and selects the channel.
    EXPECT_TRUE(waitFor([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));

    model->dismissStorageNotice();
    EXPECT_TRUE(shell.mainWindow()->notice().isEmpty());
}

TEST_F(AppAssemblyTest, TheFeedShowsASyncedChannelAsMessageCards)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    FeedCardHost* cards = content->feed()->cardHost();
    ASSERT_NE(cards, nullptr);

    ASSERT_TRUE(waitFor([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    EXPECT_TRUE(waitFor([&] { return cards->cardWidgetCount() == 1; }));

    // Without a screen that takes them, a card offers no drafts.
    auto* context = model->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->ddayDraftsOffered(), AppAssembly::navigatorOf(shell)->handles(Navigator::Route::ddayDraft));
}

// A module that takes every request and counts what reaches it.
class RecordingModule final : public FeatureModule {
public:
    explicit RecordingModule(std::map<Navigator::Route, int>& reached, int& windowReady)
        : reached_(reached)
        , windowReady_(windowReady)
    {
    }

    void attach(FeatureContext& context) override
    {
        AppModel& model = context.model;
        for (auto route : {Navigator::Route::addCode, Navigator::Route::backup, Navigator::Route::ddayDraft,
                           Navigator::Route::todoDraft, Navigator::Route::deviceManage, Navigator::Route::settings,
                           Navigator::Route::login, Navigator::Route::logout, Navigator::Route::createChannel}) {
            context.navigator.setHandler(route, [this, route, &model] {
                ++reached_[route];
                // A handler consumes the model's request field.
                if (route == Navigator::Route::addCode)
                    model.setAddOpen(false);
                if (route == Navigator::Route::ddayDraft)
                    model.setPendingDDayDraft(std::nullopt);
                if (route == Navigator::Route::backup)
                    model.setBackupRoute(std::nullopt);
            });
        }
    }
    void windowReady() override { ++windowReady_; }

private:
    std::map<Navigator::Route, int>& reached_;
    int& windowReady_;
};

// Every control the assembled window shows reaches a handler: the sidebar's header controls, the
// card menu's drafts, the File menu's backup commands and the tray window's gear are shown only
// when a module takes their request, and each one shown does reach it.
TEST_F(AppAssemblyTest, EveryShownControlReachesItsHandler)
{
    std::map<Navigator::Route, int> reached;
    int windowReady = 0;
    ApplicationShell shell({QStringLiteral("pelimo")});
    const auto recordingOnly = [&] {
        FeatureModules modules;
        modules.push_back(std::make_unique<RecordingModule>(reached, windowReady));
        return modules;
    };
    ASSERT_EQ(start(shell, recordingOnly), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    ASSERT_TRUE(waitFor([&] { return windowReady == 1; }));

    // The sidebar's header controls: "+" of 구독 채널 and 로그인 (signed out).
    SidebarView* sidebar = content->sidebar();
    std::set<SidebarHeaderAction> shown;
    for (auto action : {SidebarHeaderAction::addCode, SidebarHeaderAction::login, SidebarHeaderAction::logout,
                        SidebarHeaderAction::createChannel}) {
        QAbstractButton* button = sidebar->headerButton(action);
        ASSERT_NE(button, nullptr);
        if (!button->isVisible())
            continue;
        shown.insert(action);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(shown, (std::set<SidebarHeaderAction>{SidebarHeaderAction::addCode, SidebarHeaderAction::login}));
    EXPECT_EQ(reached[Navigator::Route::addCode], 1);
    EXPECT_EQ(reached[Navigator::Route::login], 1);
    EXPECT_FALSE(model->addOpen());

    // The card menu's drafts reach the D-Day and to-do handlers through the model's fields.
    auto* context = model->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->ddayDraftsOffered());
    EXPECT_TRUE(context->todoDraftsOffered());
    FeedCardHost* cards = content->feed()->cardHost();
    ASSERT_TRUE(waitFor([&] { return cards->cardWidgetCount() == 1; }));
    context->requestDDayDraft(cards->feedCards()[0].root);
    EXPECT_EQ(reached[Navigator::Route::ddayDraft], 1);
    EXPECT_FALSE(model->pendingDDayDraft().has_value());

    // Every command of the menu bar does something; the backup commands reach their handler.
    for (QAction* menu : shell.mainWindow()->menuBar()->actions()) {
        if (!menu->menu())
            continue;
        for (QAction* action : menu->menu()->actions()) {
            if (action->isSeparator())
                continue;
            EXPECT_TRUE(isConnected(action, QMetaMethod::fromSignal(&QAction::triggered)))
                << action->text().toStdString();
            if (action->text() == QStringLiteral("내보내기…"))
                action->trigger();
        }
    }
    EXPECT_EQ(reached[Navigator::Route::backup], 1);
}

// What is not on screen at the start is made when it is first needed, and the routes to it
// still arrive: the first frame waits for no hidden screen or window.
TEST_F(AppAssemblyTest, ScreensAndWindowsOffScreenAreMadeWhenFirstNeeded)
{
    {
        // A first start caches the channels (until they arrive it shows the D-Days).
        ApplicationShell first({QStringLiteral("pelimo")});
        ASSERT_EQ(start(first), ApplicationShell::StartResult::running);
        ASSERT_TRUE(waitFor([&] {
            return AppAssembly::modelOf(first)->feed()->selection() == SidebarItem::app(stand.channel.id);
        }));
    }
    // The next start opens on the cached channel's cards.
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);
    MainWindow* window = shell.mainWindow();
    auto* content = window->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    FeedCardHost* cards = content->feed()->cardHost();
    ASSERT_TRUE(waitFor([&] { return cards->cardWidgetCount() == 1; }));

    EXPECT_EQ(window->findChild<DDayView*>(), nullptr);
    EXPECT_EQ(window->findChild<TodoView*>(), nullptr);
    EXPECT_EQ(window->findChild<ConsolePane*>(), nullptr);
    EXPECT_EQ(window->findChild<ChannelConsolePane*>(), nullptr);
    EXPECT_EQ(window->findChild<AboutWindow*>(), nullptr);

    // A card's "디데이로 저장" comes up on a D-Day screen made for it, with the editor on the draft.
    auto* context = model->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    context->requestDDayDraft(cards->feedCards()[0].root);
    EXPECT_EQ(model->feed()->selection(), SidebarItem::dday());
    auto* ddays = window->findChild<DDayView*>();
    ASSERT_NE(ddays, nullptr);
    EXPECT_EQ(content->currentDetail(), ddays);
    ASSERT_NE(ddays->sheet(), nullptr);
    EXPECT_EQ(ddays->sheet()->mode(), DDayAddSheet::Mode::draft);
    EXPECT_FALSE(model->pendingDDayDraft().has_value());
    ddays->sheet()->reject();

    // 내 채널 signed out: the console's screen, made on this selection, not the empty placeholder.
    model->feed()->setSelection(SidebarItem::myChannel("ch-operated"));
    QWidget* console = content->currentDetail();
    EXPECT_TRUE(qobject_cast<ConsolePane*>(console) || qobject_cast<ChannelConsolePane*>(console));
    EXPECT_EQ(qobject_cast<DetailNoticeView*>(console), nullptr);
    // Made once: the next selection shows the same screen.
    model->feed()->setSelection(SidebarItem::dday());
    model->feed()->setSelection(SidebarItem::myChannel("ch-operated"));
    EXPECT_EQ(content->currentDetail(), console);

    // 도움말 ▸ Pelimo에 관하여 makes the About window once and shows it.
    QAction* about = nullptr;
    for (QAction* menu : window->menuBar()->actions()) {
        for (QAction* action : menu->menu() ? menu->menu()->actions() : QList<QAction*>())
            if (action->text() == QStringLiteral("Pelimo에 관하여"))
                about = action;
    }
    ASSERT_NE(about, nullptr);
    about->trigger();
    auto* aboutWindow = window->findChild<AboutWindow*>();
    ASSERT_NE(aboutWindow, nullptr);
    EXPECT_TRUE(aboutWindow->isVisible());
    aboutWindow->hide();
    about->trigger();
    EXPECT_EQ(window->findChildren<AboutWindow*>().size(), 1);
    EXPECT_TRUE(aboutWindow->isVisible());
}

// With the start benchmark's variable, one line tells when the first frame with cards was painted.
TEST_F(AppAssemblyTest, TheFirstFrameWithCardsIsMarkedForTheStartBenchmark)
{
    AppModel::Setup setup = modelSetup();
    setup.environment[FirstFrameMark::variable] = "1";
    ::testing::internal::CaptureStdout();
    const long long started = FirstFrameMark::monotonicNanoseconds();
    ApplicationShell shell({QStringLiteral("pelimo")});
    shell.setAttach(AppAssembly::attachWith(setup));
    ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    FeedCardHost* cards = content->feed()->cardHost();
    // The last moment seen without cards: no frame with cards can have been painted before it.
    long long withoutCards = started;
    const bool shown = waitFor([&] {
        if (cards->cardWidgetCount() > 0)
            return true;
        withoutCards = FirstFrameMark::monotonicNanoseconds();
        return false;
    });
    QTest::qWait(300);
    const long long ended = FirstFrameMark::monotonicNanoseconds();
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown);
    const auto at = printed.find("first-frame-ns ");
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_EQ(printed.find("first-frame-ns ", at + 1), std::string::npos) << "one mark only";
    const long long marked = std::stoll(printed.substr(at + 15));
    EXPECT_GT(marked, withoutCards);
    EXPECT_LT(marked, ended);
}

// The 파일 menu ends with the window's own commands, with or without the modules' entries.
TEST_F(AppAssemblyTest, TheFileMenuClosesTheWindowAndQuits)
{
    for (const bool withModules : {true, false}) {
        ApplicationShell shell({QStringLiteral("pelimo")});
        AppAssembly::ModuleFactory modules;
        if (!withModules)
            modules = [] { return FeatureModules(); };
        ASSERT_EQ(start(shell, modules), ApplicationShell::StartResult::running);
        QMenu* file = nullptr;
        for (QAction* menu : shell.mainWindow()->menuBar()->actions())
            if (menu->menu() && menu->text() == QStringLiteral("파일") && menu->isVisible())
                file = menu->menu();
        ASSERT_NE(file, nullptr) << withModules;
        const QList<QAction*> actions = file->actions();
        ASSERT_GE(actions.size(), 2);
        QAction* close = actions[actions.size() - 2];
        QAction* quit = actions.back();
        EXPECT_EQ(close->text(), QStringLiteral("창 닫기"));
        EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
        EXPECT_EQ(quit->text(), QStringLiteral("끝내기"));
        EXPECT_EQ(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        EXPECT_TRUE(isConnected(quit, QMetaMethod::fromSignal(&QAction::triggered)));
        ASSERT_TRUE(shell.mainWindow()->isVisible());
        close->trigger();
        EXPECT_FALSE(shell.mainWindow()->isVisible());
    }
}

// With no module at all, none of those controls is shown.
TEST_F(AppAssemblyTest, NoControlIsShownWithoutAHandler)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell, [] { return FeatureModules(); }), ApplicationShell::StartResult::running);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    SidebarView* sidebar = content->sidebar();
    QListView* list = sidebar->channelList();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const SidebarRow& header = sidebar->channelModel()->rows()[std::size_t(row)];
        EXPECT_TRUE(sidebarHeaderControls(header, list->visualRect(list->model()->index(row, 0))).empty());
    }
    for (auto action : {SidebarHeaderAction::addCode, SidebarHeaderAction::login, SidebarHeaderAction::logout,
                        SidebarHeaderAction::createChannel})
        EXPECT_FALSE(sidebar->headerButton(action)->isVisible());
    auto* context = AppAssembly::modelOf(shell)->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    EXPECT_FALSE(context->ddayDraftsOffered());
    EXPECT_FALSE(context->todoDraftsOffered());
    for (QAction* menu : shell.mainWindow()->menuBar()->actions()) {
        if (!menu->menu() || !menu->isVisible())
            continue;
        for (QAction* action : menu->menu()->actions())
            EXPECT_NE(action->text(), QStringLiteral("내보내기…"));
    }
}

template<class Sheet>
std::vector<Sheet*> visibleSheets()
{
    std::vector<Sheet*> visible;
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* sheet = qobject_cast<Sheet*>(widget); sheet && sheet->isVisible())
            visible.push_back(sheet);
    return visible;
}

// A backup file handed to the running application (a second start with the file) while the
// export sheet is up: the import sheet for that file takes the export sheet's place.
TEST_F(AppAssemblyTest, AFileOpenedWhileTheExportSheetIsUpReplacesItByTheImport)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_TRUE(waitFor([&] { return !model->bootstrapping(); }));

    const std::vector<Todo> none;
    BackupController::LiveLists live;
    live.todos = &none;
    const QString file = QDir(data.path()).filePath(QStringLiteral("opened.pelimo"));
    BackupFileIO::saveBackupFile(file.toStdString(),
                                 BackupController::makeFile(live, {BackupSectionKind::todos}, "",
                                                            std::chrono::time_point_cast<std::chrono::milliseconds>(
                                                                std::chrono::system_clock::now()),
                                                            Calendar::system(), "1.0")
                                     .file);

    model->setBackupRoute(BackupRoute::exportBackup());
    ASSERT_TRUE(waitFor([&] { return visibleSheets<BackupExportSheet>().size() == 1; }));

    // `pelimo opened.pelimo` while the application runs: the request reaches the running one.
    auto handing = std::async(std::launch::async, [file] {
        SingleInstance later(SingleInstance::defaultSocketPath());
        return later.claim() == SingleInstance::Claim::taken && later.handOver({true, file});
    });
    ASSERT_TRUE(waitFor([&] { return handing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_TRUE(handing.get());
    ASSERT_TRUE(waitFor([&] { return visibleSheets<BackupImportSheet>().size() == 1; }));
    EXPECT_TRUE(visibleSheets<BackupExportSheet>().empty());
    EXPECT_EQ(model->backupRoute(), BackupRoute::importFile(QUrl::fromLocalFile(file)));
    BackupImportSheet* import = visibleSheets<BackupImportSheet>().front();
    EXPECT_TRUE(waitFor([&] { return import->file().has_value(); }));

    // The same request again leaves that sheet as it is; closing it ends the request.
    model->setBackupRoute(BackupRoute::importFile(QUrl::fromLocalFile(file)));
    QCoreApplication::processEvents();
    EXPECT_EQ(visibleSheets<BackupImportSheet>(), std::vector<BackupImportSheet*>{import});
    import->reject();
    EXPECT_FALSE(model->backupRoute().has_value());
}

} // namespace
} // namespace pelimo
